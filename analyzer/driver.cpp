// The analyzer's command line, initialisation, compile step and clean-up.
#include <cstdio>
#include <cstring>
#include <string>

#include "analyzer.h"
#include "code_files.h"
#include "binary_records.h"
#include "ident_table.h"
#include "lexer.h"
#include "lib_search.h"
#include "library_update.h"
#include "messages.h"
#include "object_header.h"
#include "core_queries.h"
#include "parse_routines.h"
#include "parser.h"
#include "predefined.h"
#include "records.h"
#include "scopes.h"
#include "token_sets.h"

namespace {
AnalyzerRun run_state;
}  // namespace

AnalyzerRun& analyzer_run() { return run_state; }

static const char usage_line[] = "usage: velmor [options] <source> [output]";

static void print_banner() {
    print_line("Korvane-QRX VHDL Analyzer, version 1.0");
    print_line("Copyright (C) Oxbury. All rights reserved.");
}

// The default output name: the source argument cut at its extension, then
// ".an" (alu.vhd gives alu.an, src.d/alu gives src.d/alu.an).
static std::string default_output_name(const std::string& src) {
    std::string out = src;
    size_t i = out.size() > 0 ? out.size() - 1 : 0;
    while (i >= 1 && out[i] != '.' && !is_separator(out[i])) --i;
    if (!out.empty() && out[i] == '.') out.erase(i);
    return out + ".an";
}

// A file that exists and is not an object file must never be replaced by
// one: `velmor a.vhd b.vhd` would otherwise destroy the source b.vhd.
static bool would_destroy_input(const std::string& output, const std::string& source) {
    if (same_file(output.c_str(), source.c_str())) return true;
    if (!is_regular_file(output.c_str())) return false;  // open_output_file refuses what is not a file
    FILE* f = fopen(output.c_str(), "rb");
    if (!f) return false;
    int c = fgetc(f);
    fclose(f);
    if (c == EOF) return false;  // an empty file holds nothing to lose
    return !has_object_magic(output.c_str());
}

// What --help prints after the usage line: every option, and which of them
// may be given more than once (the last one given counts).
static const char* const help_lines[] = {
    "options (before the source):",
    "  -87          VHDL'87 mode",
    "  -L<path>     library search path, folders separated by ';'; of several -L the last one counts",
    "  -O<index>    brings the library index up to date with the new units; of several -O the last one counts,",
    "               -O alone updates no index",
    "  -n           no port initialisation rule",
    "  -v           names unbound instances",
    "  -vl<name>    enters the name in the identifier table",
};

int analyzer_options(int count, char** args) {
    AnalyzerRun& run = analyzer_run();
    if (count < 1) {
        print_line(usage_line);
        return 0;
    }
    if (strcmp(args[0], "--help") == 0) {
        print_line(usage_line);
        for (const char* line : help_lines) print_line(line);
        run.help_shown = true;
        return 0;
    }
    print_banner();
    run.index_file_name.clear();
    run.vl_names.clear();

    int i = 0;
    for (; i < count && args[i][0] == '-'; ++i) {
        const char* a = args[i];
        switch (a[1]) {
        case '8':
            if (a[2] != '7') {
                print_line("Invalid option.");
                return 0;
            }
            vhdl93 = 0;
            break;
        case 'L':
            // The path follows the letter directly; "-L path" would take
            // the path for the source.
            if (a[2] == 0) {
                print_line("Invalid option -L: the path follows -L directly.");
                print_line(usage_line);
                return 0;
            }
            search_path_option = a + 2;
            break;
        case 'O':
            if (strlen(a + 2) > ANALYZER_NAME_MAX) {
                print_line("Invalid option.");
                return 0;
            }
            run.index_file_name = a + 2;
            break;
        case 'n':
            run.port_init_rule = 0;
            break;
        case 'v':
            if (a[2] == 'l') {
                if (run.vl_names.size() >= ANALYZER_MAX_VL_NAMES) {
                    print_line("Invalid option.");
                    return 0;
                }
                run.vl_names.push_back(a + 3);
            } else {
                run.verbose_unbound = 1;
            }
            break;
        default:
            print_line("Invalid option.");
            return 0;
        }
    }
    // A source and at most an output: an argument past them would be
    // silently left out.
    if (i >= count || count - i > 2) {
        print_line(usage_line);
        return 0;
    }
    run.source_argument = args[i];

    // Source file, with the default extension "vhd" when it has none.
    std::string working = run.source_argument;
    if (working.size() > ANALYZER_NAME_MAX) {
        print_line(format_message("C0142 : Cannot open source file %s.", working.c_str()));
        return 0;
    }
    {
        char name[ANALYZER_NAME_MAX + 8];
        strcpy(name, working.c_str());
        default_ext(name, "vhd");
        working = name;
    }
    char* found = find_lib_file(working.c_str());
    // The search finds regular files only: a directory is no design file.
    run.source_stream = found ? fopen(found, "r") : nullptr;
    if (!run.source_stream) {
        print_line(format_message("C0142 : Cannot open source file %s.", working.c_str()));
        return 0;
    }
    run.source_path = found;

    // Output name.
    std::string output = i + 1 < count ? std::string(args[i + 1]) : default_output_name(run.source_argument);
    char abs_out[ANALYZER_NAME_MAX + 1];
    bool fits = output.size() <= ANALYZER_NAME_MAX;
    if (fits) {
        strcpy(abs_out, output.c_str());
        fits = full_path(abs_out, sizeof abs_out);
    }
    run.object_file_name = fits ? abs_out : output;
    char abs_src[ANALYZER_NAME_MAX + 1];
    snprintf(abs_src, sizeof abs_src, "%s", run.source_path.c_str());
    if (!full_path(abs_src, sizeof abs_src)) snprintf(abs_src, sizeof abs_src, "%s", run.source_path.c_str());

    if (!fits || would_destroy_input(run.object_file_name, run.source_path) ||
        !open_output_file(&run.object_output, run.object_file_name.c_str()) ||
        !write_object_header(run.object_output.stream, abs_src)) {
        discard_output_file(&run.object_output);
        print_line(format_message("C0145 : Cannot create object file %s.", run.object_file_name.c_str()));
        return 0;
    }
    object_stream = run.object_output.stream;
    object_file_being_written = output;
    return 1;
}

