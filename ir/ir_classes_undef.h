// Clears the catalogue macros after one use of ir_classes.def (no include
// guard: included after every use).
#undef IR_CLASS
#undef IR_END
#undef IR_VALUE
#undef IR_OWN
#undef IR_REF
#undef IR_OWN_LIST
#undef IR_OWN_LIST_NOAPPEND
#undef IR_REF_LIST
#undef IR_VALUE_LIST
#undef IR_OWN_VECTOR
#undef IR_REF_VECTOR
#undef IR_PAIR_LIST
#undef IR_OWN_PAIR_LIST
#undef IR_OPND_VECTOR
#undef IR_OWN_COUNTED_LIST
#undef IR_REF_COUNTED_LIST
#undef IR_BITS
#undef IR_DECL
