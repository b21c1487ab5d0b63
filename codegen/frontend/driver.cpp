#include "driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "binary_records.h"
#include "design_reader.h"
#include "elaborator.h"
#include "ident_table.h"
#include "hierarchy.h"
#include "image_format.h"
#include "image_writer.h"
#include "lib_search.h"
#include "messages.h"
#include "payload_access.h"
#include "pipeline.h"
#include "predefined.h"
#include "runtime_decls.h"
#include "scopes.h"
#include "simtypes.h"
#include "statement_records.h"

cg_state_t cg;
design_lowering_t design_lowering = nullptr;
stmt_t* current_statement = nullptr;
std::string design_file_being_read;

namespace {

bool options_failed = false;

// Words of the code generator's symbol payloads by kind: the lowering and
// the assembler keep image locations and IR handles after the words the
// design file fills.
const struct {
    int kind, words;
} cg_payload_sizes[] = {
    {2, 2},   {3, 10},  {4, 4},   {5, 6},   {6, 6},   {7, 3},   {8, 4},   {9, 2},   {10, 5},
    {11, 8},  {13, 5},  {14, 8},  {15, 5},  {16, 10}, {17, 17}, {18, 5},  {19, 3},  {20, 4},
    {21, 3},  {22, 3},  {23, 4},  {24, 4},  {25, 8},  {26, 8},  {27, 10}, {28, 5},  {29, 14},
    {30, 4},  {31, 9},  {32, 4},  {33, 3},  {34, 8},  {35, 2},  {36, 2},  {37, 5},  {38, 8},
    {39, 10}, {40, 5},  {41, 14}, {42, 14}, {43, 4},  {44, 6},  {53, 2},  {54, 2},  {56, 5},
};

// The shared readers fill the words of the compiler library's layout, so a
// kind keeps at least that many words.
void fill_payload_sizes() {
    init_memory();
    for (const auto& s : cg_payload_sizes)
        if (payload_words[s.kind] < s.words) payload_words[s.kind] = s.words;
}

// "file(line): Error text" while a statement is being lowered whose file is
// known; a constraint message names the position without that check.
void print_cg_message(const char* what, const char* msg) {
    if (!design_file_being_read.empty()) {
        print_line((design_file_being_read + " : " + what + " " + msg).c_str());
        return;
    }
    const stmt_t* s = current_statement;
    bool positioned = s && (strcmp(what, "Constraint") == 0 || (s->file != 0 && s->file != ID_ANONYMOUS));
    // The message may lie in the shared format buffer: it is copied first.
    std::string line = std::string(what) + " " + msg;
    if (positioned) line = std::string(ident_name(s->file)) + "(" + std::to_string(s->line) + "): " + line;
    print_line(line.c_str());
}

void print_usage() { print_line(cg_usage_line); }

}  // namespace

void damaged_design_file() {
    design_file_being_read = cg.input_name;
    object_file_being_read = cg.input_name;
    invalid_object_file();
}

void report_file_write_error(const char* path, int cause) {
    report_error(format_message("C0144 : Error writing file %s: %s", path, strerror(cause)));
}

