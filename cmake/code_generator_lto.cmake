# tavex spends its time in many small functions spread over files (operand
# tests, note look-ups, catalog queries); link-time optimisation lets the
# compiler inline them into their callers. Only tavex links that way: its
# libraries carry ordinary object code beside the optimiser's (fat objects),
# so the tests and tools that link them do an ordinary link.
include(CheckIPOSupported)
check_ipo_supported(RESULT SUITE_LTO_SUPPORTED LANGUAGES CXX)
# The linker would optimise every program that links a fat object; all but
# tavex link the ordinary code. This is set before any program is made.
if(SUITE_LTO_SUPPORTED)
  add_link_options(-fno-lto)
endif()

function(compile_for_tavex_lto)
  if(SUITE_LTO_SUPPORTED)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
    endforeach()
  endif()
endfunction()

function(link_tavex_with_lto target)
  if(SUITE_LTO_SUPPORTED)
    target_compile_options(${target} PRIVATE -flto=auto)
    # In place of the suite's -fno-lto, which the driver would obey wherever
    # it stands on the line.
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS -flto=auto)
  endif()
endfunction()
