// The code generator run as a user runs it: its command line, the search
// for its input, the images it writes (checked with vxdump) and what it
// does with damaged input.
#include <gtest/gtest.h>

#include <algorithm>

#include <regex>
#include <string>
#include <vector>

#include "design_file_bytes.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

const std::string banner = "VHDL ZQ x86 Code Generator Version 4.0\nBuild Jul 27 2001.\n";
const std::string usage = "usage: tavex [options] <binary> <output>\n";

std::string fixture(const std::string& name) { return read_file(std::string(TESTS_SOURCE_DIR) + "/codegen/fixtures/" + name); }

RunResult tavex(const ScratchDir& dir, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {{"VHDLPATH", ""}}) {
    return run_tool(tool_path("tavex"), args, dir.path(), env);
}

RunResult vxdump(const ScratchDir& dir, const std::string& image) {
    return run_tool(tool_path("vxdump"), {image}, dir.path());
}

// The lines of `text` between the line `from` and the next line that is
// not indented.
std::string section(const std::string& text, const std::string& from) {
    size_t start = text.find("\n" + from + "\n");
    if (start == std::string::npos) return "";
    start += from.size() + 2;
    size_t end = start;
    while (end < text.size() && text[end] == ' ') end = text.find('\n', end) + 1;
    return text.substr(start, end - start);
}

TEST(TavexCommandLine, Table) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::string cannot_open = banner + "C0142 : Cannot open source file missing.zq.\n";
    const Case cases[] = {
        {{}, usage},
        {{"design.zq"}, usage},
        {{"-d", "design.zq"}, banner + usage},
        {{"-x", "design.zq", "out.vx"}, banner + "Invalid option.\n"},
        {{"-8", "design.zq", "out.vx"}, banner + "Invalid option.\n"},
        {{"-8x", "design.zq", "out.vx"}, banner + "Invalid option.\n"},
        {{"design.zq", "out.vx", "more.vx"}, banner + usage},
        {{"-n", "design.zq", "out.vx", "-g"}, banner + usage},
        {{"missing", "out.vx"}, cannot_open},
        {{"missing.zq", "out.vx"}, cannot_open},
        {{"design", "no/such/dir/out.vx"}, banner + "C0145 : Cannot create output file no/such/dir/out.vx.\n"},
        {{"design.zq", "design.zq"}, banner + "C0145 : Cannot create output file design.zq.\n"},
        // A design file elaborated in VHDL'93 mode, read in VHDL'87 mode, names the mode rather than damage.
        {{"-87", "design.zq", "out.vx"},
         banner + "design.zq : Error C0181 : Can not load VHDL'93 object file in VHDL'87 mode\n \n1 error(s)\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("design.zq", fixture("types.zq"));
        RunResult r = tavex(dir, c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(r.exit_code, 1) << shown;
        EXPECT_EQ(r.out, c.out) << shown;
        EXPECT_FALSE(dir.exists("out.vx")) << shown;
        EXPECT_EQ(dir.read("design.zq"), fixture("types.zq")) << shown;  // the input is never touched
    }
}

// An existing output is replaced only when it is empty or a design image of
// an earlier run; anything else (a source, an object file, a library index,
// the input) is refused before the run and left as it was, also by -d.
TEST(TavexCommandLine, ExistingOutputReplacedOnlyWhenAnImage) {
    const std::string earlier_image = std::string("\x8a\x4b\x31\x1a\xeb\x05old", 9);
    struct Case {
        std::string output, content;
        bool replaced;
    };
    const Case cases[] = {
        {"counter.vhd", "entity counter is\nend counter;\n", false},
        {"work.lib", "counter counter.an\n", false},
        {"counter.an", std::string("\x01\x00\x00\x00", 4), false},
        {"short.vx", "\x8a\x4b", false},
        {"empty.vx", "", true},
        {"earlier.vx", earlier_image, true},
    };
    for (const Case& c : cases) {
        for (bool verbose : {false, true}) {
            ScratchDir dir;
            dir.write("design.zq", fixture("types.zq"));
            dir.write(c.output, c.content);
            std::vector<std::string> args = {"design.zq", c.output};
            if (verbose) args.insert(args.begin(), "-d");
            RunResult r = tavex(dir, args);
            if (c.replaced) {
                if (verbose) continue;  // the listing pass may be missing
                EXPECT_EQ(r.exit_code, 0) << c.output << "\n" << r.out;
                EXPECT_EQ(dir.read(c.output).substr(0, 6), earlier_image.substr(0, 6)) << c.output;
                EXPECT_NE(dir.read(c.output), earlier_image) << c.output;
            } else {
                EXPECT_EQ(r.exit_code, 1) << c.output << "\n" << r.out;
                EXPECT_EQ(r.out, banner + "C0145 : Cannot create output file " + c.output + ".\n") << c.output;
                EXPECT_EQ(dir.read(c.output), c.content) << c.output;
                std::vector<std::string> files = {"design.zq", c.output};
                std::sort(files.begin(), files.end());
                EXPECT_EQ(dir.files(), files) << c.output;
            }
        }
    }
}

// With -d the listing goes to the output name with the extension "vo". A
// file of that name is replaced only when it is empty or a listing of an
// earlier run; notes, a source or anything else is refused before the run,
// and neither it nor an earlier image is touched.
TEST(TavexCommandLine, ListingReplacedOnlyWhenAListing) {
    const std::string earlier_image = std::string("\x8a\x4b\x31\x1a\xeb\x05old", 9);
    struct Case {
        const char* what;
        std::string content;  // of out.vo before the run
        bool replaced;
    };
    const Case cases[] = {
        {"notes", "my notes on the counter\n", false},
        {"a source", "entity counter is\nend counter;\n", false},
        {"one byte", "\t", false},
        {"empty", "", true},
        {"an earlier listing", "\t.file\t\"types.vhd\"\n\t.text\n", true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("design.zq", fixture("types.zq"));
        dir.write("out.vx", earlier_image);
        dir.write("out.vo", c.content);
        RunResult r = tavex(dir, {"-d", "design.zq", "out.vx"});
        if (c.replaced) {
            if (r.out.find("pass m2a is not available") != std::string::npos)
                GTEST_SKIP() << "this build has no listing pass";
            EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.out;
            EXPECT_EQ(dir.read("out.vo").substr(0, 7), "\t.file\t") << c.what;
            EXPECT_NE(dir.read("out.vx"), earlier_image) << c.what;
        } else {
            EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out;
            EXPECT_EQ(r.out, banner + "C0145 : Cannot create output file out.vo.\n") << c.what;
            EXPECT_EQ(dir.read("out.vo"), c.content) << c.what;
            EXPECT_EQ(dir.read("out.vx"), earlier_image) << c.what;
        }
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"design.zq", "out.vo", "out.vx"})) << c.what;
    }
}

