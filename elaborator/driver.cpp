// The elaborator's command line, initialisation, run and clean-up.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "elab_core_queries.h"
#include "design_file_probe.h"
#include "elab_ident_table.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "instances.h"
#include "binary_records.h"
#include "ident_table.h"
#include "lib_search.h"
#include "messages.h"
#include "object_reader.h"
#include "predefined.h"
#include "records.h"

int32_t unit_detail = 2;
int32_t unit_detail_auto = 1;
int32_t delay_select = 2;
int32_t opt_sdf = 0;
std::string sdf_file_name;
std::string sdf_instance_path;
int32_t opt_fs = 0, opt_fn = 0, opt_fb = 0, opt_rr = 0, opt_ul = 0, opt_si = 0, opt_sr = 0, opt_oa = 0, opt_ss = 0;
int32_t reduce_static = 1;
int32_t optimize = 1;

std::string source_file_name;
std::string output_name;
std::string top_entity_name;
std::string top_architecture_name;
bool has_architecture_name = false;
std::string object_file_argument;
std::string object_file_name;
FILE* object_file_stream = nullptr;
output_file_t design_output;

// Where the top object file was found; the output must never name it.
std::string object_file_path;
// The command line failed: nothing was elaborated.
static bool options_failed = false;

// Settings that more than one option chooses: the option that chose first,
// so that a later option choosing otherwise is refused, not silently obeyed.
struct option_choice_t {
    std::string option;  // empty while no option chose
    int32_t value = 0;
};
static option_choice_t detail_choice, flattening_choice;

void reset_elab_options() {
    vhdl93 = 1;
    unit_detail = 2;
    element_port_maps = false;
    unit_detail_auto = 1;
    delay_select = 2;
    detail_choice = flattening_choice = option_choice_t();
    opt_sdf = 0;
    sdf_file_name.clear();
    sdf_instance_path.clear();
    opt_fs = opt_fn = opt_fb = opt_rr = opt_ul = opt_si = opt_sr = opt_oa = opt_ss = 0;
    reduce_static = 1;
    optimize = 1;
    search_path_option = nullptr;
    source_file_name.clear();
    output_name.clear();
    top_entity_name.clear();
    top_architecture_name.clear();
    has_architecture_name = false;
    object_file_argument.clear();
    object_file_name.clear();
    object_file_path.clear();
    options_failed = false;
}

tool_profile_t elab_profile() {
    tool_profile_t profile;
    profile.message_printer = print_elab_message;
    profile.elaborator = elaborator_core_queries();
    profile.ident_table = elab_ident_rules();
    set_elab_scope_rules(&profile);
    return profile;
}

void install_elab_variant() { use_tool_profile(elab_profile()); }

static void print_banner() {
    print_line("Korvane-QRX VHDL Elaborator, version 1.0");
    print_line("Copyright (C) Oxbury. All rights reserved.");
}

// The text of a refused option (returned by apply_option).
static std::string option_message;

// Records that `option` chooses `value`; the message when an earlier option
// chose another value, else null.
static const char* choose(option_choice_t* choice, const char* option, int32_t value) {
    if (!choice->option.empty() && choice->value != value) {
        option_message = format_message("Error C0189 : Invalid option %s: %s was given.", option, choice->option.c_str());
        return option_message.c_str();
    }
    choice->option = option;
    choice->value = value;
    return nullptr;
}

// The message of an option refused for `why`; the usage line follows it.
static const char* refusal(const char* option, const char* why) {
    option_message = format_message("Error C0189 : Invalid option %s: %s.\n%s", option, why, elab_usage_line);
    return option_message.c_str();
}

