// Blocks, instances and the names of places: the path and instance names
// that messages and the attributes PATH_NAME and INSTANCE_NAME carry, and
// the in-place lowering of blocks with their path entries, guard and
// path-attribute mark.
#include <algorithm>

#include "blocks.h"
#include "design_lowering.h"
#include "drivers.h"
#include "expression_lowering.h"
#include "implicit_signals.h"
#include "lower_world.h"
#include "call_resolution.h"
#include "objects.h"
#include "operand_encoding.h"
#include "path_names.h"
#include "types.h"

namespace {

// An instance of a component bound to the entity and (unless null) the
// architecture; the entity's default architecture is `fallback`.
symbol_t* bound_instance(const char* label, symbol_t* entity, symbol_t* architecture) {
  symbol_t* instance = named(new_symbol(SK_INSTANCE), label);
  symbol_t* config_spec = new_symbol(SK_CONFIG_SPEC);
  auto* binding = new word_t[5]{};
  binding[1] = reinterpret_cast<word_t>(entity);
  binding[2] = reinterpret_cast<word_t>(architecture);
  set_word(config_spec, 3, binding);
  set_word(instance, 3, config_spec);
  return instance;
}

struct PathWorld : LowerWorld {
  symbol_t* top = named(new_symbol(SK_ENTITY), "Top");
  symbol_t* rtl = named(new_symbol(SK_ARCHITECTURE), "RTL");
  symbol_t* e = named(new_symbol(SK_ENTITY), "e");
  symbol_t* a = named(new_symbol(SK_ARCHITECTURE), "a");
  symbol_t* u1_block = named(new_symbol(SK_BLOCK), "u1");
  symbol_t* u1 = bound_instance("u1", e, a);
  symbol_t* p = named(new_symbol(SK_PROCESS), "p");
  symbol_t* anonymous = new_symbol(SK_PROCESS);
  symbol_t* s = object(SK_SIGNAL, "S", bit_type);

  explicit PathWorld(LowerContext::ExpressionsMaker expressions = ScalarExpressions::make)
      : LowerWorld(false, expressions) {
    set_word(e, 6, a);
  }
};

TEST(PathNames, BuildPathTable) {
  PathWorld w;
  symbol_t* b = named(new_symbol(SK_BLOCK), "b");
  symbol_t* default_bound = bound_instance("u2", w.e, nullptr);
  symbol_t* u2_block = named(new_symbol(SK_BLOCK), "u2");
  struct Case {
    const char* what;
    std::vector<symbol_t*> path;
    symbol_t* final_symbol;
    PathForm form;
    bool shared;
    const char* expected;
  } cases[] = {
      {"top level, instance form", {w.rtl, w.top}, nullptr, kInstanceNameForm, false, ":top(rtl):"},
      {"top level, path form", {w.rtl, w.top}, nullptr, kPathNameForm, false, ":top:"},
      {"instance form of a signal in u1", {w.rtl, w.top, w.u1_block, w.u1}, w.s, kInstanceNameForm, false,
       ":top(rtl):u1@e(a):s"},
      {"path form of a signal in u1", {w.rtl, w.top, w.u1_block, w.u1}, w.s, kPathNameForm, false, ":top:u1:s"},
      {"binding without architecture takes the default", {w.rtl, w.top, u2_block, default_bound}, nullptr,
       kInstanceNameForm, false, ":top(rtl):u2@e(a):"},
      {"a block statement has no instance", {w.rtl, w.top, b, nullptr, w.p}, w.s, kInstanceNameForm, false,
       ":top(rtl):b:p:s"},
      {"a process is its own last element", {w.rtl, w.top, w.p}, w.p, kPathNameForm, false, ":top:p:"},
      {"an anonymous process gives its separator alone", {w.rtl, w.top, w.anonymous}, w.s, kPathNameForm, false,
       ":top::s"},
      {"an unlabelled loop gives nothing", {w.rtl, w.top, w.p, nullptr}, w.s, kPathNameForm, false, ":top:p:s"},
      {"an entity alone", {w.top}, w.s, kPathNameForm, false, ":top:s"},
      // A shared body's path starts at its architecture: the instance's
      // context holds what comes before it.
      {"shared body, instance form", {w.a, w.e, w.p}, w.s, kInstanceNameForm, true, "e(a):p:s"},
      {"shared body, path form", {w.a, w.e, w.p}, w.s, kPathNameForm, true, ":p:s"},
  };
  for (const Case& c : cases) {
    std::vector<symbol_t*> path = c.path;
    EXPECT_EQ(build_path(path, path.size(), c.final_symbol, c.form, c.shared), c.expected) << c.what;
  }
}

TEST(PathNames, MessagesNameTheInnermostDesignEntity) {
  PathWorld w;
  for (symbol_t* s : {w.rtl, w.top, w.p}) w.cx.push_path(s);
  EXPECT_EQ(message_instance_name(w.cx), ":top(rtl):") << "the process does not appear";
  w.cx.pop_path();
  for (symbol_t* s : {w.u1_block, w.u1, w.p, static_cast<symbol_t*>(nullptr)}) w.cx.push_path(s);
  EXPECT_EQ(message_instance_name(w.cx), ":top(rtl):u1@e(a):");

  // Inside a subprogram: its unit and its name, as written.
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "Func");
  f->unit = name_id("Pkg");
  w.cx.push_path(f);
  w.cx.in_subprogram = true;
  EXPECT_EQ(message_instance_name(w.cx), ":Pkg:Func:");
}

