// The environment, the module registry and module command lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include "factory.h"
#include "ir_fatal_catcher.h"
#include "suif_env.h"

namespace {

// A module that counts its runs.
class CountingModule : public Module {
public:
  CountingModule(SuifEnv* env, const char* name) : Module(env, name) {}
  void execute() override { ++runs; }
  // The tests read this to tell whether execute() was reached, and on which of several modules.
  int runs = 0;
};

TEST(Registry, InitSyntaxTwiceRegistersOnce) {
  SuifEnv env;
  init_syntax(&env);
  SyntaxObjectFactory* factory = env.get_node_factory();
  ASSERT_NE(factory, nullptr);
  init_syntax(&env);
  // The same pointer as before shows that the second call neither replaced the factory nor added
  // another.
  EXPECT_EQ(env.get_node_factory(), factory);
  EXPECT_TRUE(env.get_module_subsystem()->is_available("syntax"));
  EXPECT_EQ(env.get_object_factory(IdString("syntax")), factory);
  // This line compares the names by value, the next by address: the factory hands out the very
  // IdString that syntax_factory_name() returns.
  EXPECT_EQ(*factory->get_name(), IdString("syntax"));
  EXPECT_EQ(factory->get_name(), syntax_factory_name());
  EXPECT_EQ(env.get_object_factory(IdString("TypeBuilder")), nullptr);
}

// The registry keeps the first module under a name and does not replace it. The second object
// still exists after it is turned away, since its run count is read at the end.
TEST(Registry, TheFirstOfTwoModulesWithOneNameWins) {
  SuifEnv env;
  auto* first = new CountingModule(&env, "twin");
  auto* second = new CountingModule(&env, "twin");
  env.get_module_subsystem()->register_module(first);
  env.get_module_subsystem()->register_module(second);
  EXPECT_EQ(env.get_module_subsystem()->retrieve_module("twin"), first);
  // The line repeats the module's name because the base grammar takes the first word as the name.
  // Which module runs is decided by the IdString given to execute().
  TokenStream line("twin");
  EXPECT_TRUE(env.get_module_subsystem()->execute(IdString("twin"), &line));
  EXPECT_EQ(first->runs, 1);
  EXPECT_EQ(second->runs, 0);
}

// An unknown name gives false or null and does not end the program, unlike the missing node
// factory below.
TEST(Registry, AnUnknownModuleIsReportedToTheCaller) {
  SuifEnv env;
  TokenStream line("nothing");
  EXPECT_FALSE(env.get_module_subsystem()->execute(IdString("nothing"), &line));
  EXPECT_EQ(env.get_module_subsystem()->retrieve_module("nothing"), nullptr);
  EXPECT_FALSE(env.get_module_subsystem()->is_available("nothing"));
}

TEST(Registry, CurrentEnvironment) {
  // The earlier environment is put back at the end, because env is a local and the global pointer
  // would otherwise outlive it.
  SuifEnv* before = get_suif_env();
  SuifEnv env;
  set_suif_env(&env);
  EXPECT_EQ(get_suif_env(), &env);
  set_suif_env(before);
}

TEST(Factory, MissingNodeFactoryIsFatal) {
  SuifEnv env;
  EXPECT_EQ(fatal_message([&] { create_mark_statement(&env); }), "Syntax Object Factory not registered\n");
  // Runs the real exit in a child process, whereas the check above catches the message within this
  // one. EXPECT_EXIT matches the child's stderr alone, so dup2 sends stdout there as well, and the
  // anchored pattern then rules out other output on either stream. The text ends in two newlines
  // here and in one above.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        create_statement_list(&env);
      },
      testing::ExitedWithCode(1), "^Syntax Object Factory not registered\n\n$");
}

