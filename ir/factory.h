#pragma once
// The node factory: one create operation per IR class, and the free
// create_* functions that reach it through an environment. Every IR node of
// the code generator is made here.
#include "ir_nodes.h"
#include "suif_env.h"

// The factory's name "syntax", the key under which it is looked up.
const IdString* syntax_factory_name();

#define IR_UNPAREN(...) __VA_ARGS__

class SyntaxObjectFactory : public RealObjectFactory {
public:
  const IdString* get_name() const override { return syntax_factory_name(); }

#define IR_CREATE0(N, lower) virtual N* create_##lower();
#define IR_CREATE(N, lower, PARAMS, ARGS, SETS) virtual N* create_##lower PARAMS;
#include "ir_create.def"
#undef IR_CREATE0
#undef IR_CREATE
};

// Free functions: the environment's node factory, or the fatal error
// "Syntax Object Factory not registered\n" when it has none.
#define IR_CREATE0(N, lower) N* create_##lower(SuifEnv* env);
#define IR_CREATE(N, lower, PARAMS, ARGS, SETS) N* create_##lower(SuifEnv* env, IR_UNPAREN PARAMS);
#include "ir_create.def"
#undef IR_CREATE0
#undef IR_CREATE