// Every message and check of a place hands the kernel the same constant
// for its name; another place, or a subprogram, has its own.
TEST(PathNames, OnePlaceNameConstantPerText) {
  PathWorld w;
  auto constant = [&w] {
    auto* address = ir_cast<SymbolAddressExpression>(message_instance_name_literal(w.cx));
    return address ? address->get_symbol() : nullptr;
  };
  for (symbol_t* s : {w.rtl, w.top, w.p}) w.cx.push_path(s);
  Symbol* top_name = constant();
  ASSERT_NE(top_name, nullptr);
  EXPECT_EQ(constant(), top_name);
  w.cx.pop_path();
  for (symbol_t* s : {w.u1_block, w.u1, w.p}) w.cx.push_path(s);
  Symbol* u1_name = constant();
  EXPECT_NE(u1_name, top_name);
  EXPECT_EQ(constant(), u1_name);
  symbol_t* f = named(new_symbol(SK_SUBPROGRAM), "Func");
  f->unit = name_id("Pkg");
  w.cx.push_path(f);
  w.cx.in_subprogram = true;
  Symbol* subprogram_name = constant();
  EXPECT_NE(subprogram_name, u1_name);
  EXPECT_EQ(constant(), subprogram_name);
}

TEST(PathNames, AttributesOfObjectsNameThePlaceOfTheirDeclaration) {
  PathWorld w;
  for (symbol_t* s : {w.rtl, w.top, w.u1_block, w.u1}) w.cx.push_path(s);
  w.cx.note_declared_path(w.s);
  w.cx.push_path(w.p);
  EXPECT_FALSE(w.cx.path_attribute_used);
  EXPECT_EQ(path_attribute_text(w.cx, w.s, kPathNameForm), ":top:u1:s");
  EXPECT_TRUE(w.cx.path_attribute_used);
  EXPECT_EQ(path_attribute_text(w.cx, w.s, kInstanceNameForm), ":top(rtl):u1@e(a):s");
  EXPECT_EQ(path_attribute_text(w.cx, w.p, kPathNameForm), ":top:u1:p:");
  EXPECT_EQ(path_attribute_text(w.cx, nullptr, kInstanceNameForm), ":top(rtl):u1@e(a):p:");
  // An architecture or entity stops at its component instance.
  EXPECT_EQ(path_attribute_text(w.cx, w.a, kInstanceNameForm), ":top(rtl):u1@e(a):");
  EXPECT_EQ(path_attribute_text(w.cx, w.e, kPathNameForm), ":top:u1:");
  EXPECT_EQ(path_attribute_text(w.cx, w.top, kPathNameForm), ":top:");
}

