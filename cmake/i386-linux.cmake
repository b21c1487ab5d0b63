# Every program of the suite is a 32-bit x86 executable: design images hold
# 32-bit x86 code that the simulators run in their own process, and the
# compiler tools fold with SSE2 doubles so every build gives the same results.
#
# The flags go in front of whatever flags the user gives (CMAKE_CXX_FLAGS and
# the like on the command line or in the cache), so that such flags add to
# them instead of replacing them. This file is read again by every
# try_compile of the configure step, which therefore probes the 32-bit
# compiler and finds the i386 libraries.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)

# The tools are built as position-dependent code: 32-bit x86 has no
# PC-relative data addressing, so position-independent code fetches its own
# address in every function that touches a global, which costs the code
# generator about a tenth of its time. Shared libraries still get -fPIC,
# which CMake adds after these flags.
set(suite_target_flags "-m32 -msse2 -mfpmath=sse -fno-pie")
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT "${suite_target_flags}")
  if(NOT "${CMAKE_${lang}_FLAGS}" MATCHES "(^| )-m32( |$)")
    # Stripped, so that the first configure gives the same text as the cache's
    # initial value that every later configure reads: a flag line that
    # changes (even by a space) makes the build compile everything again.
    string(STRIP "${suite_target_flags} ${CMAKE_${lang}_FLAGS}" CMAKE_${lang}_FLAGS)
  elseif(NOT "${CMAKE_${lang}_FLAGS}" MATCHES "(^| )-fno-pie( |$)")
    # A build directory configured before the tools became position-dependent.
    string(STRIP "-fno-pie ${CMAKE_${lang}_FLAGS}" CMAKE_${lang}_FLAGS)
  endif()
endforeach()
foreach(kind EXE SHARED MODULE)
  set(suite_link_flags "-m32")
  if(kind STREQUAL "EXE")
    set(suite_link_flags "-m32 -no-pie")
  endif()
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${suite_link_flags}")
  if(NOT "${CMAKE_${kind}_LINKER_FLAGS}" MATCHES "(^| )-m32( |$)")
    string(STRIP "${suite_link_flags} ${CMAKE_${kind}_LINKER_FLAGS}" CMAKE_${kind}_LINKER_FLAGS)
  elseif(kind STREQUAL "EXE" AND NOT "${CMAKE_${kind}_LINKER_FLAGS}" MATCHES "(^| )-no-pie( |$)")
    string(STRIP "-no-pie ${CMAKE_${kind}_LINKER_FLAGS}" CMAKE_${kind}_LINKER_FLAGS)
  endif()
endforeach()
