/*
 * Keeps four separate hash maps keyed by object pointer. Lookups by object go through slot_of, and
 * a setter replaces whatever the object had before. The table holds bare pointers and frees none
 * of them.
 */
#include "objects.h"

namespace {
template <typename Map>
typename Map::mapped_type slot_of(const Map& map, symbol_t* object) {
  // Reading with operator[] would insert a null slot, and has_* would then answer true for an
  // object nobody recorded.
  auto found = map.find(object);
  return found == map.end() ? nullptr : found->second;
}
}  // namespace

VariableSymbol* ObjectTable::variable(symbol_t* object) const { return slot_of(variable_, object); }
bool ObjectTable::has_variable(symbol_t* object) const { return variable_.count(object) != 0; }
void ObjectTable::set_variable(symbol_t* object, VariableSymbol* variable) { variable_[object] = variable; }

ProcedureDefinition* ObjectTable::procedure(symbol_t* object) const { return slot_of(procedure_, object); }
bool ObjectTable::has_procedure(symbol_t* object) const { return procedure_.count(object) != 0; }
void ObjectTable::set_procedure(symbol_t* object, ProcedureDefinition* procedure) { procedure_[object] = procedure; }

VariableSymbol* ObjectTable::sinfo(symbol_t* signal) const { return slot_of(sinfo_, signal); }
bool ObjectTable::has_sinfo(symbol_t* signal) const { return sinfo_.count(signal) != 0; }
void ObjectTable::set_sinfo(symbol_t* signal, VariableSymbol* sinfo) { sinfo_[signal] = sinfo; }

VariableSymbol* ObjectTable::t_depends(symbol_t* signal) const { return slot_of(t_depends_, signal); }
bool ObjectTable::has_t_depends(symbol_t* signal) const { return t_depends_.count(signal) != 0; }
void ObjectTable::set_t_depends(symbol_t* signal, VariableSymbol* list) { t_depends_[signal] = list; }

// Copies the pointers as they are now, so a later set_* on the actual does not reach the formal. A
// slot the actual lacks leaves the formal's own untouched, while one recorded as null is copied.
// Procedures are not shared.
void ObjectTable::share(symbol_t* formal, symbol_t* actual) {
  for (auto* map : {&variable_, &sinfo_, &t_depends_}) {
    auto found = map->find(actual);
    if (found != map->end()) (*map)[formal] = found->second;
  }
}

std::vector<symbol_t*> ObjectTable::signals_with_sinfo() const {
  std::vector<symbol_t*> signals;
  for (auto& entry : sinfo_) signals.push_back(entry.first);
  return signals;
}