TEST(PathNames, NameAttributesReduceToStringLiterals) {
  PathWorld w;
  for (symbol_t* s : {w.rtl, w.top, w.p}) w.cx.push_path(s);
  symbol_t* attribute = named(new_symbol(SK_ATTRIBUTE), "path_name");
  attribute->name = 358;
  symbol_t* node = new_symbol(SK_ATTRIBUTE_NAME);
  set_word(node, 0, w.p);
  set_word(node, 1, attribute);
  symbol_t* literal = reduce_name_attribute(w.cx, node);
  ASSERT_NE(literal, nullptr);
  auto* value = reinterpret_cast<value_t*>(literal->payload);
  EXPECT_EQ(literal->kind, SK_CONSTANT);
  EXPECT_EQ(value->kind, VK_STRING);
  EXPECT_STREQ(value->text, ":top:p:");
  attribute->name = 357;
  EXPECT_STREQ(reinterpret_cast<value_t*>(reduce_name_attribute(w.cx, node)->payload)->text, ":top(rtl):p:");
  attribute->name = 356;  // SIMPLE_NAME is not a path attribute
  EXPECT_EQ(reduce_name_attribute(w.cx, node), nullptr);
}

// ---------------------------------------------------------------- blocks

struct BlockWorld : PathWorld {
  ExpressionLowerer& expressions = cx.expressions();
  scope_t* scope = new_scope();
  symbol_t* inner = object(SK_SIGNAL, "inner", bit_type);

  BlockWorld() : PathWorld(full_expressions) {
    set_word(u1_block, 5, scope);
    add_to(scope, inner);
    cx.push_path(rtl);
    cx.push_path(top);
  }
  static void add_to(scope_t* scope, symbol_t* s) {
    auto* link = new decl_link_t{};
    link->symbol = s;
    link->next = scope->first;
    scope->first = link;
  }
  // The block statement as a statement of the architecture.
  void lower(stmt_t* body) { gen_statement_part(cx, statements({statement(STMT_BLOCK, 12, {u1_block, u1, body})})); }
};

TEST(LowerBlocks, BlockDeclaresItsObjectsBetweenItsPathEntries) {
  BlockWorld w;
  w.lower(statements({}));
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.cx.objects().has_variable(w.inner), 1u);
  EXPECT_EQ(w.cx.declared_path_word(w.inner), w.u1);
  size_t depth = 0;
  EXPECT_TRUE(w.cx.declared_path_depth(w.inner, &depth));
  EXPECT_EQ(depth, 4u);
  EXPECT_EQ(w.cx.path().size(), 2u) << "the block's entries are popped";
}

TEST(LowerBlocks, BlockNotLoweredProducesNothing) {
  BlockWorld w;
  w.u1_block->flags |= kBlockNotLowered;
  w.lower(statements({}));
  EXPECT_EQ(w.cx.objects().has_variable(w.inner), 0u);
  EXPECT_TRUE(w.messages.empty());
}

TEST(LowerBlocks, ElaboratorsInterfaceMarkIsNotTakenForASharedBody) {
  BlockWorld w;
  w.u1_block->flags |= kSharedBody;
  w.lower(statements({}));
  EXPECT_EQ(w.u1_block->flags & kSharedBody, 0u);
  EXPECT_EQ(w.cx.objects().has_variable(w.inner), 1u);
}

// With -D0 alone the elaborator binds an instance to its architecture,
// whose statements the design file does not hold as code.
TEST(LowerBlocks, AnInstanceBindingToAnArchitectureAsksForTheFlattening) {
  BlockWorld w;
  symbol_t* binding = named(new_symbol(SK_BLOCK), "u1");
  w.lower(statements({statement(STMT_INSTANCE_BINDING, 12, {binding, w.a, w.e})}));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0242 : Instance u1 runs a shared body that the design file does not hold (elaborate with -fn)");
}

