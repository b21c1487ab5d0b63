#pragma once
// The type builder: the one place where IR types are made. Every request
// names a type by its properties; the builder returns an existing type with
// exactly those properties from the symbol table where such a type belongs,
// and only when there is none creates one there. Equal requests therefore
// give the same node, and types can be compared by identity.
//
// The builder is an object factory registered in the environment under
// "TypeBuilder" by the module TypeBuilderModule (init_typebuilder).
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ir_nodes.h"
#include "suif_env.h"

class TypeBuilder;

// The module "TypeBuilder": its initialisation creates the builder and adds
// it to the environment's object factories. It has no option grammar.
class TypeBuilderModule : public Module {
public:
  TypeBuilderModule(SuifEnv* env, const char* name);
  ~TypeBuilderModule() override;
  void initialize() override;
  virtual Module* get_module() { return this; }

private:
  TypeBuilder* builder_ = nullptr;
};

class TypeBuilder : public RealObjectFactory {
public:
  TypeBuilder() = default;
  ~TypeBuilder() override = default;
  const IdString* get_name() const override { return get_factory_name(); }

  // The operations call one another through these virtual functions, so a
  // derived builder that replaces one changes the convenience operations
  // that lead to it.
  virtual const IdString* get_factory_name() const;
  virtual void set_environment(SuifEnv* env);

  virtual VoidType* get_void_type();
  virtual BooleanType* get_default_boolean_type();
  virtual BooleanType* get_boolean_type(IInteger bit_size, int bit_alignment);
  virtual IntegerType* get_default_integer_type(bool flag = true);
  virtual IntegerType* get_integer_type(IInteger bit_size, int bit_alignment, bool is_signed);
  virtual IntegerType* get_smallest_integer_type();
  virtual FloatingPointType* get_float_type();
  virtual FloatingPointType* get_floating_point_type(IInteger bit_size, int bit_alignment);
  virtual FloatingPointType* get_double_type();

  virtual PointerType* get_pointer_type(Type* reference_type);
  virtual PointerType* get_sized_pointer_type(IInteger bit_size, int bit_alignment, Type* reference_type);
  virtual ReferenceType* get_reference_type(Type* reference_type);
  virtual ReferenceType* get_sized_reference_type(IInteger bit_size, int bit_alignment, Type* reference_type);

  // The bound expressions are handed over in every case: they end up in the
  // new type or are deleted when an equal type is found.
  virtual ArrayType* get_array_type(Type* element_type, Expression* lower_bound, Expression* upper_bound);
  virtual ArrayType* get_array_type_from_bounds(Type* element_type, const IInteger& lower, const IInteger& upper);
  virtual ArrayType* get_sized_array_type(IInteger bit_size, int bit_alignment, Type* element_type,
                                          Expression* lower_bound, Expression* upper_bound);
  virtual MultiDimArrayType* get_multi_dim_array_type(Type* element_type, std::vector<Expression*>& lower_bounds,
                                                      std::vector<Expression*>& upper_bounds);
  virtual MultiDimArrayType* get_sized_multi_dim_array_type(IInteger bit_size, int bit_alignment, Type* element_type,
                                                            std::vector<Expression*>& lower_bounds,
                                                            std::vector<Expression*>& upper_bounds);

  virtual QualifiedType* get_qualified_type(Type* type);
  virtual QualifiedType* to_qualified_type(Type* type);
  virtual QualifiedType* add_qualification(QualifiedType* type, IdString qualification);
  virtual QualifiedType* add_qualifications(QualifiedType* type, const std::list<IdString>& qualifications);
  virtual QualifiedType* get_qualified_type_with(Type* type, IdString qualification);
  virtual QualifiedType* get_qualified_type_with_list(Type* type, std::list<IdString> qualifications);

  virtual LabelType* get_label_type();
  virtual CProcedureType* get_c_procedure_type(DataType* result_type, const std::list<QualifiedType*>& arguments,
                                               bool flag1, bool flag2, int bit_alignment);

  virtual GroupType* get_group_type(const std::list<SymbolTable*>& tables, const std::list<IdString>& names,
                                    const std::list<QualifiedType*>& types);
  virtual UnionType* get_union_type(const std::list<SymbolTable*>& tables, const std::list<IdString>& names,
                                    const std::list<QualifiedType*>& types);
  // Places the field after the fields already there, aligned; the group's
  // size and alignment grow.
  virtual FieldSymbol* add_field(GroupType* group, IdString name, QualifiedType* field_type);
  // A negative position appends; any other inserts at that index.
  virtual FieldSymbol* add_union_field(GroupType* group, IdString name, QualifiedType* field_type, int position);
  virtual FieldSymbol* find_field_of_type(GroupType* group, Type* type);
  virtual FieldSymbol* find_field_at(GroupType* group, const IInteger& bit_offset);
  virtual FieldSymbol* find_innermost_field_at(GroupType* group, const IInteger& bit_offset);
  virtual DataType* find_innermost_type_at(GroupType* group, const IInteger& bit_offset);

  // Follows base_type while the node is a QualifiedType; null stays null.
  static Type* unqualify(Type* type);

private:
  // Array types of the external table whose bounds are integer constants,
  // by their properties, so that a request finds an existing one without
  // walking the table (a large design holds many types there, and every
  // procedure asks for some). Types are only ever appended to a table; the
  // index starts over when it meets another external table or one with
  // fewer objects than it has seen.
  std::map<std::string, ArrayType*> constant_arrays_;
  SymbolTable* indexed_table_ = nullptr;
  size_t indexed_objects_ = 0;
  std::string constant_array_key(const IInteger& bit_size, int bit_alignment, const QualifiedType* element,
                                 const Expression* lower_bound, const Expression* upper_bound) const;
  std::map<std::string, ArrayType*>& constant_arrays_of(SymbolTable* table);
};

// Registers the module "TypeBuilder" once per environment.
void init_typebuilder(SuifEnv* env);
// The name "TypeBuilder", interned at program start.
const IdString* type_builder_name();
// The environment's type builder, or null.
TypeBuilder* get_type_builder(SuifEnv* env);

// Shortcuts through the current environment's builder (get_label_type_of
// through the given one); without a builder the run stops with
// "initialization error in typebuilder call init_typebuilder\n".
QualifiedType* get_qualified_type_of(Type* type);
PointerType* get_pointer_type_to(Type* type);
LabelType* get_label_type_of(SuifEnv* env);

// Counts the builder modules destroyed so far. Caches of types kept outside
// the environment (the IR builder's character type) compare it with the
// value they were filled under, so they never hand out a type of an
// environment that is gone.
unsigned type_builder_generation();