// Stand-ins with the command-line grammars of three back-end passes.
class GenLike : public CountingModule {
public:
  explicit GenLike(SuifEnv* env) : CountingModule(env, "gen") {}
  void initialize() override {
    // Calls the base version before extending command_line_, so the options added here follow what
    // the base grammar sets up.
    Module::initialize();
    auto* flags = new OptionSelection();
    auto* debug = new OptionList();
    debug->add(new OptionLiteral("-debug"));
    // The option is kept in a member as it is added, so the test can read its values() after
    // parsing.
    debug->add(debug_level = new OptionInt("level"));
    flags->add(debug);
    auto* target = new OptionList();
    target->add(new OptionLiteral("-target_lib"));
    target->add(target_lib = new OptionString("target library"));
    flags->add(target);
    // A loop around a selection accepts the flags in any order and any number of times. The file
    // names form a second loop after it, so flags have to come before the first file name.
    command_line_->add(new OptionLoop(flags));
    command_line_->add(new OptionLoop(file_names = new OptionString("file name")));
  }
  OptionInt* debug_level = nullptr;
  OptionString* target_lib = nullptr;
  OptionString* file_names = nullptr;
};

class LsraLike : public CountingModule {
public:
  explicit LsraLike(SuifEnv* env) : CountingModule(env, "lsra") {}
  void initialize() override {
    Module::initialize();
    auto* flags = new OptionSelection();
    auto* debug = new OptionList();
    debug->add(new OptionLiteral("-debug"));
    // This form writes the parsed number straight into the member, where GenLike keeps the option
    // object and asks it for its values.
    debug->add(new OptionInt("level", &debug_level));
    flags->add(debug);
    flags->add(new OptionLiteral("-reserve_t0", &reserve_t0));
    flags->add(new OptionLiteral("-note_spills", &note_spills));
    auto* debug_proc = new OptionList();
    debug_proc->add(new OptionLiteral("-debug_proc"));
    // The flag may be repeated, and the option gathers the names in order: "-debug_proc p
    // -debug_proc q" gives p and q.
    debug_proc->add(procedures = new OptionString("procedure name"));
    flags->add(debug_proc);
    command_line_->add(new OptionLoop(flags));
    command_line_->add(new OptionLoop(file_names = new OptionString("file name")));
  }
  // This value and the false flags below it are what remains when a line does not mention the
  // option.
  int debug_level = 0;
  bool reserve_t0 = false, note_spills = false;
  OptionString* procedures = nullptr;
  OptionString* file_names = nullptr;
};

class Il2cfgLike : public CountingModule {
public:
  explicit Il2cfgLike(SuifEnv* env) : CountingModule(env, "il2cfg") {}
  void initialize() override {
    Module::initialize();
    auto* flags = new OptionSelection();
    flags->add(new OptionLiteral("-keep_layout", &keep_layout, "maintain the program layout"));
    flags->add(new OptionLiteral("-break_at_call", &break_at_call, "treat call as a block-terminating CTI"));
    flags->add(new OptionLiteral("-break_at_instr", &break_at_instr, "give each instruction a CFG node"));
    command_line_->add(new OptionLoop(flags));
    command_line_->add(new OptionLoop(file_names = new OptionString("file name")));
  }
  bool keep_layout = false, break_at_call = false, break_at_instr = false;
  OptionString* file_names = nullptr;
};

// Words of a text keep the blanks that followed them; words of an argument
// vector are each followed by one blank.
struct CommandCase {
  const char* line;
  bool runs;
  // The exact text expected on stderr, newline included; it is empty for the lines that run.
  const char* stderr_text;
};

TEST(CommandLines, BaseGrammarAndLeftoverWords) {
  // The rows cover a repeated --help, which does not stop the module from running, and a first
  // word that differs from the module's name. Leftover words are reported with their original
  // spacing, hence the two blanks in "bogus  words". In the last row a semicolon ends the command,
  // so the words after it are not counted as leftovers.
  const CommandCase cases[] = {
      {"plain", true, ""},
      {"plain --help --help", true, ""},
      {"other_name_is_taken_as_the_name", true, ""},
      {"plain bogus", false, "Illegal arguments [bogus]\n"},
      {"plain --help bogus  words", false, "Illegal arguments [bogus  words]\n"},
      {"plain ; next command", true, ""},
  };
  SuifEnv env;
  auto* module = new CountingModule(&env, "plain");
  env.get_module_subsystem()->register_module(module);
  for (const auto& c : cases) {
    // One module serves the whole table, so its runs are measured as a difference.
    int before = module->runs;
    // Parsing consumes tokens, so each row gets a new stream.
    TokenStream tokens(c.line);
    testing::internal::CaptureStderr();
    bool ran = env.get_module_subsystem()->execute(IdString("plain"), &tokens);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, c.runs) << c.line;
    EXPECT_EQ(module->runs - before, c.runs ? 1 : 0) << c.line;
    EXPECT_EQ(err, c.stderr_text) << c.line;
  }
}