// An instance in the block of an instance bound to a shared body (-D0
// -fn) maps the outer instance's ports, which only its body reaches.
TEST(LowerBlocks, AnInstanceInsideABoundInstanceIsRefused) {
  BlockWorld w;
  w.u1_block->flags |= 0x20;
  symbol_t* inner_block = named(new_symbol(SK_BLOCK), "inner");
  set_word(inner_block, 5, new_scope());
  symbol_t* binding = named(new_symbol(SK_BLOCK), "inner");
  stmt_t* bind = statement(STMT_INSTANCE_BINDING, 14, {binding, w.a, w.e});
  w.lower(statements({statement(STMT_BLOCK, 13, {inner_block, bound_instance("inner", w.e, w.a), statements({bind})})}));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], "C0034 : Internal error lower_instance_binding: inner of u1 cannot be reached by the shared "
                           "body (elaborate without -D0)");
}

TEST(LowerBlocks, PathAttributeInsideMarksTheBlockOnly) {
  BlockWorld w;
  symbol_t* node = path_name_of(w.inner);
  // An assertion on the attribute inside the block.
  stmt_t* assertion = statement(STMT_ASSERT, 13, {leaf(enum_literal(boolean_type, 0)), leaf(node), nullptr});
  w.lower(statements({assertion}));
  EXPECT_TRUE(w.messages.empty()) << w.messages.front();
  EXPECT_NE(w.u1_block->flags & kPathAttributeUsed, 0u);
  EXPECT_FALSE(w.cx.path_attribute_used) << "restored after the block";
}

// ---------------------------------------------------------------- instance interfaces

symbol_t* association(int form, expr_t* expression, symbol_t* name, uint32_t flags = 0) {
  symbol_t* a = new_symbol(SK_ASSOCIATION);
  a->payload[ASSOC_FORM] = form;
  set_word(a, ASSOC_EXPR, expression);
  set_word(a, ASSOC_NAME, name);
  a->flags |= flags;
  return a;
}

// The block u1 with formal generic `width` and ports `o` (out) and `en`
// (in), the interface left in place; all open until `map` maps them.
struct InterfaceWorld : BlockWorld {
  symbol_t* width = named(new_symbol(SK_GENERIC), "width");
  symbol_t* o = object(SK_SIGNAL, "o", bit_type, 0x100 | 2);
  symbol_t* en = object(SK_SIGNAL, "en", bit_type, 0x100 | 1);
  symbol_t* x = object(SK_SIGNAL, "x", bit_type);

  InterfaceWorld() {
    auto* value = reinterpret_cast<value_t*>(width->payload);
    value->kind = VK_DISCRETE;
    value->number = 8;
    value->type = integer_type;
    declare_global_object(cx, x, bit_type);
    add_to(scope, o);
    add_to(scope, en);
    set_word(u1_block, 1, cells({width}));
    set_word(u1_block, 2, cells({o, en}));
    map(association(FORM_OPEN, nullptr, nullptr), association(FORM_OPEN, nullptr, nullptr),
        association(FORM_OPEN, nullptr, nullptr));
  }
  void map(symbol_t* generic_actual, symbol_t* o_actual, symbol_t* en_actual) {
    set_word(u1_block, 3, cells({generic_actual}));
    set_word(u1_block, 4, cells({o_actual, en_actual}));
  }
  std::vector<symbol_t*> declared() { return declarations_of(scope); }
};