namespace {

void print_banner() {
    print_line(format_message("VHDL ZQ %s Code Generator Version %s", get_target_name(), "4.0"));
    print_line("Build Jul 27 2001.");
}

std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The listing: the output name without its extension, then ".vo".
std::string listing_path_of(const std::string& output) {
    std::string path = output;
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    return path + ".vo";
}

std::string make_scratch(const char* prefix) {
    char path[1024];
    FILE* f = create_scratch_file(cg.scratch_dir.c_str(), prefix, path, sizeof path);
    if (!f) return std::string();
    fclose(f);
    return path;
}

// Whether the image may take the place of what the output name holds now:
// nothing, an empty file, or a design image of an earlier run. The input, a
// source, an object file, a library index or any other file is never
// replaced.
bool output_replaceable(const std::string& output) {
    if (same_file(output.c_str(), cg.input_name.c_str())) return false;
    // Whether a missing file can be created, or something that is not a
    // file replaced, is open_output_file's to say.
    if (!is_regular_file(output.c_str())) return true;
    FILE* f = fopen(output.c_str(), "rb");
    if (!f) return true;
    unsigned char head[sizeof image_format::kSignature];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    return n == 0 || (n == sizeof head && memcmp(head, image_format::kSignature, sizeof head) == 0);
}

// Whether the listing may take the place of what its name holds now:
// nothing, an empty file, or a listing of an earlier run (it begins with
// the directive that names the first source file). Notes, sources or any
// other file of that name are never written over.
bool listing_replaceable(const std::string& listing) {
    if (same_file(listing.c_str(), cg.input_name.c_str())) return false;
    struct stat info;
    if (stat(listing.c_str(), &info) != 0) return errno == ENOENT;
    if (!is_regular_file(listing.c_str())) return false;
    FILE* f = fopen(listing.c_str(), "rb");
    if (!f) return false;
    static const char head[] = "\t.file\t\"";
    char got[sizeof head - 1];
    size_t n = fread(got, 1, sizeof got, f);
    fclose(f);
    return n == 0 || (n == sizeof got && memcmp(got, head, sizeof got) == 0);
}

void cg_defaults() {
    cg.code_records_path = make_scratch("code");
    cg.code_records = cg.code_records_path.empty() ? nullptr : fopen(cg.code_records_path.c_str(), "wb");
    if (!cg.code_records) report_error("C0136 : Cannot create temporary file.");
    cg.block_counter = 1;
}

// The subprograms get numbers: a body keeps a negative key (a predefined
// operation), every other one takes the next label.
void number_subprograms() {
    for (code_unit_t* u = cg.code_units; u; u = u->next) {
        symbol_t* s = u->unit;
        if (s->kind != SK_SUBPROGRAM || !s->payload) continue;
        set_subprogram_label(s, subprogram_signature_key(s) < 0 ? subprogram_signature_key(s) : ++cg.label_counter);
    }
}

// The initialisation procedures run first, entity before architecture,
// then the processes the lowering made, then the design's own processes.
void add_lowered_processes(const lowered_design_t& lowered) {
    for (auto p = lowered.context_processes.rbegin(); p != lowered.context_processes.rend(); ++p)
        add_context_process(*p, nullptr);
    for (auto p = lowered.init_processes.rbegin(); p != lowered.init_processes.rend(); ++p)
        add_context_process(*p, nullptr);
}

void generate_image(symbol_t* entity, symbol_t* architecture, const lowered_design_t& lowered) {
    print_line("Generating code");
    reset_fixups();
    cg.code_path = make_scratch("image");
    if (cg.line_table) cg.debug_path = make_scratch("lines");
    if (cg.code_path.empty() || (cg.line_table && cg.debug_path.empty())) {
        report_error("C0136 : Cannot create temporary file.");
        return;
    }
    begin_assembly();
    run_pipeline(cg.listing.temp_path);
    end_assembly();
    if (error_count != 0) return;
    add_hierarchy_root(ident_scope(entity));
    add_hierarchy_root(ident_scope(architecture));
    note_shared_process_code(lowered.shared_code);
    collect_init_lists(ident_scope(entity));
    collect_init_lists(ident_scope(architecture));
    add_lowered_processes(lowered);
    write_image(cg.output.stream, ident_name(entity->name));
    if (error_count != 0) return;
    // The image and its listing are of one run: both take their place, or
    // neither.
    output_file_t* outputs[] = {&cg.output, &cg.listing};
    output_file_t* failed = commit_output_files(outputs, cg.verbose ? 2 : 1);
    if (failed)
        report_file_write_error(failed == &cg.output ? cg.output_path.c_str() : cg.listing_path.c_str(), errno);
}

}  // namespace

void reset_cg_state() {
    discard_output_file(&cg.output);
    discard_output_file(&cg.listing);
    cg = cg_state_t();
    vhdl93 = 1;
    search_path_option = nullptr;
    search_path_from_registry = false;
    install_directory = nullptr;
    current_statement = nullptr;
    options_failed = false;
}

void install_cg_variant() {
    tool_profile_t profile = elab_profile();
    profile.message_printer = print_cg_message;
    profile.fatal_reports_abort = false;
    use_tool_profile(profile);
}

const char* get_target_name() { return "x86"; }

void strip_dir(std::string& text) {
    size_t slash = text.find_last_of("/\\");
    if (slash != std::string::npos) text.erase(0, slash + 1);
}

code_unit_t* find_code_unit(symbol_t* unit) {
    for (code_unit_t* u = cg.code_units; u; u = u->next)
        if (u->unit == unit) return u;
    return nullptr;
}