void analyzer_init() {
    AnalyzerRun& run = analyzer_run();
    connect_core_queries();
    init_memory();
    current_source_name = run.source_path.c_str();
    init_predefined_names();
    lexer().start(run.source_stream);       // the first source character
    init_scopes();              // library-level scope and placeholders
    build_standard();           // STANDARD and TEXTIO
    init_predefined_objects();  // STANDARD visible, assertion defaults
    open_code_file();
    lexer().next();
    // -vl names only appear in the object file's identifier table.
    for (const std::string& name : run.vl_names) intern_name_id(name.c_str());
    parser().toc_id = intern_name_id("TOC");
    parser().toc_v_id = intern_name_id("TOC_V");
    parser().roc_id = intern_name_id("ROC");
    parser().roc_v_id = intern_name_id("ROC_V");
    if (!run.index_file_name.empty()) {
        char base[ANALYZER_NAME_MAX + 1];
        base_name_of(run.index_file_name.c_str(), base, sizeof base);
        parser().index_library_id = intern_name_id(base);
    }
}

void analyzer_compile() {
    AnalyzerRun& run = analyzer_run();
    set_t* follow = get_set(500);
    set_add(follow, 25);  // END OF FILE
    char base[ANALYZER_NAME_MAX + 1];
    base_name_of(run.object_file_name.c_str(), base, sizeof base);
    parser().current_library_id = intern_name_id(base);
    parser().package_bodies_in_file.clear();
    fflush(stdout);
    parse_design_file(parser(), follow);
    bool written = false;
    if (error_count == 0) written = write_object_body();
    if (written) copy_code_into_object();
    free_set(follow);

    object_stream = nullptr;
    if (error_count == 0 && written) {
        // Once the parse is over the innermost open scope is the library level.
        if (!run.index_file_name.empty())
            commit_with_library_index(run.index_file_name, &run.object_output, file_library_units(current_scope()));
        else if (!commit_output_file(&run.object_output))
            object_write_failed();
    } else {
        discard_output_file(&run.object_output);
    }

    if (error_count == 0 && warning_count == 0) {
        print_line(format_message("%s compiled successfully", run.source_argument.c_str()));
    } else {
        std::string line = " ";
        if (error_count > 0) line += format_message("%d error(s)", error_count);
        if (warning_count > 0) line += format_message("%d warning(s)", warning_count);
        print_line(line.c_str());
    }
}

void analyzer_cleanup() {
    AnalyzerRun& run = analyzer_run();
    discard_code_files();
    remove_tracked_files();
    if (run.source_stream) {
        fclose(run.source_stream);
        run.source_stream = nullptr;
    }
    // The object file is renamed into place only on success, and never
    // removed once it is: a failed index update leaves the earlier object
    // file and index as they were.
    discard_output_file(&run.object_output);
    object_stream = nullptr;
}