TEST(LowerInstanceInterface, FormalsTakeTheirActuals) {
  InterfaceWorld w;
  w.map(association(FORM_EXPR, binary(OP_ADD, leaf(int_constant(2)), leaf(int_constant(3))), nullptr),
        association(FORM_NAME, nullptr, w.x), association(FORM_EXPR, leaf(enum_literal(bit_type, 1)), nullptr));
  w.lower(statements({}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  // The elaborator settled the generic: its value is read as it is.
  auto* value = reinterpret_cast<value_t*>(w.width->payload);
  EXPECT_EQ(value->number, 8);
  EXPECT_EQ(value->type, integer_type);
  // o is x: no storage of its own and not declared in the block.
  EXPECT_EQ(w.cx.objects().variable(w.o), w.cx.objects().variable(w.x));
  std::vector<symbol_t*> declared = w.declared();
  EXPECT_EQ(std::count(declared.begin(), declared.end(), w.o), 0);
  // en is a signal of its own whose initial value is the expression.
  EXPECT_EQ(std::count(declared.begin(), declared.end(), w.en), 1);
  ASSERT_EQ(w.cx.objects().has_variable(w.en), 1u);
  EXPECT_NE(w.cx.objects().variable(w.en), w.cx.objects().variable(w.x));
  EXPECT_NE(w.en->payload[2], 0);
}

// A port associated with an element of a signal stands for that element:
// the elaborator made its formal an alias of the element, and associated
// the port with that alias. The binding changes no symbol: the port, with
// no storage of its own, gives the element its default and is the port of
// the alias for the drivers that drive through it.
TEST(LowerInstanceInterface, PortAssociatedWithTheAliasOfAPartGivesThePartItsDefault) {
  InterfaceWorld w;
  symbol_t* part = new_symbol(SK_INDEXED_NAME);
  set_word(part, 0, w.x);
  symbol_t* alias = object(SK_ALIAS, "o", bit_type);
  set_alias_name(alias, part);
  w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_NAME, nullptr, alias),
        association(FORM_OPEN, nullptr, nullptr));
  // The elaborator took the formal out of the block's declarations.
  for (decl_link_t** link = &w.scope->first; *link;)
    if ((*link)->symbol == w.o) *link = (*link)->next; else link = &(*link)->next;
  w.lower(statements({}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  EXPECT_EQ(w.o->kind, SK_SIGNAL);
  EXPECT_EQ(alias->kind, SK_ALIAS);
  EXPECT_EQ(alias_name(alias), part);
  EXPECT_EQ(w.cx.drivers().port_of_alias(alias), w.o);
  const auto* driving = w.cx.drivers().driving_ports(w.scope);
  ASSERT_NE(driving, nullptr);
  ASSERT_EQ(driving->size(), 1u);
  EXPECT_EQ(driving->front().first, w.o);
  EXPECT_EQ(driving->front().second, part);
  std::vector<symbol_t*> declared = w.declared();
  EXPECT_EQ(std::count(declared.begin(), declared.end(), w.o), 0);
  EXPECT_EQ(w.cx.objects().has_variable(w.o), 0u);
  EXPECT_EQ(w.cx.objects().has_variable(alias), 0u);
}

TEST(LowerInstanceInterface, OpenFormalsKeepTheirDefaults) {
  InterfaceWorld w;
  w.lower(statements({}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  EXPECT_EQ(reinterpret_cast<value_t*>(w.width->payload)->number, 8);
  EXPECT_EQ(w.cx.objects().has_variable(w.o), 1u);
  EXPECT_NE(w.cx.objects().variable(w.o), w.cx.objects().variable(w.x));
  EXPECT_EQ(w.o->payload[2], 0) << "no initial value of its own";
}

TEST(LowerInstanceInterface, UnconstrainedPortTakesItsActualsSubtype) {
  InterfaceWorld w;
  symbol_t* vector = unconstrained_of("bit_vector", bit_type);
  symbol_t* nibble = array_of(nullptr, bit_type, {int_range(3, 0, false)}, vector);
  symbol_t* bus = object(SK_SIGNAL, "bus", nibble);
  declare_global_object(w.cx, bus, nibble);
  set_word(w.o, 1, vector);
  w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_NAME, nullptr, bus),
        association(FORM_OPEN, nullptr, nullptr));
  w.lower(statements({}));
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  EXPECT_EQ(ident_type(w.o), nibble);
  EXPECT_EQ(w.cx.objects().variable(w.o), w.cx.objects().variable(bus));
}

// Ports with conversion functions: o (out) drives x through a conversion
// of its own value; en (in) takes the converted actual. Each is a signal
// of its own, and each converted value is followed at once.
TEST(LowerInstanceInterface, ConvertedPortsAreSignalsOfTheirOwn) {
  InterfaceWorld w;
  symbol_t* convert = named(new_symbol(SK_SUBPROGRAM), "convert");
  set_word(convert, 3, cells({object(SK_CONSTANT, "b", bit_type, 1)}));
  set_word(convert, 4, bit_type);
  w.cx.objects().set_procedure(convert, w.cx.new_procedure("_convert"));
  auto* designator = static_cast<word_t*>(alloc_node(DESIGNATOR_WORDS * sizeof(word_t)));
  designator[DESIGNATOR_NAME] = static_cast<word_t>(w.o->name);
  designator[DESIGNATOR_OPERAND] = reinterpret_cast<word_t>(convert);
  symbol_t* out_actual = association(FORM_NAME, nullptr, w.x, 0x20);
  set_word(out_actual, ASSOC_FORMAL, designator);
  expr_t* converted_in = binary(OP_EQUAL, leaf(w.x), leaf(enum_literal(bit_type, 1)));
  w.map(association(FORM_OPEN, nullptr, nullptr), out_actual, association(FORM_EXPR, converted_in, nullptr, 0x10));
  size_t processes = w.cx.units().context_processes().size();
  w.lower(statements({}));
  EXPECT_TRUE(w.messages.empty()) << w.messages.front();
  std::vector<symbol_t*> declared = w.declared();
  for (symbol_t* port : {w.o, w.en}) {
    EXPECT_EQ(std::count(declared.begin(), declared.end(), port), 1) << LowerContext::name_of(port);
    ASSERT_EQ(w.cx.objects().has_variable(port), 1u) << LowerContext::name_of(port);
    EXPECT_NE(w.cx.objects().variable(port), w.cx.objects().variable(w.x)) << LowerContext::name_of(port);
  }
  // No process: the in port follows its converted actual in the callback
  // of the signal the actual reads, and the out port's unresolved whole
  // actual follows the port's converted value in the port's callback.
  EXPECT_EQ(w.cx.units().context_processes().size(), processes);
  const auto& followers = w.cx.implicit_signals().guards();
  auto follows = [&](symbol_t* follower, symbol_t* read) {
    return std::any_of(followers.begin(), followers.end(),
                       [&](const auto& f) { return f.guard == follower && f.read == read; });
  };
  EXPECT_TRUE(follows(w.en, w.x)) << "the in port follows x at once";
  EXPECT_TRUE(follows(w.x, w.o)) << "x follows the converted out port at once";
  EXPECT_NE(w.o->flags & kSignalRead, 0u) << "the formal's conversion waits on it";
  EXPECT_EQ(reinterpret_cast<expr_t*>(w.en->payload[2]), converted_in) << "an in port starts from its converted actual";
}

// An inout port associated element by element with unresolved signals
// has no source for them but itself: a signal of its own whose value the
// signals take.
TEST(LowerInstanceInterface, InoutPortOfUnresolvedElementsIsASignalOfItsOwn) {
  InterfaceWorld w;
  w.o->flags = (w.o->flags & ~0xFu) | 3;
  symbol_t* one = array_of(nullptr, bit_type, {int_range(0, 0, false)}, unconstrained_of("bit_vector", bit_type));
  set_word(w.o, 1, one);
  symbol_t* aggregate = new_symbol(SK_AGGREGATE);
  set_aggregate_type(aggregate, one);
  auto* element = static_cast<aggregate_element_t*>(alloc_mem(sizeof(aggregate_element_t)));
  element->expr = leaf(w.x);
  set_aggregate_elements(aggregate, element);
  w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_NAME, nullptr, aggregate),
        association(FORM_OPEN, nullptr, nullptr));
  w.lower(statements({}));
  EXPECT_TRUE(w.messages.empty()) << w.messages.front();
  ASSERT_EQ(w.cx.objects().has_variable(w.o), 1u);
  EXPECT_NE(w.cx.objects().variable(w.o), w.cx.objects().variable(w.x));
}

