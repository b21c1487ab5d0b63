/*
 * Makes IR nodes and completes them with default children. A create method allocates the node,
 * stores its arguments, then runs apply_defaults, which fills certain child slots that are still
 * null. The free create_* functions find the factory through the environment and forward to these
 * methods. Both sets are generated from ir_create.def, included twice under different macro
 * definitions, so an entry there yields a method and its free function.
 */
#include "factory.h"

const IdString* syntax_factory_name() {
  static const IdString* name = new IdString("syntax");
  return name;
}

namespace {

// Makes the name interned at program start, like the other fixed names.
const bool syntax_name_made = (syntax_factory_name(), true);

// Null parameters that get a new child: the tables and definition blocks of
// procedures, file blocks and scopes, the tables of the file set, the body
// of a scope and the field table of group types.
void apply_defaults(SyntaxObjectFactory* factory, AnnotableObject* node) {
  // The match is on the exact class code, so a class derived from one of these gets defaults only
  // if its own code is listed, as StructType and UnionType are beside GroupType.
  uint32_t code = node->get_class_code();
  switch (code) {
  case ProcedureDefinition::CODE: {
    auto* d = static_cast<ProcedureDefinition*>(node);
    // A child that is already set is kept. New ones come from virtual create methods, so a factory
    // that overrides those also supplies the defaults.
    if (!d->get_symbol_table()) d->set_symbol_table(factory->create_basic_symbol_table(nullptr));
    if (!d->get_definition_block()) d->set_definition_block(factory->create_definition_block());
    return;
  }
  case FileBlock::CODE: {
    auto* f = static_cast<FileBlock*>(node);
    if (!f->get_symbol_table()) f->set_symbol_table(factory->create_basic_symbol_table(nullptr));
    if (!f->get_definition_block()) f->set_definition_block(factory->create_definition_block());
    return;
  }
  case FileSetBlock::CODE: {
    auto* f = static_cast<FileSetBlock*>(node);
    if (!f->get_external_symbol_table()) f->set_external_symbol_table(factory->create_basic_symbol_table(nullptr));
    if (!f->get_file_set_symbol_table()) f->set_file_set_symbol_table(factory->create_basic_symbol_table(nullptr));
    return;
  }
  case ScopeStatement::CODE: {
    auto* s = static_cast<ScopeStatement*>(node);
    if (!s->get_body()) s->set_body(factory->create_statement_list());
    if (!s->get_symbol_table()) s->set_symbol_table(factory->create_basic_symbol_table(nullptr));
    if (!s->get_definition_block()) s->set_definition_block(factory->create_definition_block());
    return;
  }
  case GroupType::CODE:
  case StructType::CODE:
  case UnionType::CODE: {
    auto* g = static_cast<GroupType*>(node);
    if (!g->get_group_symbol_table()) g->set_group_symbol_table(factory->create_group_symbol_table(nullptr));
    return;
  }
  default: return;
  }
}

SyntaxObjectFactory* node_factory(SuifEnv* env) {
  SyntaxObjectFactory* factory = env ? env->get_node_factory() : nullptr;
  if (!factory) ir_fatal_error(nullptr, "Syntax Object Factory not registered\n");
  return factory;
}

} // namespace

#define IR_CREATE0(N, lower)             \
  N* SyntaxObjectFactory::create_##lower() { \
    N* n = new N();                      \
    apply_defaults(this, n);             \
    return n;                            \
  }
// SETS must run before apply_defaults; otherwise a default child would be made first and then
// replaced by the argument.
#define IR_CREATE(N, lower, PARAMS, ARGS, SETS)   \
  N* SyntaxObjectFactory::create_##lower PARAMS { \
    N* n = new N();                               \
    SETS                                          \
    apply_defaults(this, n);                      \
    return n;                                     \
  }
#include "ir_create.def"
#undef IR_CREATE0
#undef IR_CREATE

#define IR_CREATE0(N, lower) \
  N* create_##lower(SuifEnv* env) { return node_factory(env)->create_##lower(); }
// IR_UNPAREN strips the parentheses of PARAMS so that env can go in front: (A a, B b) becomes
// (SuifEnv* env, A a, B b). ARGS keeps its own and forms the call.
#define IR_CREATE(N, lower, PARAMS, ARGS, SETS) \
  N* create_##lower(SuifEnv* env, IR_UNPAREN PARAMS) { return node_factory(env)->create_##lower ARGS; }
#include "ir_create.def"
#undef IR_CREATE0
#undef IR_CREATE
