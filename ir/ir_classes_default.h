// Gives every catalogue macro that the includer has not defined an empty
// expansion, so a use of ir_classes.def defines only the macros it needs.
// No include guard: included before every use.
#ifndef IR_CLASS
#define IR_CLASS(N, B, code, slot, lower)
#endif
#ifndef IR_END
#define IR_END(N)
#endif
#ifndef IR_VALUE
#define IR_VALUE(N, T, f)
#endif
#ifndef IR_OWN
#define IR_OWN(N, T, f)
#endif
#ifndef IR_REF
#define IR_REF(N, T, f)
#endif
#ifndef IR_OWN_LIST
#define IR_OWN_LIST(N, T, f, e)
#endif
#ifndef IR_OWN_LIST_NOAPPEND
#define IR_OWN_LIST_NOAPPEND(N, T, f, e)
#endif
#ifndef IR_REF_LIST
#define IR_REF_LIST(N, T, f, e)
#endif
#ifndef IR_VALUE_LIST
#define IR_VALUE_LIST(N, T, f, e)
#endif
#ifndef IR_OWN_VECTOR
#define IR_OWN_VECTOR(N, T, f, e)
#endif
#ifndef IR_REF_VECTOR
#define IR_REF_VECTOR(N, T, f, e)
#endif
#ifndef IR_PAIR_LIST
#define IR_PAIR_LIST(N, K, V, f, e, kn, vn)
#endif
#ifndef IR_OWN_PAIR_LIST
#define IR_OWN_PAIR_LIST(N, K, V, f, e, kn, vn)
#endif
#ifndef IR_OPND_VECTOR
#define IR_OPND_VECTOR(N, f, e)
#endif
#ifndef IR_OWN_COUNTED_LIST
#define IR_OWN_COUNTED_LIST(N, T, f, e)
#endif
#ifndef IR_REF_COUNTED_LIST
#define IR_REF_COUNTED_LIST(N, T, f, e)
#endif
#ifndef IR_BITS
#define IR_BITS(N, f)
#endif
#ifndef IR_DECL
#define IR_DECL(...)
#endif
