# Configures a project with the suite's toolchain file, configures it a
# second time, and fails when any compile or link line changed, or any file
# the configure step writes for the build to read (the IEEE design files)
# was written again: a changed flag line makes the build compile every
# object again, a design file dated anew makes it analyse every package
# again.
set(build_dir ${WORK_DIR}/reconfigure-${NAME})
file(REMOVE_RECURSE ${build_dir})

function(configure_fixture)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${FIXTURE_DIR} -B ${build_dir} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure failed: ${err}")
  endif()
endfunction()

function(read_flags out)
  file(GLOB_RECURSE files ${build_dir}/*flags.make ${build_dir}/*link.txt)
  list(SORT files)
  set(text "")
  foreach(f ${files})
    file(READ ${f} body)
    string(APPEND text "== ${f}\n${body}")
  endforeach()
  file(GLOB written ${build_dir}/ieee_sources/*)
  list(SORT written)
  foreach(f ${written})
    file(TIMESTAMP ${f} when "%Y-%m-%d %H:%M:%S.%f")
    string(APPEND text "== ${f} written ${when}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

configure_fixture(-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
read_flags(first)
if(NOT first MATCHES "-m32")
  message(FATAL_ERROR "the toolchain's flags are missing:\n${first}")
endif()
# A second apart, so that a file written again gets another date.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
configure_fixture()
read_flags(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "a second configure changed the flags:\nfirst:\n${first}\nsecond:\n${second}")
endif()
file(REMOVE_RECURSE ${build_dir})
