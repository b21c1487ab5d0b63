#include "pipeline.h"

#include "machine/opnd.h"

#include <memory>

#include "bvd/liveness.h"
#include "machine/contexts.h"
#include "machine/opnd.h"
#include "machine/types.h"
#include "suifvm/opcodes.h"
#include "do_lower.h"
#include "driver.h"
#include "ir_nodes.h"
#include "m2a/listing_pass.h"
#include "messages.h"
#include "passes.h"
#include "runtime_decls.h"
#include "suif_asmutl/asm_pass.h"
#include "suif_env.h"

// The passes of the back end that arrive with their own libraries: each
// registers its module once. A build without one leaves it null.
void init_s2m(SuifEnv* env) __attribute__((weak));
void init_gen(SuifEnv* env) __attribute__((weak));
void init_il2cfg(SuifEnv* env) __attribute__((weak));
void init_lsra(SuifEnv* env) __attribute__((weak));
void init_cfg2il(SuifEnv* env) __attribute__((weak));
void init_fin(SuifEnv* env) __attribute__((weak));
void init_m2a(SuifEnv* env) __attribute__((weak));
const listing_failure_t& last_listing_failure() __attribute__((weak));

namespace {

SuifEnv* env() { return get_suif_env(); }

Module* module_named(const char* name) { return env()->get_module_subsystem()->retrieve_module(name); }

bool has_procedures() {
    FileSetBlock* file_set = env()->get_file_set_block();
    if (!file_set) return false;
    for (FileBlock* f : file_set->get_file_block_iterator())
        if (DefinitionBlock* d = f->get_definition_block())
            if (d->get_procedure_definition_count() > 0) return true;
    return false;
}

// Every pass of the pipeline must be present when there is code to
// compile; the missing ones are reported.
bool passes_present(const std::vector<pipeline_step_t>& steps) {
    bool code = has_procedures();
    bool present = true;
    for (const pipeline_step_t& s : steps)
        if (!module_named(s.pass) && code) {
            report_error(format_message("C0034 : Internal error: pass %s is not available", s.pass));
            present = false;
        }
    return present;
}

struct token_stream_t {
    std::vector<std::string> words;
    std::vector<const char*> argv;
    std::unique_ptr<TokenStream> stream;
    token_stream_t(const char* pass, const char* options) : words(option_words(pass, options)) {
        for (const std::string& w : words) argv.push_back(w.c_str());
        stream.reset(new TokenStream((int)argv.size(), argv.data()));
    }
};

void parse_module_options(const char* name, const char* options) {
    Module* module = module_named(name);
    if (!module) return;
    token_stream_t tokens(name, options);
    module->parse_command_line(tokens.stream.get());
}

void execute_module(const char* name, const char* options) {
    if (!module_named(name)) return;
    token_stream_t tokens(name, options);
    if (!env()->get_module_subsystem()->execute(IdString(name), tokens.stream.get()))
        report_error(format_message("C0034 : Internal error: pass %s failed", name));
}

void run_normal() {
    if (!passes_present(normal_pipeline())) return;
    // The dispatch pass gives every pass its file-set-block step first.
    std::vector<PipelinablePass*> passes;
    for (const pipeline_step_t& s : normal_pipeline())
        if (auto* pass = dynamic_cast<PipelinablePass*>(module_named(s.pass))) passes.push_back(pass);
    for (const pipeline_step_t& s : normal_pipeline()) {
        if (std::string(s.pass) == "do_lower" || std::string(s.pass) == "flatten_statement_lists") continue;
        parse_module_options(s.pass, s.options);
    }
    PipelinerDispatchPass dispatch(env(), &passes);
    dispatch.initialize();
    token_stream_t tokens(dispatch.get_module_name(), nullptr);
    dispatch.parse_command_line(tokens.stream.get());
    dispatch.execute();
}

void run_verbose(const char* listing_path) {
    if (!passes_present(verbose_pipeline())) return;
    // The listing path is one word, blanks and all.
    std::string listing_word = std::string("\"") + (listing_path ? listing_path : "") + "\"";
    for (const pipeline_step_t& s : verbose_pipeline())
        execute_module(s.pass, std::string(s.pass) == "m2a" ? listing_word.c_str() : s.options);
    // A listing that could not be written (a full disk) is an error of the
    // run like an image that could not be written.
    // It is named as the user named it, not as its temporary file.
    if (last_listing_failure && !last_listing_failure().path.empty())
        report_file_write_error(cg.listing_path.c_str(), last_listing_failure().cause);
}

}  // namespace

const std::vector<pipeline_step_t>& normal_pipeline() {
    static const std::vector<pipeline_step_t> steps = {
        {"do_lower", nullptr}, {"flatten_statement_lists", nullptr}, {"s2m", nullptr}, {"gen", "-target_lib x86"},
        {"il2cfg", nullptr},   {"lsra", nullptr},   {"cfg2il", nullptr}, {"fin", nullptr}, {"asm", nullptr}};
    return steps;
}

const std::vector<pipeline_step_t>& verbose_pipeline() {
    static const std::vector<pipeline_step_t> steps = {
        {"do_lower", nullptr}, {"flatten_statement_lists", nullptr}, {"s2m", nullptr}, {"gen", "-target_lib x86"},
        {"il2cfg", nullptr},   {"lsra", "-debug 1"}, {"cfg2il", nullptr}, {"fin", nullptr}, {"m2a", nullptr},
        {"asm", nullptr}};
    return steps;
}

void register_back_end_passes() {
    SuifEnv* e = env();
    init_lowering_passes(e);
    init_machine(e);
    init_suifvm(e);
    for (void (*init)(SuifEnv*) : {init_s2m, init_gen, init_il2cfg})
        if (init) init(e);
    init_bvd(e);
    for (void (*init)(SuifEnv*) : {init_lsra, init_cfg2il, init_fin, init_m2a})
        if (init) init(e);
    // The x86 target library is what "gen" selects; it makes its register
    // operands when it is registered, which needs the machine types and a
    // unit in focus (the file block the design goes into, which then owns
    // them), so it is registered only for a pipeline that has "gen".
    if (module_named("gen")) {
        attach_generic_types(rt.file_set);
        focus_operand_owner(rt.internals->get_symbol_table());
        asm386::asm_target_lib();
    }
}

void run_pipeline(const char* listing_path) {
    register_back_end_passes();
    if (cg.verbose)
        run_verbose(listing_path);
    else
        run_normal();
}

std::vector<std::string> option_words(const char* pass, const char* options) {
    std::vector<std::string> words{pass};
    if (!options) return words;
    std::string text = options;
    size_t at = 0;
    auto skip_blanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    };
    skip_blanks();
    while (at < text.size()) {
        size_t end;
        if (text[at] == '"') {
            ++at;
            end = text.find('"', at);
            if (end == std::string::npos) end = text.size();
        } else {
            end = text.find_first_of(" \t", at);
            if (end == std::string::npos) end = text.size();
        }
        words.push_back(text.substr(at, end - at));
        at = end < text.size() ? end + 1 : end;
        skip_blanks();
    }
    return words;
}
