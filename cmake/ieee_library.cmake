# The IEEE library: the IEEE's own VHDL-93 package sources, which the
# system's packages install (see scripts/install-deps.sh), analysed by the
# built analyzer into lib/ieee.lib of the build tree (and, on install, of
# the installation). std_logic_1164 goes
# into stdlogic.an, the name under which the code generator recognises its
# functions; numeric_std, numeric_bit and math_real each into their own
# object file. The library also holds the arithmetic, conversion, reduction
# and text packages that most existing designs use beside std_logic_1164
# (std_logic_arith, std_logic_unsigned, std_logic_signed, std_logic_misc,
# std_logic_textio), each in its own object file of the same name.
# A package's declaration and body are analysed as one design file, so each
# object file holds both units.
set(IEEE_SOURCE_DIR /usr/lib/ghdl/src/ieee CACHE PATH "Directory of the IEEE package sources (v93/ and math_real*.vhdl)")
set(IEEE_ARITH_SOURCE_DIR /usr/lib/ghdl/src/synopsys CACHE PATH "Directory of the std_logic_arith, std_logic_unsigned, std_logic_signed, std_logic_misc and std_logic_textio sources")

if(NOT EXISTS ${IEEE_SOURCE_DIR}/v93/std_logic_1164.vhdl)
  message(FATAL_ERROR "IEEE package sources not found in ${IEEE_SOURCE_DIR}/v93 (run scripts/install-deps.sh, or set IEEE_SOURCE_DIR)")
endif()
if(NOT EXISTS ${IEEE_ARITH_SOURCE_DIR}/std_logic_arith.vhdl)
  message(FATAL_ERROR "std_logic_arith source not found in ${IEEE_ARITH_SOURCE_DIR} (run scripts/install-deps.sh, or set IEEE_ARITH_SOURCE_DIR)")
endif()

# Object file name, then the sources of the package's declaration and body
# (one file when it holds both), in the order of analysis: each package may
# use the ones before it.
set(ieee_packages
  "stdlogic|${IEEE_SOURCE_DIR}/v93/std_logic_1164.vhdl|${IEEE_SOURCE_DIR}/v93/std_logic_1164-body.vhdl"
  "numeric_std|${IEEE_SOURCE_DIR}/v93/numeric_std.vhdl|${IEEE_SOURCE_DIR}/v93/numeric_std-body.vhdl"
  "numeric_bit|${IEEE_SOURCE_DIR}/v93/numeric_bit.vhdl|${IEEE_SOURCE_DIR}/v93/numeric_bit-body.vhdl"
  "math_real|${IEEE_SOURCE_DIR}/math_real.vhdl|${IEEE_SOURCE_DIR}/math_real-body.vhdl"
  "std_logic_arith|${IEEE_ARITH_SOURCE_DIR}/std_logic_arith.vhdl"
  "std_logic_unsigned|${IEEE_ARITH_SOURCE_DIR}/std_logic_unsigned.vhdl"
  "std_logic_signed|${IEEE_ARITH_SOURCE_DIR}/std_logic_signed.vhdl"
  "std_logic_misc|${IEEE_ARITH_SOURCE_DIR}/std_logic_misc.vhdl|${IEEE_ARITH_SOURCE_DIR}/std_logic_misc-body.vhdl"
  "std_logic_textio|${IEEE_ARITH_SOURCE_DIR}/std_logic_textio.vhdl")

# The design files (declaration and body joined) are made in the build tree;
# the sources are never copied into the project.
set(ieee_work_dir ${CMAKE_BINARY_DIR}/ieee_sources)
file(MAKE_DIRECTORY ${ieee_work_dir})

set(ieee_outputs)
set(ieee_previous)
set(ieee_install_steps "")
foreach(entry ${ieee_packages})
  string(REPLACE "|" ";" parts "${entry}")
  list(POP_FRONT parts object)
  set(design_file ${ieee_work_dir}/${object}.vhd)
  set(object_file ${SUITE_LIB_DIR}/${object}.an)
  set(design_text "")
  foreach(source ${parts})
    file(READ ${source} source_text)
    string(APPEND design_text "${source_text}")
  endforeach()
  # Written through a scratch file and copied only when its text changed:
  # rewriting it on every configure would date it anew and make the build
  # analyse every package again.
  file(WRITE ${design_file}.new "${design_text}")
  file(COPY_FILE ${design_file}.new ${design_file} ONLY_IF_DIFFERENT)
  file(REMOVE ${design_file}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parts})
  add_custom_command(
    OUTPUT ${object_file}
    COMMAND ${CMAKE_COMMAND} -E env OXBURY_REGISTRY=${CMAKE_BINARY_DIR}/etc/oxbury/registry.ini
            $<TARGET_FILE:velmor> -L${SUITE_LIB_DIR} -O${SUITE_LIB_DIR}/ieee.lib ${design_file} ${object_file}
    DEPENDS velmor ${design_file} ${ieee_previous}
    WORKING_DIRECTORY ${ieee_work_dir}
    COMMENT "Analysing the IEEE package source ${object} into lib/ieee.lib"
    VERBATIM)
  list(APPEND ieee_outputs ${object_file})
  set(ieee_previous ${object_file})
  string(APPEND ieee_install_steps "ieee_analyse(\"${design_file}\" \"${object}\")\n")
endforeach()

add_custom_target(ieee_library ALL DEPENDS ${ieee_outputs})

# On install the packages are analysed again into the installation's lib/,
# so that its index names the installed object files.
install(CODE "
set(lib_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib\")
file(MAKE_DIRECTORY \"\${lib_dir}\")
file(REMOVE \"\${lib_dir}/ieee.lib\")
function(ieee_analyse design_file object)
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" -E env OXBURY_REGISTRY=\${lib_dir}/no-registry.ini
            \"$<TARGET_FILE:velmor>\" -L\${lib_dir} -O\${lib_dir}/ieee.lib \${design_file} \${lib_dir}/\${object}.an
    WORKING_DIRECTORY \"${ieee_work_dir}\"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"Analysing the IEEE package source \${object} failed\")
  endif()
endfunction()
${ieee_install_steps}")
