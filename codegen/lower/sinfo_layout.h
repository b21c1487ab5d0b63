#pragma once
// Signal-information blocks: the flags byte, the last-activity and
// last-event times and the last value that a signal keeps according to its
// requirement code. The four tables indexed by code, the block layout of
// every type (per code, so that signals of one type and different codes
// never share a wrong layout) and the IR record type of a block.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ir_nodes.h"
#include "records.h"

class LowerContext;

struct SinfoLayout {
  VariableSymbol* table = nullptr;  // records and arrays: the emitted offsets
  std::vector<int> offsets;         // records: 8 per element; arrays: 16
  int size[8] = {};
  int align[8] = {};
};

// The block layouts made so far, by base type, the IR block types by
// (type, requirement code), and the numbering of the "_requirements%d"
// records. The context owns one (cx.sinfo_layouts()).
class SinfoLayoutTable {
public:
  const SinfoLayout* of(symbol_t* type) const;
  void add(symbol_t* type, SinfoLayout* layout);
  // Whether a type other than this one has a layout under the name.
  bool name_taken(symbol_t* type, const std::string& name) const;
  bool has_requirement_type(symbol_t* type, int code) const { return requirement_types_.count({type, code}) != 0; }
  QualifiedType* requirement_type(symbol_t* type, int code) const;
  void set_requirement_type(symbol_t* type, int code, QualifiedType* ir);
  int requirements_number() const { return requirements_count_; }
  void next_requirements_number();

private:
  std::unordered_map<symbol_t*, std::unique_ptr<SinfoLayout>> layouts_;
  std::map<std::pair<symbol_t*, int>, QualifiedType*> requirement_types_;
  int requirements_count_ = 0;
};

// Header size, flags offset, last-active and last-event offsets by code.
struct SinfoTables {
  int size[8], flags_off[8], last_active[8], last_event[8], align[8];
};
const SinfoTables& sinfo_tables();

// Emits "_sinfo_size_table", "_sinfo_flags_off_table",
// "_sinfo_last_active_table" and "_sinfo_last_event_table" and makes the
// fill types; once per run, before any record type is made.
void init_sinfo_tables(LowerContext& cx);
// The layout of a type, made on first use (records and arrays also emit
// their offset table).
const SinfoLayout& sinfo_layout(LowerContext& cx, symbol_t* type);
// The requirement code of a signal (bits 17 to 19 of its flags).
int requirement_code(const symbol_t* signal);
int sinfo_record_element_offset(LowerContext& cx, symbol_t* signal, symbol_t* record, int32_t element_name);
int sinfo_array_element_offset(LowerContext& cx, symbol_t* signal, symbol_t* array, int k);
// The static byte offset, inside the signal's block, of the block of the
// part a name denotes (the signal itself, an alias, a record element, an
// element with static indexes, a slice with a static left bound).
int inner_sinfo_offset(LowerContext& cx, symbol_t* signal, symbol_t* name);
// Whether the block of an array name is that of its first element: a
// slice's block (also through aliases) has no array header before it, so
// the offsets of its elements count from the block itself.
bool sinfo_at_first_element(symbol_t* name);
// The same for the signal the name denotes.
int sinfo_offset_of_name(LowerContext& cx, symbol_t* name);
// Expressions an assignment passes for a signal that generated code holds
// itself (not through a descriptor): the address of its flags and times
// (the composite's own header), of its value, and of its transaction
// dependents (null when it has none). A signal behind a descriptor is an
// internal error here.
Expression* baseflag_of(LowerContext& cx, symbol_t* signal);
Expression* address2_of(LowerContext& cx, symbol_t* signal);
Expression* t_depends_address(LowerContext& cx, symbol_t* signal);
// The IR type of a block of the type for the code; null for code 0.
QualifiedType* get_requirement_type(LowerContext& cx, symbol_t* type, int code);
// A global int array initialised with the values.
VariableSymbol* define_int_table(LowerContext& cx, const std::string& name, const std::vector<int>& values);
