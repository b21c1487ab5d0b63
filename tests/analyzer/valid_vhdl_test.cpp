// Valid VHDL that the analyzer must accept, and names used inside their own
// declarations, which it must refuse cleanly: each fixture analysed as a user
// runs the analyzer, in a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "run_tool.h"
#include "scratch_dir.h"
#include "vital_library.h"

namespace {

std::string fixture(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/analyzer/fixtures/valid_vhdl/" + name);
}

// A design of the simulation cases, which also shows its form is analysed.
std::string regress_design(const std::string& name) {
    return read_file(std::string(TESTS_SOURCE_DIR) + "/regress/" + name);
}

RunResult velmor(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run_tool(tool_path("velmor"), args, dir.path(), {{"OXBURY_REGISTRY", dir.at("no-registry.ini")}});
}

std::string object_name(const std::string& source) { return source.substr(0, source.rfind('.')) + ".an"; }

// Each case: the fixtures analysed in order into one work library, each of
// which must analyse without error; `ieee`: with the build's IEEE library;
// `regress`: the files are designs of the simulation cases.
TEST(ValidVhdl, FixturesAnalyse) {
    struct Case {
        std::vector<std::string> files;
        bool ieee = false;
        bool regress = false;
    };
    const Case cases[] = {
        {{"percent_strings.vhd"}},
        {{"file_list.vhd"}},
        {{"file_operations.vhd"}},
        {{"record_generic_default.vhd"}},
        {{"record_choices.vhd"}},
        {{"local_time_unit.vhd"}},
        {{"subtype_slice.vhd"}},
        {{"base_attribute.vhd"}},
        {{"record_positional.vhd"}},
        {{"constant_bounds_from_value.vhd"}},
        {{"operator_calls.vhd"}},
        {{"element_formals.vhd"}},
        {{"user_attribute_constant.vhd"}},
        {{"logical_actual.vhd"}},
        {{"alias_element.vhd"}},
        {{"physical_division.vhd"}},
        {{"null_slices.vhd"}},
        {{"access_index_constraint.vhd"}},
        {{"indexed_call.vhd"}},
        {{"entity_again.vhd"}},
        {{"ulogic_package.vhd", "ulogic_package_body.vhd"}, true},
        // VHDL-93 forms written by others: implicit READ and WRITE of file
        // types given literals and aggregates; operator symbols as suffixes;
        // `end units` with the type's name; indexed attribute values;
        // updates through access parameters of mode in; concurrent calls by
        // selected names; postponed statements in an entity; attribute names
        // with signatures; formals of the callee in named associations, also
        // of overloads; an array of vectors concatenated with one vector;
        // overloads told apart by an enumeration literal; slices of a port
        // associated with conversions; an entity of an earlier file of the
        // same run; an architecture's attribute declared in a package; calls
        // through aliases of subprograms not visible by their own names;
        // attributes of types named by expanded names; ranges of elements of
        // arrays of arrays named by indexed names; file logical names that
        // are expressions of generics, function results and parameters;
        // aggregates typed by their context alone; block generics given
        // generics, constants known at run time and attribute values.
        {{"file_implicit_io.vhd"}, false, true},
        {{"text_file_write.vhd"}, false, true},
        {{"operator_selected_name.vhd"}, false, true},
        {{"operator_selected_ieee.vhd"}, true},
        {{"end_units_name.vhd"}, false, true},
        {{"attribute_value_index.vhd"}, false, true},
        {{"access_param_update.vhd"}, false, true},
        {{"concurrent_call_selected.vhd"}, false, true},
        {{"postponed_in_entity.vhd"}, false, true},
        {{"attribute_signature_prefix.vhd"}, false, true},
        {{"named_formal_shadowed.vhd"}, false, true},
        {{"named_formal_overloads.vhd"}, false, true},
        {{"concat_vector_slice.vhd"}, false, true},
        {{"overload_string_arg.vhd"}, false, true},
        {{"port_slice_actuals.vhd"}, true, true},
        {{"entity_for_later_file.vhd", "instance_of_earlier_file.vhd"}},
        {{"architecture_attribute.vhd"}, false, true},
        {{"subprogram_alias_call.vhd"}, false, true},
        {{"expanded_type_attributes.vhd"}, false, true},
        {{"element_ranges.vhd"}, false, true},
        {{"file_name_expressions.vhd"}, false, true},
        {{"context_aggregates.vhd"}, false, true},
        {{"block_generic_actuals.vhd"}, false, true},
        // ':=' straight after a number.
        {{"assign_after_number.vhd"}},
        // A string literal qualified by a type of a package named by an
        // expanded name.
        {{"expanded_name_qualified_string.vhd"}, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        for (const std::string& file : c.files) {
            dir.write(file, c.regress ? regress_design(file) : fixture(file));
            std::vector<std::string> args = {"-Owork.lib", file};
            if (c.ieee) args.insert(args.begin(), "-L" + std::string(SUITE_BUILD_DIR) + "/lib");
            RunResult r = velmor(dir, args);
            EXPECT_EQ(abnormal_end(r), "") << file;
            EXPECT_EQ(r.exit_code, 0) << file << "\n" << r.out;
            // A run with warnings ends with their count instead of the success line.
            bool warned = r.out.find(" warning(s)") != std::string::npos;
            EXPECT_TRUE(warned || r.out.find(file + " compiled successfully") != std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
            EXPECT_TRUE(dir.exists(object_name(file))) << file;
        }
    }
}

// Text refused with an error line and exit 1, leaving nothing behind, and
// never with an internal error. A name is not visible inside its own
// declaration: using it there is an undefined name (it used to crash on the
// subtype and accept the constant). Range bounds that are not scalar are no
// range (they ended in an internal error when the object file was written);
// a bound that names nothing, or a choice missing after a syntax error, goes
// on with the constant placeholder (whose value ended in an internal error).
// A physical type closed by another type's name is refused; a parameter of
// mode in that is no access value is not updated through its parts.
TEST(ValidVhdl, InvalidTextIsRefusedCleanly) {
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"own_subtype.vhd", "own_subtype.vhd(3): Error C0044 : q is an undefined identifier\n"},
        {"own_constant.vhd", "own_constant.vhd(3): Error C0044 : c is an undefined identifier\n"},
        {"own_signal.vhd", "own_signal.vhd(4): Error C0044 : s is an undefined identifier\n"},
        {"percent_quote.vhd",
         "percent_quote.vhd(4): Error C0133 : Error on line 4: Quotation character in a % string\n"},
        {"slice_direction.vhd", "slice_direction.vhd(7): Error C0093 : Slice direction must be the same as the array object\n"},
        {"access_scalar_constraint.vhd",
         "access_scalar_constraint.vhd(8): Error C0072 : Typemark of index constraint must be an array type\n"
         "access_scalar_constraint.vhd(9): Error C0072 : Typemark of index constraint must be an array type\n"},
        {"string_range_bounds.vhd",
         "string_range_bounds.vhd(4): Error C0002 : Expecting a range\n"
         "string_range_bounds.vhd(5): Error C0002 : Expecting a range\n"},
        {"undefined_range_bound.vhd",
         "undefined_range_bound.vhd(4): Error C0044 : no_such_name is an undefined identifier\n"
         "undefined_range_bound.vhd(11): Error C0049 : Syntax error\n"},
        {"units_name_differs.vhd", "units_name_differs.vhd(5): Error C0056 : Simple name must be the name of the physical type\n"},
        {"in_parameter_part_update.vhd",
         "in_parameter_part_update.vhd(8): Error C0110 : Ports or formals of mode in may not be updated\n"
         "in_parameter_part_update.vhd(9): Error C0110 : Ports or formals of mode in may not be updated\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write(c.file, fixture(c.file));
        RunResult r = velmor(dir, {c.file});
        EXPECT_EQ(abnormal_end(r), "") << c.file;
        EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.out;
        EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Duplicate definition"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
        EXPECT_EQ(dir.files(), std::vector<std::string>{c.file}) << c.file;
    }
}

// The VITAL-95 packages, in order, into a copy of the build's IEEE library;
// a design then uses both.
TEST(ValidVhdl, VitalPackagesAnalyseIntoTheIeeeLibrary) {
    ScratchDir dir;
    ASSERT_EQ(make_ieee_library_with_vital(dir), "");
    for (const char* object : {"vital_timing.an", "vital_primitives.an"})
        EXPECT_TRUE(dir.exists(std::string("ieee/") + object)) << object;
    std::string index = dir.read("ieee/ieee.lib");
    EXPECT_NE(index.find("vital_primitives\xA9P"), std::string::npos);
    dir.write("use_vital.vhd",
              "library ieee;\nuse ieee.std_logic_1164.all, ieee.vital_timing.all, ieee.vital_primitives.all;\n"
              "entity use_vital is end;\narchitecture a of use_vital is\n"
              "  signal x, y, z : std_ulogic;\nbegin\n  z <= VitalAND2(x, y);\nend;\n");
    RunResult r = velmor(dir, {"-L" + dir.at("ieee"), "use_vital.vhd"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