TEST(LowerInstanceInterface, UnboundFormsAreReported) {
  struct Case {
    const char* what;
    std::function<void(InterfaceWorld&)> map;
  } cases[] = {
      {"an unconstrained port left open",
       [](InterfaceWorld& w) {
         set_word(w.o, 1, unconstrained_of("bit_vector", bit_type));
         w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_OPEN, nullptr, nullptr),
               association(FORM_OPEN, nullptr, nullptr));
       }},
      {"a port whose name actual is lost",
       [](InterfaceWorld& w) {
         w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_NAME, nullptr, nullptr),
               association(FORM_OPEN, nullptr, nullptr));
       }},
      {"a formal conversion whose function is not known",
       [](InterfaceWorld& w) {
         w.map(association(FORM_OPEN, nullptr, nullptr), association(FORM_NAME, nullptr, w.x, 0x20),
               association(FORM_OPEN, nullptr, nullptr));
       }},
  };
  for (const Case& c : cases) {
    InterfaceWorld w;
    c.map(w);
    w.lower(statements({}));
    ASSERT_EQ(w.messages.size(), 1u) << c.what;
    EXPECT_EQ(w.messages[0], "C0034 : Internal error lower_block: interface of u1 not substituted (elaborate with -fn)")
        << c.what;
    EXPECT_EQ(w.cx.objects().has_variable(w.inner), 0u) << c.what << ": the block is not lowered";
  }
}