int cg_options(int count, char** args) {
    options_failed = true;  // until both files are open
    if (count < 2) {
        print_usage();
        return 0;
    }
    print_banner();
    vhdl93 = 1;
    cg.readable_names = false;
    int i = 0;
    std::string letters_given;  // each option letter once: a repetition means nothing more
    for (; i < count && args[i][0] == '-'; ++i) {
        const char* a = args[i];
        if (a[1] && letters_given.find(a[1]) != std::string::npos) {
            print_line(format_message("Invalid option %s: -%c was given before.", a, a[1]));
            print_usage();
            return 0;
        }
        if (a[1]) letters_given += a[1];
        switch (a[1]) {
        case '8':
            if (a[2] != '7') {
                print_line("Invalid option.");
                return 0;
            }
            vhdl93 = 0;
            break;
        case 'L': {
            // The path follows the letter directly; "-L path" would take
            // the path for the input.
            if (a[2] == 0) {
                print_line("Invalid option -L: the path follows -L directly.");
                print_usage();
                return 0;
            }
            const char* end = a + 2;
            while (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') ++end;
            cg.library_path.assign(a + 2, end);
            cg.has_library_path = true;
            break;
        }
        case 'd':
            cg.verbose = true;
            cg.readable_names = true;
            break;
        case 'n':
            cg.readable_names = true;
            break;
        case 'g':
            cg.line_table = true;
            break;
        default:
            print_line("Invalid option.");
            return 0;
        }
    }
    // An input and an output, nothing after them: an argument past them
    // would be silently left out.
    if (i == count || count - i > 2) {
        print_usage();
        return 0;
    }
    // The input, searched along -L, else VHDLPATH.
    cg.input_name = args[i];
    {
        size_t dot = cg.input_name.find_last_of('.');
        size_t slash = cg.input_name.find_last_of("/\\");
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) cg.input_name += ".zq";
    }
    search_path_from_registry = false;
    install_directory = nullptr;
    const char* vhdlpath = getenv("VHDLPATH");
    search_path_option = cg.has_library_path ? cg.library_path.c_str() : vhdlpath;
    char* found = find_lib_file(cg.input_name.c_str());
    cg.input = found ? fopen(found, "rb") : nullptr;
    if (!cg.input) {
        print_line(format_message("C0142 : Cannot open source file %s.", cg.input_name.c_str()));
        return 0;
    }
    cg.input_name = found;
    if (i + 1 >= count) {
        print_usage();
        return 0;
    }
    cg.output_path = args[i + 1];
    cg.listing_path = listing_path_of(cg.output_path);
    cg.scratch_dir = directory_of(cg.output_path);
    if (cg.verbose && !listing_replaceable(cg.listing_path)) {
        print_line(format_message("C0145 : Cannot create output file %s.", cg.listing_path.c_str()));
        return 0;
    }
    if (!output_replaceable(cg.output_path) || !open_output_file(&cg.output, cg.output_path.c_str())) {
        print_line(format_message("C0145 : Cannot create output file %s.", cg.output_path.c_str()));
        return 0;
    }
    // The listing pass writes the listing's temporary file by its path.
    if (cg.verbose) {
        if (!open_output_file(&cg.listing, cg.listing_path.c_str())) {
            print_line(format_message("C0145 : Cannot create output file %s.", cg.listing_path.c_str()));
            discard_output_file(&cg.output);
            return 0;
        }
        release_output_stream(&cg.listing);
    }
    options_failed = false;
    return 1;
}

void cg_init() {
    fill_payload_sizes();
    init_predefined_names();
    init_scopes();
    declare_runtime();
    build_standard();
    std_logic_library_id = intern_name_id("stdlogic");
    cg_defaults();
    reset_image_lists();
    add_std_logic_names();
}

void cg_run() {
    fflush(stdout);
    push_scope(ident_scope(standard_package), standard_package);
    current_library = 0;

    design_roots_t roots = read_design(cg.input, cg.input_name.c_str());
    number_subprograms();
    fclose(cg.input);
    cg.input = nullptr;


    lowered_design_t lowered;
    try {
        if (error_count == 0 && design_lowering)
            lowered = design_lowering(roots.package, roots.entity, roots.architecture);
    } catch (const fatal_exit&) {
        // A damaged design file found while lowering: reported and counted.
        current_statement = nullptr;
        design_file_being_read.clear();
    }
    if (error_count == 0) generate_image(roots.entity, roots.architecture, lowered);

    pop_scope();
    print_line(error_count != 0 ? " " : "done");
    if (error_count != 0) print_line(format_message("%d error(s)", error_count));
}

void cg_cleanup() {
    if (cg.code_records) fclose(cg.code_records);
    cg.code_records = nullptr;
    for (std::string* path : {&cg.code_records_path, &cg.code_path, &cg.debug_path}) {
        if (!path->empty()) remove_scratch_file(path->c_str());
        path->clear();
    }
    if (cg.input) fclose(cg.input);
    cg.input = nullptr;
    // A failed run leaves whatever the output names held before: the image
    // and the listing were written to temporary files, which go.
    discard_output_file(&cg.output);
    discard_output_file(&cg.listing);
}

int cg_exit_code() { return options_failed || error_count != 0 ? 1 : 0; }