// The option words after '-', tried in this order. `apply` returns the
// message when the option cannot be honoured, else null.
struct option_word_t {
    const char* word;
    const char* (*apply)(const char* option);
};
static const option_word_t option_words[] = {
    {"sdf",
     [](const char* o) -> const char* {
         // One design takes one SDF file: a second one would be ignored.
         if (opt_sdf) return refusal(o, "only one SDF file is read");
         opt_sdf = 1;
         return nullptr;
     }},
    {"sim", [](const char* o) { opt_fs = 1; opt_fn = 1; return choose(&flattening_choice, o, 'n'); }},
    // Of -min, -avg and -max the last one wins, as of -ss and -nss.
    {"min", [](const char*) -> const char* { delay_select = 1; return nullptr; }},
    {"avg", [](const char*) -> const char* { delay_select = 2; return nullptr; }},
    {"max", [](const char*) -> const char* { delay_select = 3; return nullptr; }},
    {"fs", [](const char*) -> const char* { opt_fs = 1; return nullptr; }},
    {"fn", [](const char* o) { opt_fn = 1; return choose(&flattening_choice, o, 'n'); }},
    {"fb", [](const char* o) { opt_fb = 1; return choose(&flattening_choice, o, 'b'); }},
    {"rr", [](const char*) -> const char* { opt_rr = 1; return nullptr; }},
    {"ul", [](const char*) -> const char* { opt_ul = 1; return nullptr; }},
    {"si", [](const char*) -> const char* { opt_si = 1; opt_sr = 1; return nullptr; }},
    {"sr", [](const char*) -> const char* { opt_sr = 1; return nullptr; }},
    {"oa", [](const char*) -> const char* { opt_oa = 1; return nullptr; }},
    {"nrs", [](const char*) -> const char* { reduce_static = 0; return nullptr; }},
    {"ss", [](const char*) -> const char* { opt_ss = 1; return nullptr; }},
    {"nss", [](const char*) -> const char* { opt_ss = 0; return nullptr; }},
    {"O0", [](const char*) -> const char* { optimize = 0; return nullptr; }},
};

// The argument of -sdf: "path=file" names an instance path and a file
// (split at the first '='); anything else is the file alone.
static void set_sdf_argument(const char* text) {
    const char* eq = strchr(text, '=');
    if (eq) {
        sdf_instance_path.assign(text, eq - text);
        sdf_file_name = eq + 1;
    } else {
        sdf_instance_path.clear();
        sdf_file_name = text;
    }
}

// The number at the start of the text, as atoi reads it (no digits give
// 0), held within the range of an int.
static int32_t decimal_prefix(const char* text) {
    long long n = strtoll(text, nullptr, 10);
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return (int32_t)n;
}

// The unit detail levels: 0 instances bound in place, 1 shared bodies, 2 copies.
static const int32_t largest_unit_detail = 2;

// Applies one option; the message to print when it is invalid, else null.
// `takes_value` is set when the next argument belongs to the option.
static const char* apply_option(const char* a, bool* takes_value) {
    *takes_value = false;
    switch (a[1]) {
    case '8':
        if (a[2] != '7') return "Invalid option.";
        vhdl93 = 0;
        return nullptr;
    case 'D':
        unit_detail_auto = 0;
        unit_detail = decimal_prefix(a + 2);
        if (unit_detail < 0 || unit_detail > largest_unit_detail || a[2 + strspn(a + 2, "0123456789")] != 0) {
            option_message = format_message("Error C0189 : Invalid option %s: the unit detail is 0, 1 or 2.", a);
            return option_message.c_str();
        }
        return choose(&detail_choice, a, unit_detail);
    case 'L':
        // The path follows the letter directly; "-L path" would take the
        // path for the output.
        if (a[2] == 0) return refusal(a, "the path follows -L directly");
        search_path_option = a + 2;
        return nullptr;
    default:
        break;
    }
    size_t length = 0;
    while (a[1 + length] && !isspace((unsigned char)a[1 + length])) ++length;
    std::string word(a + 1, length);
    for (const option_word_t& o : option_words) {
        if (word == o.word) {
            *takes_value = strcmp(o.word, "sdf") == 0;
            return o.apply(a);
        }
    }
    return "Error C0189 : Invalid option.";
}

static int fail_options() {
    options_failed = true;
    return 0;
}

// Whether the output may take the place of what its name holds now: nothing,
// an empty file, or an elaborated design file of an earlier run. The object
// file being read, a source, an index or any other file is never replaced.
static bool output_replaceable(const std::string& output) {
    if (!object_file_path.empty() && same_file(output.c_str(), object_file_path.c_str())) return false;
    // Whether a missing file can be created, or something that is not a
    // file replaced, is open_output_file's to say.
    if (!is_regular_file(output.c_str())) return true;
    FILE* f = fopen(output.c_str(), "rb");
    if (!f) return true;
    int c = fgetc(f);
    fclose(f);
    return c == EOF || is_design_file(output.c_str());
}