// A full disk: the output folder is a small file system of its own (a
// tmpfs mounted in a private mount namespace by unshare, so that no mount
// outlives the test and no privilege is needed where user namespaces are
// allowed; as root it always works). The run says "No space left on
// device" with the name of the file it could not write, exits with 1, and
// the image of the earlier run stays as it was with nothing beside it.
// Skipped where unshare or the mount is not available.
TEST(TavexFullDisk, SaysSoAndKeepsTheEarlierImage) {
    std::string unshare = find_on_path("unshare");
    if (unshare.empty()) GTEST_SKIP() << "no unshare";
    const std::string earlier_image = std::string("\x8a\x4b\x31\x1a\xeb\x05old", 9);
    // Room for the earlier image and the assembler's scratch file, but not
    // for the new image beside them: the pages of a whole image and one more.
    size_t image_size = 0;
    {
        ScratchDir good;
        good.write("design.zq", fixture("types.zq"));
        ASSERT_EQ(tavex(good, {"-n", "design.zq", "out.vx"}).exit_code, 0);
        image_size = good.read("out.vx").size();
    }
    const std::string image_room = std::to_string((image_size + 4095) / 4096 * 4 + 4) + "k";
    struct Case {
        const char* option;
        std::string size;  // of the file system
        const char* said;  // the line that names the file and the cause
    };
    const Case cases[] = {
        // One page, which the earlier image fills: the scratch file gets no byte.
        // The image's own scratch file: named as the image the user asked for.
        {"-n", "4k", "Error C0144 : Error writing file disk/out.vx: No space left on device\n"},
        {"-g", "4k", "Error C0144 : Error writing file disk/out.vx: No space left on device\n"},
        {"-n", image_room, "Error C0144 : Error writing file disk/out.vx: No space left on device\n"},
        // The listing is written first: the same message, not a failed check.
        {"-d", "4k", "Error C0144 : Error writing file disk/out.vo: No space left on device\n"},
        // Room for the listing, not for the image: the listing does not take
        // its place beside the image of an earlier run.
        {"-d", "8k", "Error C0144 : Error writing file disk/out.vx: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const char* option = c.option;
        SCOPED_TRACE(std::string(option) + " " + c.size);
        ScratchDir dir;
        dir.write("design.zq", fixture("types.zq"));
        dir.write("earlier.vx", earlier_image);
        dir.mkdir("disk");
        const std::string script =
            "mount -t tmpfs -o size=" + c.size + " tmpfs disk || exit 77\n"
            "cp earlier.vx disk/out.vx || exit 77\n"
            "\"$0\" \"$1\" design.zq disk/out.vx\n"
            "echo \"exit $?\"\n"
            "cmp -s earlier.vx disk/out.vx && echo kept\n"
            "ls -A disk\n";
        RunResult r = run_tool(unshare, {"-rm", "sh", "-c", script, tool_path("tavex"), option}, dir.path());
        if (r.exit_code == 77 || r.out.find("exit ") == std::string::npos)
            GTEST_SKIP() << "cannot mount a small file system here: " << r.err;
        EXPECT_NE(r.out.find("exit 1\nkept\nout.vx\n"), std::string::npos) << r.out;
        EXPECT_TRUE(std::regex_search(r.out + r.err, std::regex(c.said))) << r.out << r.err;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
        EXPECT_EQ((r.out + r.err).find("ASSERTION"), std::string::npos) << r.out << r.err;
    }
}

TEST(TavexCommandLine, RunWithoutErrorsWritesTheImageOnly) {
    ScratchDir dir;
    dir.write("design.zq", fixture("types.zq"));
    RunResult r = tavex(dir, {"-n", "-g", "design", "out.vx"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, banner.size()), banner);
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Generating code");
    EXPECT_EQ(lines.back(), "done");
    // No scratch file is left behind.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"design.zq", "out.vx"}));
    RunResult d = vxdump(dir, "out.vx");
    EXPECT_EQ(d.exit_code, 0) << d.err;
    // -g: a line table with the statements of the process and the
    // initialisation procedures.
    EXPECT_TRUE(std::regex_search(d.out, std::regex("\nlines [1-9][0-9]*\n"))) << d.out;
}

TEST(TavexCommandLine, VerboseRunTracesTheInitialisationLists) {
    ScratchDir dir;
    dir.write("design.zq", fixture("types.zq"));
    RunResult r = tavex(dir, {"-d", "design", "out.vx"});
    if (r.out.find("pass m2a is not available") != std::string::npos)
        GTEST_SKIP() << "this build has no listing pass";
    EXPECT_EQ(r.exit_code, 0) << r.out;
    // The process walk and the two initialisation procedures; no signal
    // entries.
    EXPECT_NE(r.out.find("walk : "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("init processes 3\ninit signals 0\n"), std::string::npos) << r.out;
    EXPECT_TRUE(dir.exists("out.vx"));
}

TEST(TavexCommandLine, InputFoundAlongTheSearchPath) {
    ScratchDir dir;
    dir.write("lib/design.zq", fixture("types.zq"));
    dir.mkdir("other");
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int exit_code;
    };
    const Case cases[] = {
        {{"design", "out.vx"}, {{"VHDLPATH", dir.at("other") + ";" + dir.at("lib")}}, 0},
        {{"design", "out.vx"}, {{"VHDLPATH", dir.at("other") + ":" + dir.at("lib")}}, 0},
        {{"-L" + dir.at("lib"), "design", "out.vx"}, {{"VHDLPATH", ""}}, 0},
        // -L replaces VHDLPATH.
        {{"-L" + dir.at("other"), "design", "out.vx"}, {{"VHDLPATH", dir.at("lib")}}, 1},
        {{"design", "out.vx"}, {{"VHDLPATH", ""}}, 1},
    };
    for (const Case& c : cases) {
        RunResult r = tavex(dir, c.args, c.env);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0] << "\n" << r.out;
        EXPECT_EQ(dir.exists("out.vx"), c.exit_code == 0) << c.args[0];
        if (c.exit_code != 0) {
            EXPECT_NE(r.out.find("C0142 : Cannot open source file design.zq."), std::string::npos);
        }
        unlink(dir.at("out.vx").c_str());
    }
}

