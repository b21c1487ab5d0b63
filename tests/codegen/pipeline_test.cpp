// The pass pipeline: option words, and a pipeline whose passes are not all
// registered.
#include <gtest/gtest.h>

#include "cg_session.h"
#include "factory.h"
#include "messages.h"
#include "pipeline.h"
#include "runtime_decls.h"

namespace {

// Every expected list starts with the program name, so a null option string and an empty one both
// give just that word. Quotes group blanks into one word and are dropped, and a quote left open
// runs to the end of the string.
TEST(Pipeline, OptionWords) {
    struct Case {
        const char* options;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {nullptr, {"gen"}},
        {"-target_lib x86", {"gen", "-target_lib", "x86"}},
        {"  \t-debug   1 ", {"gen", "-debug", "1"}},
        {"\"a b\" c", {"gen", "a b", "c"}},
        {"\"open", {"gen", "open"}},
        {"", {"gen"}},
    };
    // A null options pointer must not be streamed as a C string, so the failure text shows "none"
    // for it.
    for (const Case& c : cases) EXPECT_EQ(option_words("gen", c.options), c.words) << (c.options ? c.options : "none");
}

TEST(Pipeline, PassesInTheirOrder) {
    std::vector<std::string> normal, verbose;
    for (const auto& s : normal_pipeline()) normal.push_back(s.pass);
    for (const auto& s : verbose_pipeline()) verbose.push_back(s.pass);
    EXPECT_EQ(normal, (std::vector<std::string>{"do_lower", "flatten_statement_lists", "s2m", "gen", "il2cfg", "lsra",
                                                "cfg2il", "fin", "asm"}));
    // The verbose list differs from the normal one only by m2a, which stands between fin and asm.
    EXPECT_EQ(verbose, (std::vector<std::string>{"do_lower", "flatten_statement_lists", "s2m", "gen", "il2cfg", "lsra",
                                                 "cfg2il", "fin", "m2a", "asm"}));
    // The indexes follow the lists above: 5 is lsra and 3 is gen, so inserting a pass earlier
    // shifts both.
    EXPECT_STREQ(verbose_pipeline()[5].options, "-debug 1");
    EXPECT_STREQ(normal_pipeline()[3].options, "-target_lib x86");
}

// With code to compile, a pass of the pipeline that this build lacks is an
// error naming it; nothing runs and nothing crashes.
TEST(Pipeline, MissingPassIsAnError) {
    cg_session();
    register_back_end_passes();
    std::vector<std::string> missing;
    // Registration must come before this query, or passes that the build does have would be
    // counted as missing.
    for (const auto& s : normal_pipeline())
        if (!get_suif_env()->get_module_subsystem()->retrieve_module(s.pass)) missing.push_back(s.pass);
    if (missing.empty()) GTEST_SKIP() << "every pass is registered in this build";

    SuifEnv* env = rt.env;
    auto* type = create_c_procedure_type(env, rt.void_type, false, false, 32, emptyIdString);
    rt.file_set->get_external_symbol_table()->append_symbol_table_object(type);
    auto* symbol = create_procedure_symbol(env, type, IdString("_0x00000001P_"), false, nullptr);
    rt.internals->get_symbol_table()->add_symbol(symbol);
    // The body is an empty statement list, which is enough to give the pipeline a procedure to
    // compile. Its own symbol table is created with the internals' table as argument.
    auto* definition = create_procedure_definition(env, symbol, create_statement_list(env),
                                                   create_basic_symbol_table(env, rt.internals->get_symbol_table()),
                                                   create_definition_block(env));
    symbol->set_definition(definition);
    rt.internals->get_definition_block()->append_procedure_definition(definition);

    // The counter is shared by the whole process, so the test compares against a snapshot and puts
    // it back at the end. Otherwise the errors provoked here would still be counted in later
    // tests.
    int32_t errors = error_count;
    testing::internal::CaptureStdout();
    run_pipeline("listing.vo");
    std::string out = testing::internal::GetCapturedStdout();
    // One error is expected for each missing pass, so the check may not stop at the first one.
    EXPECT_EQ(error_count, errors + (int32_t)missing.size());
    for (const std::string& pass : missing)
        EXPECT_NE(out.find("Error C0034 : Internal error: pass " + pass + " is not available"), std::string::npos) << out;
    EXPECT_NE(definition->get_body(), nullptr);  // untouched
    error_count = errors;
}

}  // namespace