// What --help prints after the usage line: every option, and which of them
// may be given more than once (the last one given counts).
static const char* const help_lines[] = {
    "options (before the output):",
    "  -87              VHDL'87 mode",
    "  -D<n>            unit detail: 0 instances bound in place, 1 shared bodies, 2 copies",
    "  -L<path>         library search path, folders separated by ';'; of several -L the last one counts",
    "  -sdf [path=]<file>  back-annotates the SDF file (one) onto the VITAL generics below the instance path",
    "  -min, -avg, -max which value of an SDF triple is used (-avg by default); of several the last one counts",
    "  -fs              flattens subprograms",
    "  -fn, -fb         flattens instances (one of the two)",
    "  -sim             -fs and -fn together",
    "  -rr              does not follow the resolution functions of subtypes",
    "  -ul              unrolls loops with static bounds",
    "  -si              inlines subprograms (with -sr)",
    "  -sr              walks the design once more after the static reductions",
    "  -oa              outlines processes",
    "  -nrs             keeps static code as written",
    "  -ss, -nss        specialises subprograms, or not; of the two the later one counts",
    "  -O0              keeps the calls of VITAL level-1 cells",
};

int elab_options(int count, char** args) {
    options_failed = true;  // until the output is created
    if (count >= 1 && strcmp(args[0], "--help") == 0) {
        print_line(elab_usage_line);
        for (const char* line : help_lines) print_line(line);
        options_failed = false;  // asked for, and given
        return 0;
    }
    if (count < 3) {
        print_line(elab_usage_line);
        return 0;
    }
    print_banner();

    // Options. An invalid one ends the run before any file is touched:
    // which argument was meant as the output is not known then.
    delay_select = 2;
    bool sdf_value_next = false;
    int i = 0;
    for (; i < count; ++i) {
        const char* a = args[i];
        if (sdf_value_next) {
            set_sdf_argument(a);
            sdf_value_next = false;
            continue;
        }
        if (a[0] != '-') break;
        if (const char* message = apply_option(a, &sdf_value_next)) {
            print_line(message);
            return fail_options();
        }
    }

    // Positional arguments: output, object file, entity [, architecture].
    int remaining = count - i;
    if (remaining < 3 || remaining > 4) {
        print_line(elab_usage_line);
        return fail_options();
    }
    output_name = args[i];
    object_file_argument = args[i + 1];
    top_entity_name = args[i + 2];
    has_architecture_name = remaining == 4;
    top_architecture_name = has_architecture_name ? args[i + 3] : "";

    // The top object file, with the default extension when it has none.
    std::vector<char> working(object_file_argument.size() + 8);
    strcpy(working.data(), object_file_argument.c_str());
    default_ext(working.data(), "an");
    object_file_name = working.data();
    if (char* found = find_lib_file(object_file_name.c_str())) {
        object_file_path = found;
        free(found);
    }
    int32_t errors_before = error_count;
    object_file_stream = open_object_file(object_file_name.c_str(), &source_file_name);
    if (!object_file_stream) {
        // A header that was read and refused has been reported, naming the
        // file; "Can not open" would then be untrue.
        if (error_count == errors_before)
            print_line(format_message("Error C0142 : Can not open file %s.", object_file_name.c_str()));
        return fail_options();
    }

    // The output, created only once the object file is open; it replaces an
    // existing file only when the run succeeds and only an earlier output.
    if (!output_replaceable(output_name) || !open_output_file(&design_output, output_name.c_str())) {
        print_line(format_message("Error C0145 : Can not create output file %s.", output_name.c_str()));
        return fail_options();
    }
    object_file_being_written = output_name;
    options_failed = false;
    return 1;
}

void elab_init() {
    init_memory();
    init_predefined_names();
    init_scopes();
    build_standard();
    init_vital_names();
}

void elab_run() {
    push_scope(ident_scope(standard_package), standard_package);
    fflush(stdout);
    bool elaborated =
        elaborate_design(top_entity_name.c_str(), has_architecture_name ? top_architecture_name.c_str() : nullptr);
    if (!elaborated) {
        ++error_count;
        print_line("There were errors, elaboration failed.");
        return;
    }
    if (error_count == 0) {
        write_output();
        if (error_count == 0 && !commit_output_file(&design_output))
            print_error(format_message("C0145 : Can not create output file %s", output_name.c_str()));
    }
    if (error_count > 0)
        print_line(format_message("%d error(s)", error_count));
    else
        print_line("done");
}

int elab_exit_code() { return options_failed || error_count > 0 ? 1 : 0; }

void elab_cleanup() {
    if (object_file_stream) {
        fclose(object_file_stream);
        object_file_stream = nullptr;
    }
    // The output is renamed into place only on success; after a failure
    // this removes the unfinished one, and a file of that name that the run
    // did not write stays as it was.
    discard_output_file(&design_output);
    output_name.clear();
    top_entity_name.clear();
    top_architecture_name.clear();
}
