# Fails when a source of gui/ or batch/ includes a kernel header other than
# simulator.h or one under kernel/shared/. Run with -DSOURCE_DIR=<source tree>.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# The kernel's own headers, by the names the include path finds them under.
file(GLOB kernel_headers RELATIVE ${SOURCE_DIR}/kernel ${SOURCE_DIR}/kernel/*.h)
list(REMOVE_ITEM kernel_headers simulator.h)
if(NOT kernel_headers)
  message(FATAL_ERROR "no kernel headers found under ${SOURCE_DIR}/kernel")
endif()

file(GLOB front_end_sources
  ${SOURCE_DIR}/gui/*.cpp ${SOURCE_DIR}/gui/*.h ${SOURCE_DIR}/batch/*.cpp ${SOURCE_DIR}/batch/*.h)
set(offending "")
foreach(source ${front_end_sources})
  file(STRINGS ${source} include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${include_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
    get_filename_component(name ${included} NAME)
    # A path under kernel/ names the header directly; a bare name is found
    # through the kernel's include folder.
    if(included MATCHES "^kernel/shared/")
      continue()
    elseif(included MATCHES "^kernel/")
      if(NOT included STREQUAL "kernel/simulator.h")
        list(APPEND offending "${source}: ${included}")
      endif()
    elseif(included STREQUAL name AND name IN_LIST kernel_headers)
      list(APPEND offending "${source}: ${included}")
    endif()
  endforeach()
endforeach()

if(offending)
  list(JOIN offending "\n  " text)
  message(FATAL_ERROR "kernel headers other than simulator.h and kernel/shared/* included:\n  ${text}")
endif()
list(LENGTH front_end_sources count)
message(STATUS "${count} front-end sources include only simulator.h and kernel/shared/* of the kernel")