// A damaged design file (truncated, an unknown record code, an id out of
// range) is one error naming it and saying it is damaged, exit code 1, no
// new image; the image of an earlier run stays as it was.
TEST(TavexDamagedInput, Table) {
    // The records, changed below and sealed with a check of their own, so
    // that each damage reaches the reader behind the check.
    const std::string good = design_records(fixture("types.zq"));
    auto with_int = [&](size_t at, int32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = (char)((uint32_t)value >> (8 * i));
        return bytes;
    };
    // The unit table follows the name table; its first unit header starts
    // with the object number, then name, kind, flags, payload.
    auto unit_table_at = [&]() {
        size_t at = 4;
        int32_t count = (uint8_t)good[0] | (uint8_t)good[1] << 8 | (uint8_t)good[2] << 16;
        for (int32_t i = 0; i < count; ++i) {
            at += 4;
            at = good.find('\0', at) + 1;
        }
        return at;
    };
    size_t units = unit_table_at();
    // The end record 60 of the object records is the int 60 followed by the
    // code stream's first tag 27 (package "global"); records put before it.
    const std::string end_of_records("\x3c\0\0\0\x1b\0\0\0", 8);
    size_t end = good.find(end_of_records);
    ASSERT_NE(end, std::string::npos);
    auto with_record = [&](const std::string& record) { return good.substr(0, end) + record + good.substr(end); };
    // The units in another order: the entity's header before the
    // architecture's.
    std::string swapped = good;
    swapped.replace(units + 4, 28, good.substr(units + 4 + 28, 28));
    swapped.replace(units + 4 + 28, 28, good.substr(units + 4, 28));
    // The record of the two-dimensional array type grid: code 11, its object
    // number, then its dimension count 2 (the only such record).
    size_t grid_dimensions = std::string::npos;
    for (size_t at = good.find(std::string("\x0b\0\0\0", 4)); at != std::string::npos;
         at = good.find(std::string("\x0b\0\0\0", 4), at + 1)) {
        if (at + 12 <= good.size() && good.compare(at + 8, 4, std::string("\x02\0\0\0", 4)) == 0) {
            ASSERT_EQ(grid_dimensions, std::string::npos) << "a second record like grid's";
            grid_dimensions = at + 8;
        }
    }
    ASSERT_NE(grid_dimensions, std::string::npos);
    auto int_at = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | (uint8_t)good[at + i];
        return (int32_t)v;
    };
    // grid's first index cell (record 49: number, small, element, next),
    // named by the array's index list word, and the symbol records (47:
    // number, name, kind) of the access type node_ptr and the record pair.
    auto record_of = [&](int32_t code, int32_t number) {
        std::string key(8, '\0');
        for (int i = 0; i < 4; ++i) key[i] = (char)(code >> (8 * i)), key[4 + i] = (char)(number >> (8 * i));
        return good.find(key);
    };
    size_t first_index = record_of(49, int_at(grid_dimensions + 12));
    ASSERT_NE(first_index, std::string::npos);
    auto symbol_of_kind = [&](int32_t kind) {
        for (size_t at = good.find(std::string("\x2f\0\0\0", 4)); at != std::string::npos && at < first_index;
             at = good.find(std::string("\x2f\0\0\0", 4), at + 1))
            if (int_at(at + 12) == kind && int_at(at + 4) > 0 && int_at(at + 4) < int_at(first_index + 4))
                return int_at(at + 4);
        return 0;
    };
    const int32_t access_type = symbol_of_kind(9), record_type = symbol_of_kind(8);
    ASSERT_NE(access_type, 0);
    ASSERT_NE(record_type, 0);
    struct Case {
        const char* what;
        std::string bytes;  // the records
        std::string message;
    };
    const std::string invalid =
        "design.zq : Error C0179 : Invalid object file\n  design.zq: damaged or written by another version\n";
    const Case cases[] = {
        // A dimension count other than the number of index subtypes.
        {"array without dimensions", with_int(grid_dimensions, 0), invalid},
        {"array with more dimensions than indexes", with_int(grid_dimensions, 3), invalid},
        {"array with 65538 dimensions", with_int(grid_dimensions, 65538), invalid},
        // An index that is no scalar type.
        {"access type as an index", with_int(first_index + 12, access_type), invalid},
        {"record type as an index", with_int(first_index + 12, record_type), invalid},
        {"empty", "", invalid},
        {"truncated", good.substr(0, good.size() / 2), invalid},
        {"truncated code stream", good.substr(0, good.size() - 4), invalid},
        {"name count beyond the file", with_int(0, 0x7FFFFFF0), invalid},
        {"unit payload out of range", with_int(units + 4 + 16, 0x7FFFFFFF), invalid},
        {"unit number out of range", with_int(units + 4, -5), invalid},
        {"unknown unit kind", with_int(units + 4 + 8, 13), invalid},
        {"bytes after the end", good + "x", invalid},
        {"units not package, entity, architecture", swapped, invalid},
        {"unknown record code", with_record(std::string("\x3f\0\0\0\xfe\xff\0\0", 8)), invalid},
        // A declaration link (45) naming a symbol that no record defines.
        {"reference to an undefined object",
         with_record(std::string("\x2d\0\0\0\xff\xff\x00\x00\xf0\xff\xff\x00\x00\0\0\0", 16)),
         invalid},
        {"object number out of range",
         with_record(std::string("\x2d\0\0\0\xff\xff\xff\x7f\x01\0\0\0\x00\0\0\0", 16)),
         invalid},
        // The example test bench's design file with one byte changed: an
        // aggregate nested deeper than the dimensions of its type.
        {"aggregate deeper than its type", design_records(fixture("damaged_counter_tb.zq")), invalid},
        // The design file of a TEXTIO test with one byte changed: a
        // procedure call whose subprogram is not one the file holds.
        {"call of a subprogram the file does not hold", design_records(fixture("damaged_textio_call.zq")),
         invalid},
        // The design file of a TEXTIO test with one byte changed: a call of
        // WRITE whose actuals end in a variable instead of an association
        // (tavex ended on SIGSEGV).
        {"variable among a call's actuals", design_records(fixture("damaged_call_actuals.zq")),
         "C0179 : Invalid object file\n  design.zq: o (kind 13) among the actuals of a call of write in unknown at "},
        // The example test bench's design file with a word set to 0: an
        // alias in numeric_std's RESIZE that stands for no name (SIGSEGV).
        {"alias of no name", design_records(fixture("damaged_alias_name.zq")),
         "C0179 : Invalid object file\n  design.zq: XARG (kind 19) declared in RESIZE stands for no name\n"},
        // The same elaborated with -D0, a word set to 0xFFFF and a byte
        // changed: a waveform's delay is a constant of no known value kind
        // ("Internal error: gen_suif_expr").
        {"waveform delay of no known value", design_records(fixture("damaged_waveform_delay.zq")),
         "C0179 : Invalid object file\n  design.zq: unknown (kind 16) holds a value of no known kind in sim at "},
        // The design file of a test of access values with a word set to 0:
        // a parameter list of LENGTH with an empty place (SIGSEGV).
        {"empty place among a subprogram's parameters", design_records(fixture("damaged_parameter_list.zq")),
         "C0179 : Invalid object file\n  design.zq: an empty place among the parameters of length, called in unknown at "},
        // The example test bench's design file, damaged: a 'LENGTH in
        // numeric_std's RESIZE at a dimension its prefix does not have
        // ("Internal error: get_range_kind.1").
        {"attribute at a dimension its prefix lacks", design_records(fixture("damaged_attribute_dimension.zq")),
         "C0179 : Invalid object file\n  design.zq: 'length of unknown at a dimension it does not have in RESIZE at "},
        // The design file of a test of function result lengths, damaged:
        // an 'IMAGE whose prefix is an architecture ("Internal error :
        // ident_type").
        {"attribute of a type whose prefix is no type", design_records(fixture("damaged_attribute_prefix.zq")),
         "C0179 : Invalid object file\n  design.zq: behaviour (kind 26) as the prefix of 'image in show at "},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("design.zq", with_design_check(c.bytes));
        const std::string earlier("\x8a\x4b\x31\x1a\xeb\x05 image of an earlier run", 29);
        dir.write("out.vx", earlier);
        RunResult r = tavex(dir, {"design.zq", "out.vx"});
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_NE(r.out.find("1 error(s)"), std::string::npos) << c.what << "\n" << r.out;
        EXPECT_EQ(dir.files(), (std::vector<std::string>{"design.zq", "out.vx"})) << c.what;
        EXPECT_EQ(dir.read("out.vx"), earlier) << c.what;
    }
}