TEST(CommandLines, ArgumentVectorTokens) {
  SuifEnv env;
  auto* module = new CountingModule(&env, "plain");
  env.get_module_subsystem()->register_module(module);
  const char* words[] = {"plain", "x", "y"};
  // The count includes the module's name. x and y are left over, and each is followed by one
  // blank, which explains the blank before the closing bracket in the expected message.
  TokenStream tokens(3, words);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(module->parse_command_line(&tokens));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Illegal arguments [x y ]\n");
}

TEST(CommandLines, BackEndPassGrammars) {
  SuifEnv env;
  auto* gen = new GenLike(&env);
  auto* lsra = new LsraLike(&env);
  auto* il2cfg = new Il2cfgLike(&env);
  // The explicit list type is needed because the three pointers have different types and a plain
  // braced list would not deduce one.
  for (Module* m : std::initializer_list<Module*>{gen, lsra, il2cfg}) env.get_module_subsystem()->register_module(m);

  TokenStream gen_line("gen -target_lib x86");
  ASSERT_TRUE(gen->parse_command_line(&gen_line));
  EXPECT_EQ(gen->target_lib->values(), std::vector<std::string>{"x86"});
  EXPECT_TRUE(gen->file_names->values().empty());

  // Parses a second line with the same module. The first line set neither a level nor a file name,
  // so those lists hold just what this line gives.
  TokenStream gen_line2("gen -debug 3 -target_lib x86 out.s");
  ASSERT_TRUE(gen->parse_command_line(&gen_line2));
  EXPECT_EQ(gen->debug_level->values(), std::vector<int>{3});
  EXPECT_EQ(gen->file_names->values(), std::vector<std::string>{"out.s"});

  TokenStream lsra_line("lsra -debug 2");
  ASSERT_TRUE(lsra->parse_command_line(&lsra_line));
  EXPECT_EQ(lsra->debug_level, 2);
  EXPECT_FALSE(lsra->reserve_t0);

  TokenStream lsra_line2("lsra -note_spills -debug_proc p -debug_proc q -debug -1 out.s");
  ASSERT_TRUE(lsra->parse_command_line(&lsra_line2));
  // The word -1 is taken as the number that belongs to -debug, not as a flag, and it replaces the
  // 2 left by the previous parse.
  EXPECT_EQ(lsra->debug_level, -1);
  EXPECT_TRUE(lsra->note_spills);
  EXPECT_EQ(lsra->procedures->values(), (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(lsra->file_names->values(), std::vector<std::string>{"out.s"});

  TokenStream il2cfg_line("il2cfg -keep_layout");
  ASSERT_TRUE(il2cfg->parse_command_line(&il2cfg_line));
  EXPECT_TRUE(il2cfg->keep_layout);
  EXPECT_FALSE(il2cfg->break_at_call);
  EXPECT_FALSE(il2cfg->break_at_instr);

  // A literal whose number is missing or malformed fails the whole parse.
  TokenStream bad("lsra -debug x");
  // This failure is fatal, whereas leftover words just make parse_command_line return false.
  EXPECT_EQ(fatal_message([&] { lsra->parse_command_line(&bad); }), "Parsing of command line has failed.\n");
  // Here the line ends straight after the literal, so the string that must follow it is absent.
  TokenStream missing("gen -target_lib");
  EXPECT_EQ(fatal_message([&] { gen->parse_command_line(&missing); }), "Parsing of command line has failed.\n");
}

} // namespace
