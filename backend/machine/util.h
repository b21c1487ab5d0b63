#pragma once
// Small utilities of the back end over the IR: names and parts of
// procedures, symbol scopes, new variables and labels in the focus, the
// jump table of a multiway branch and the file-name rule of the passes.
#include <cstdio>
#include <string>
#include <vector>

#include "ir_nodes.h"
#include "machine/opnd.h"

class MbrNote;

IdString get_name(const SymbolTableObject* object);
ProcedureSymbol* get_proc_sym(ProcedureDefinition* proc_def);
IdString get_proc_name(ProcedureDefinition* proc_def);
AnyBody* get_body(ProcedureDefinition* proc_def);
void set_body(ProcedureDefinition* proc_def, AnyBody* body);
SymbolTable* get_proc_symtab(ProcedureDefinition* proc_def);
int get_formal_count(ProcedureDefinition* proc_def);
ParameterSymbol* get_formal(ProcedureDefinition* proc_def, int n);
SymbolTable* get_external_symtab();
SymbolTable* get_file_set_symtab();
DataType* get_value_block_type(ValueBlock* block);
int get_sub_block_count(MultiValueBlock* block);
ValueBlock* get_sub_block(MultiValueBlock* block, int n);
bool is_addr_taken(Symbol* symbol);
void set_addr_taken(Symbol* symbol, bool taken);

bool is_global(SymbolTable* table);
bool is_external(SymbolTable* table);
bool is_private(SymbolTable* table);
bool is_global(Symbol* symbol);
bool is_external(Symbol* symbol);
bool is_private(Symbol* symbol);
bool is_defined(Symbol* symbol);
bool is_auto(Symbol* symbol);

int get_bit_alignment(Type* type);
Type* get_referenced_type(Type* pointer_type);
void fprint_integer(FILE* file, const IInteger& value);

// New entities in the procedure in focus.
VariableSymbol* new_named_var(Type* type, const char* base_name);
VariableSymbol* new_const_var(Opnd immediate, const char* base_name);
CodeLabelSymbol* new_named_label(const char* base_name);
VariableSymbol* build_mbr_table(MbrNote* note);

// The output file name of a pass from its trailing file names: the one
// name given, or the empty name.
IdString pass_output_name(const std::vector<std::string>& file_names);
IdString option_file_name(const std::vector<std::string>& file_names, int n);

// Types through the environment's type builder.
Type* get_sized_pointer_type(Type* reference_type);
Type* get_array_type(Type* element_type, int lower, int upper);

// The operand that the expression of a data initialiser stands for (used
// by the listing printers).
Opnd opnd_of_value_block(ExpressionValueBlock* block);