TEST(TavexImage, SectionsNamesAndData) {
    ScratchDir dir;
    dir.write("design.zq", fixture("types.zq"));
    ASSERT_EQ(tavex(dir, {"design", "out.vx"}).exit_code, 0);
    RunResult d = vxdump(dir, "out.vx");
    ASSERT_EQ(d.exit_code, 0) << d.err;
    EXPECT_EQ(lines_of(d.out)[0], "design types_top");
    // The runtime globals lie after the 256-byte kernel table.
    size_t at = d.out.find("image data=");
    ASSERT_NE(at, std::string::npos);
    int data = 0, size = 0;
    ASSERT_EQ(sscanf(d.out.c_str() + at, "image data=%d size=%d", &data, &size), 2);
    EXPECT_GT(data, 256);
    EXPECT_GE(size, data);
    // Run once at initialisation: the entity's and the architecture's
    // initialisation procedures, then the process walk; none with a context.
    std::smatch init;
    ASSERT_TRUE(std::regex_search(d.out, init, std::regex("\ninit ([0-9]+) ([0-9]+) ([0-9]+)\npairs\n"))) << d.out;
    for (int i = 1; i <= 3; ++i) {
        int offset = std::stoi(init[i].str());
        EXPECT_GE(offset, data) << d.out;
        EXPECT_LT(offset, size) << d.out;
    }
}