// A guarded conditional assignment q <= guarded d, lowered in a block with
// the guard (en = '1') or, for `guarded` false, in one without a guard.
struct GuardWorld : BlockWorld {
  symbol_t* en = object(SK_SIGNAL, "en", bit_type);
  symbol_t* d = object(SK_SIGNAL, "d", bit_type);
  symbol_t* guard = object(SK_SIGNAL, "guard", boolean_type);

  explicit GuardWorld(bool guarded) {
    for (symbol_t* s : {en, d}) declare_global_object(cx, s, bit_type);
    guard->name = kGuardSignalName;
    set_word(guard, 2, binary(OP_EQUAL, leaf(en), leaf(enum_literal(bit_type, 1))));
    if (guarded) add_to(scope, guard);
  }
  // The process procedure the assignment to the target became.
  std::string lower_assignment(symbol_t* target) {
    stmt_chain_t* waveform = chain(leaf(d), nullptr);
    stmt_t* assignment = statement(STMT_COND_ASSIGN, 14, {reinterpret_cast<void*>(intptr_t{ASSIGN_GUARDED}), nullptr,
                                                          target, chain(waveform, nullptr)});
    lower(statements({assignment}));
    EXPECT_EQ(cx.current_guard, nullptr) << "the guard ends with its block";
    if (cx.units().context_processes().empty()) return "";
    return render(cx.objects().procedure(cx.units().context_processes().back()));
  }
};

TEST(LowerBlocks, GuardedAssignmentRunsWhileTheGuardHolds) {
  GuardWorld guarded(true);
  symbol_t* q = object(SK_SIGNAL, "q", bit_type);
  declare_global_object(guarded.cx, q, bit_type);
  std::string with_guard = guarded.lower_assignment(q);
  ASSERT_TRUE(guarded.messages.empty()) << guarded.messages.front();

  GuardWorld plain(false);
  declare_global_object(plain.cx, q, bit_type);
  std::string without_guard = plain.lower_assignment(q);

  EXPECT_EQ(occurrences(with_guard, "if "), occurrences(without_guard, "if ") + 1) << with_guard;
  // The assignment sits inside the guard's if.
  size_t guard_if = with_guard.find("if ");
  size_t schedule = with_guard.find("schedule");
  size_t end_if = with_guard.find("end if");
  EXPECT_LT(guard_if, schedule) << with_guard;
  EXPECT_LT(schedule, end_if) << with_guard;
  EXPECT_EQ(occurrences(with_guard, "schedule"), 1u) << with_guard;
}

