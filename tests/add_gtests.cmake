# One GoogleTest program per *_test.cpp file of the calling folder, linked
# with the given libraries; CTest runs each test case of it. A file named like
# one of another folder gets the folder's name in front of its program's name.
function(add_gtests_in_folder)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(file ${test_files})
    get_filename_component(name ${file} NAME_WE)
    if(TARGET ${name})
      set(name ${folder}_${name})
    endif()
    add_executable(${name} ${file})
    target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gtest_main)
    # The conformance suites and the harness's stress test run hundreds or
    # thousands of real programs and guard each run themselves; a loaded
    # machine must not turn their length into a failure.
    set(timeout 600)
    set(processors 1)
    if(name MATCHES "^conformance_|^run_tool_test$")
      set(timeout 3600)
    elseif(name MATCHES "^ornvale_|^source_view_test$")
      # The window tests run a windowed program under the emulator, some two
      # or three sessions in a row; each session guards itself, and a loaded
      # machine may make each take many times its usual length. Each keeps
      # an X server, the program and its kernel busy at once: counted as two
      # processors, fewer run side by side, and keys sent to a window that
      # is slow to take them are not lost to a machine already full.
      set(timeout 3600)
      set(processors 2)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${timeout} PROCESSORS ${processors})
  endforeach()
endfunction()