TEST(TavexImage, HierarchyAndTypeDescriptions) {
    ScratchDir dir;
    dir.write("design.zq", fixture("types.zq"));
    ASSERT_EQ(tavex(dir, {"design", "out.vx"}).exit_code, 0);
    RunResult d = vxdump(dir, "out.vx");
    ASSERT_EQ(d.exit_code, 0) << d.err;
    // Siblings come in the reverse of their declaration order; the process
    // is a block holding its variables.
    const std::string hierarchy =
        "  B walk\n"
        "    S count req=0 value=0 sinfo=0 flags=0x01 related=0/0\n"
        "      type integer integer\n"
        "    S head req=0 value=0 sinfo=0 flags=0x00 related=0/0\n"
        "      type access node_ptr\n"
        "        type reference node\n"
        "  E\n"
        "  S c req=0 value=0 sinfo=0 flags=0x01 related=0/0\n"
        "    type derived <anonymous> parent=integer\n"
        "  S v req=0 value=0 sinfo=0 flags=0x0b bounds=0,7,0 related=0/0\n"
        "    type array <anonymous> dims=1 [0 0 7]\n"
        "      type bit bit\n"
        "  S w req=0 value=0 sinfo=0 flags=0x01 related=0/0\n"
        "    type reference wide\n"
        "  S m req=0 value=0 sinfo=0 flags=0x09 bounds=1,0,5 related=0/0\n"
        "    type reference grid\n"
        "  S p req=0 value=0 sinfo=0 flags=0x00 related=0/0\n"
        "    type reference pair\n";
    // Every object has its place among the image's data.
    std::string shown = section(d.out, "hierarchy");
    EXPECT_EQ(std::regex_replace(shown, std::regex("value=[1-9][0-9]*"), "value=0"), hierarchy) << d.out;
    EXPECT_EQ(shown.find("value=0 "), std::string::npos) << shown;
    std::string types = section(d.out, "types");
    // A record, elements last first; the 2x3 array; the node record once,
    // although it refers to itself.
    EXPECT_NE(types.find("  type record pair\n    element high\n      type bit bit\n    element low\n"
                         "      type integer integer\n"),
              std::string::npos)
        << types;
    EXPECT_NE(types.find("  type array grid dims=2 [1 0 1] [1 0 2]\n    type integer integer\n"), std::string::npos)
        << types;
    // The access type is described on its own, designating the record by
    // reference; the record's element refers back to the access type.
    EXPECT_NE(types.find("  type access node_ptr\n    type reference node\n"), std::string::npos) << types;
    EXPECT_NE(types.find("  type record node\n    element next_node\n      type reference node_ptr\n"
                         "    element value\n"),
              std::string::npos)
        << types;
    size_t first = types.find("type record node\n");
    EXPECT_EQ(types.find("type record node\n", first + 1), std::string::npos);
    // 300 literals in position order.
    size_t wide = types.find("  type enumeration wide literals=300 e0 e1 e2 ");
    ASSERT_NE(wide, std::string::npos) << types;
    EXPECT_NE(types.find(" e298 e299\n", wide), std::string::npos);
}