// A signal declared bus (signal kind bits 0x10).
constexpr uint32_t kBusKind = 0x10;

TEST(LowerBlocks, GuardedResolvedTargetIsDisconnectedWhileTheGuardIsFalse) {
  GuardWorld w(true);
  symbol_t* resolver = named(new_symbol(SK_SUBPROGRAM), "resolve");
  symbol_t* resolved = subtype("rbit", bit_type, nullptr);
  set_word(resolved, 3, resolver);
  symbol_t* r = object(SK_SIGNAL, "r", resolved, kBusKind);
  declare_global_object(w.cx, r, resolved);
  std::string text = w.lower_assignment(r);
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  // The null transaction in the then part, the assignment in the else part.
  size_t null_model = text.find("->model := 6");
  size_t otherwise = text.find("else");
  ASSERT_NE(null_model, std::string::npos) << text;
  ASSERT_NE(otherwise, std::string::npos) << text;
  EXPECT_LT(null_model, otherwise) << text;
  EXPECT_NE(text.find("schedule", otherwise), std::string::npos) << text;
}

// A guarded assignment to a signal that other processes drive too: both
// the disconnection and the value go to this process's own driver, so the
// other drivers stay connected.
// A resolved signal not declared bus or register is no guarded signal: a
// false guard leaves its driver as it is, no null transaction.
TEST(LowerBlocks, GuardedAssignmentToAnUnguardedResolvedSignalIsNoDisconnection) {
  GuardWorld w(true);
  symbol_t* resolver = named(new_symbol(SK_SUBPROGRAM), "resolve");
  symbol_t* resolved = subtype("rbit", bit_type, nullptr);
  set_word(resolved, 3, resolver);
  symbol_t* r = object(SK_SIGNAL, "r", resolved);
  declare_global_object(w.cx, r, resolved);
  std::string text = w.lower_assignment(r);
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  EXPECT_EQ(text.find("->model := 6"), std::string::npos) << text;
  EXPECT_EQ(occurrences(text, "schedule"), 1u) << text;
}

TEST(LowerBlocks, GuardDisconnectsTheProcessesOwnDriver) {
  GuardWorld w(true);
  symbol_t* resolver = named(new_symbol(SK_SUBPROGRAM), "resolve");
  symbol_t* resolved = subtype("rbit", bit_type, nullptr);
  set_word(resolved, 3, resolver);
  symbol_t* r = object(SK_SIGNAL, "r", resolved, kMultiplyDriven | 0x100000 | kBusKind);
  declare_global_object(w.cx, r, resolved);
  std::string text = w.lower_assignment(r);
  ASSERT_TRUE(w.messages.empty()) << w.messages.front();
  ASSERT_EQ(w.cx.drivers().of(r).size(), 1u);
  std::string driver = w.cx.objects().variable(w.cx.drivers().of(r)[0])->get_name().c_str();
  std::string signal = w.cx.objects().variable(r)->get_name().c_str();
  ASSERT_NE(driver, signal);
  size_t otherwise = text.find("else");
  ASSERT_NE(otherwise, std::string::npos) << text;
  EXPECT_NE(text.substr(0, otherwise).find(driver), std::string::npos) << "null transaction on the driver\n" << text;
  EXPECT_NE(text.find(driver, otherwise), std::string::npos) << "value on the driver\n" << text;
  EXPECT_EQ(occurrences(text, "&" + signal), 0u) << text;
}

}  // namespace