// The design file names the std_logic library by the path of its object
// file; the image calls the library "stdlogic".
TEST(TavexImage, StdLogicLibraryGoesByItsName) {
    ScratchDir dir;
    dir.write("sl.vhd", fixture("stdlogic_user.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"sl.vhd", "sl.an"}, dir.path()).exit_code, 0);
    ASSERT_EQ(run_tool(tool_path("brisken"), {"sl.zq", "sl.an", "sl_top", "rtl"}, dir.path()).exit_code, 0);
    ASSERT_NE(dir.read("sl.zq").find("stdlogic.an"), std::string::npos);
    RunResult r = tavex(dir, {"sl", "sl.vx"});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string image = dir.read("sl.vx");
    EXPECT_EQ(image.find("stdlogic.an"), std::string::npos);
    EXPECT_NE(image.find(std::string("stdlogic\0", 9)), std::string::npos);
    RunResult d = vxdump(dir, "sl.vx");
    EXPECT_EQ(d.exit_code, 0) << d.err;
    EXPECT_NE(d.out.find("  type derived std_logic parent=STD_ULOGIC\n"), std::string::npos) << d.out;
}

}  // namespace

namespace {

// What the lowering cannot do yet is an error at the statement, and no
// image is left behind.
TEST(TavexLowering, AnErrorNamesTheStatementAndLeavesNoImage) {
    ScratchDir dir;
    dir.write("parts.vhd",
              "entity parts is\nend parts;\n\narchitecture rtl of parts is\n"
              "  signal v : bit_vector(0 to 3);\nbegin\n  process\n  begin\n"
              "    v <= \"0101\";\n    wait;\n  end process;\n  v <= \"1010\";\nend rtl;\n");
    ASSERT_EQ(run_tool(tool_path("velmor"), {"parts.vhd", "parts.an"}, dir.path()).exit_code, 0);
    ASSERT_EQ(run_tool(tool_path("brisken"), {"parts.zq", "parts.an", "parts"}, dir.path()).exit_code, 0);
    RunResult r = tavex(dir, {"parts", "parts.vx"});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    // A second driver of an unresolved signal (the concurrent assignment).
    EXPECT_NE(r.out.find("parts.vhd(12): Error C0234 : v has multiple drivers and is not resolved\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("1 error(s)"), std::string::npos) << r.out;
    EXPECT_FALSE(dir.exists("parts.vx"));
}

// Ports mapped to an element and to slices of signals, elaborated without
// substitution: the design file keeps the actual names (name records), and
// the code generator binds each port to exactly those bits (the regress
// case port_parts_bound simulates the image).
TEST(TavexLowering, PortsMappedToPartsOfSignalsBindWithoutTheSubstitution) {
    ScratchDir dir;
    dir.write("port_parts.vhd", read_file(std::string(TESTS_SOURCE_DIR) + "/regress/port_parts.vhd"));
    ASSERT_EQ(run_tool(tool_path("velmor"), {"port_parts.vhd"}, dir.path()).exit_code, 0);
    ASSERT_EQ(run_tool(tool_path("brisken"), {"port_parts.zq", "port_parts.an", "port_parts"}, dir.path()).exit_code,
              0);
    RunResult r = tavex(dir, {"port_parts.zq", "port_parts.vx"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("not substituted"), std::string::npos) << r.out;
    EXPECT_TRUE(dir.exists("port_parts.vx"));
}

}  // namespace
