#include "path_names.h"

#include <cctype>
#include <cstring>

#include "design_reader.h"
#include "ident_table.h"
#include "library_lookup.h"
#include "lower_context.h"
#include "object_names.h"
#include "object_writer.h"
#include "payload_access.h"
#include "predefined.h"
#include "shared_bodies.h"
#include "static_values.h"
#include "string_literals.h"

namespace {

constexpr int32_t kAnonymousName = 126;
constexpr int32_t kInstanceNameAttribute = 357;
constexpr int32_t kPathNameAttribute = 358;

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string name_text(const symbol_t* s) { return s ? ident_name(s->name) : std::string(); }

// The binding indication of a component instance, or null.
const word_t* binding_of(const symbol_t* instance) {
  if (!instance || instance->kind != SK_INSTANCE || !instance->payload) return nullptr;
  return spec_binding(instance_spec(instance));
}

// Kinds that end a path without a name of their own after them.
bool names_no_object(const symbol_t* s) {
  switch (s->kind) {
  case SK_SUBPROGRAM: case SK_ARCHITECTURE: case SK_ENTITY: case SK_BLOCK: case SK_PACKAGE: case SK_PROCESS:
    return true;
  default: return false;
  }
}

// Where a path attribute of the prefix stops: the index of the entry just
// above the prefix's own entry (for an architecture or entity, above the
// top unit's entries or the component instance bound to it); the path's
// size when the prefix is not on it.
size_t stop_for(const std::vector<symbol_t*>& path, symbol_t* prefix) {
  for (size_t i = path.size(); i-- > 0;) {
    symbol_t* s = path[i];
    if (!s) continue;
    switch (prefix->kind) {
    case SK_ARCHITECTURE:
      if (s->kind == SK_ENTITY && i > 0 && path[i - 1] == prefix) return i + 1;
      if (s->kind == SK_INSTANCE && bound_architecture(s) == prefix) return i + 1;
      break;
    case SK_ENTITY:
      if (s == prefix) return i + 1;
      if (s->kind == SK_INSTANCE && bound_entity(s) == prefix) return i + 1;
      break;
    default:
      if (s == prefix) return i + 1;
      break;
    }
  }
  return path.size();
}

// The library's logical name: that of the library index listing the object
// file the declaration comes from; a file no index lists (a design
// analysed alone) is of the working library.
std::string logical_library_name(const symbol_t* s) {
  // The design names std_logic_1164's object file by "stdlogic" alone; it
  // is a file of the IEEE library.
  if (std_logic_library_id && s->library == std_logic_library_id) return "ieee";
  std::string name = s->library ? library_name_of_object(ident_name(s->library)) : "";
  return name.empty() ? "work" : name;
}

// True when the name is that of a design unit the current place lies in:
// the current unit, a unit, block or instance on the path, the entity and
// architecture an instance on it is bound to, the units of a shared body.
bool names_enclosing_unit(const LowerContext& cx, int32_t name) {
  std::vector<symbol_t*> units = shared_body_units(cx);
  units.push_back(cx.current_unit);
  // A subprogram on the path names the unit that declares it, which need
  // not enclose the place (a package's subprogram is lowered within the
  // design).
  for (symbol_t* s : cx.path()) {
    if (s && s->kind == SK_SUBPROGRAM) continue;
    units.push_back(s);
    if (s && s->kind == SK_INSTANCE) {
      units.push_back(bound_entity(s));
      units.push_back(bound_architecture(s));
    }
  }
  // A design unit's own record may carry the unit analysed before it, so
  // only the names of units count, and the unit of the other places.
  for (const symbol_t* u : units) {
    if (!u) continue;
    if (u->name == name) return true;
    bool design_unit = u->kind == SK_ARCHITECTURE || u->kind == SK_ENTITY || u->kind == SK_PACKAGE;
    if (!design_unit && u->unit == name) return true;
  }
  return false;
}

// ":library:package:name" for a declaration of a package the design uses
// (":library:package:name:" for a subprogram, as for one on the path);
// "" for any other declaration. The global package holds the other
// declarations of the packages, and every subprogram: a subprogram is of a
// package when no unit enclosing the current place declared it.
std::string package_path(const LowerContext& cx, const symbol_t* prefix) {
  bool item = prefix->kind == SK_SUBPROGRAM ? !names_enclosing_unit(cx, prefix->unit)
                                            : !names_no_object(prefix) && cx.package_items.count(prefix) != 0;
  if (!item) return "";
  std::string text = ":" + logical_library_name(prefix) + ":" + ident_name(prefix->unit) + ":" + name_text(prefix);
  if (prefix->kind == SK_SUBPROGRAM) text += ":";
  return lower_case(text);
}

}  // namespace

symbol_t* bound_entity(symbol_t* instance) {
  symbol_t* entity = word_at(binding_of(instance), BINDING_UNIT);
  return entity && entity->kind == SK_ENTITY ? entity : nullptr;
}

symbol_t* bound_architecture(symbol_t* instance) {
  symbol_t* entity = bound_entity(instance);
  if (!entity) return nullptr;
  symbol_t* architecture = word_at(binding_of(instance), BINDING_ARCHITECTURE);
  return architecture ? architecture : entity_latest_architecture(entity);
}

std::string build_path(const std::vector<symbol_t*>& path, size_t stop, symbol_t* final_symbol, PathForm form,
                       bool in_shared_body) {
  std::string text = in_shared_body ? "" : ":";
  size_t i = 0;
  symbol_t* first = path.empty() ? nullptr : path[0];
  if (first && first->kind == SK_ARCHITECTURE && path.size() > 1 && path[1] && path[1]->kind == SK_ENTITY) {
    if (form == kInstanceNameForm)
      text += name_text(path[1]) + "(" + name_text(first) + ")";
    else if (!in_shared_body)
      text += name_text(path[1]);
    i = 2;
  } else if (first && first->kind == SK_ENTITY) {
    if (!in_shared_body) text += name_text(first);
    i = 1;
  }
  text += ":";
  for (; i < path.size() && i < stop; ++i) {
    symbol_t* s = path[i];
    if (!s) continue;
    if (!(s->kind == SK_PROCESS && s->name == kAnonymousName)) text += name_text(s);
    if (s->kind == SK_BLOCK && i + 1 < path.size()) {
      symbol_t* instance = path[++i];
      symbol_t* entity = bound_entity(instance);
      if (form == kInstanceNameForm && entity)
        text += "@" + name_text(entity) + "(" + name_text(bound_architecture(instance)) + ")";
    }
    text += ":";
  }
  if (final_symbol && !names_no_object(final_symbol)) text += name_text(final_symbol);
  return lower_case(text);
}

std::string message_instance_name(const LowerContext& cx) {
  const std::vector<symbol_t*>& path = cx.path();
  if (cx.in_subprogram)
    for (size_t i = path.size(); i-- > 0;)
      if (path[i] && path[i]->kind == SK_SUBPROGRAM)
        return ":" + std::string(ident_name(path[i]->unit)) + ":" + name_text(path[i]) + ":";
  // The innermost design entity: an entity with its architecture below it
  // on the stack, or a component instance; what lies above it (processes,
  // loops, subprograms) is not named. In a shared body that is the
  // instance, which the body's path does not hold.
  size_t stop = cx.shared().active() ? 0 : path.size();
  for (size_t i = path.size(); i-- > 0;) {
    symbol_t* s = path[i];
    if (!s) continue;
    bool top_unit = s->kind == SK_ENTITY && i > 0 && path[i - 1] && path[i - 1]->kind == SK_ARCHITECTURE;
    if (top_unit || s->kind == SK_INSTANCE) {
      stop = i + 1;
      break;
    }
  }
  return build_path(path, stop, nullptr, kInstanceNameForm, cx.shared().active());
}

namespace {

// The name of a path that starts inside a subprogram of a package: the
// first such subprogram on it gives ":library:package:name:", the rest
// follows relative to it. "" when no subprogram on the path is of a package.
std::string package_subprogram_path(const LowerContext& cx, const std::vector<symbol_t*>& path, symbol_t* final_symbol,
                                    PathForm form) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (!path[i] || path[i]->kind != SK_SUBPROGRAM) continue;
    std::string package = package_path(cx, path[i]);
    if (package.empty()) return "";
    std::vector<symbol_t*> inside(path.begin() + static_cast<long>(i) + 1, path.end());
    // The relative name of what lies inside starts with its own ":".
    return package + build_path(inside, inside.size(), final_symbol, form, true).substr(1);
  }
  return "";
}

// PATH_NAME or INSTANCE_NAME of a subprogram: the path of the region that
// declares it (the entries below its own when it is on the path, else the
// path at its declaration), then its name. A subprogram declared inside
// another one names that one too.
std::string subprogram_path(LowerContext& cx, symbol_t* subprogram, PathForm form) {
  const std::vector<symbol_t*>& path = cx.path();
  size_t end = path.size();
  bool found = false;
  for (size_t i = path.size(); i-- > 0;)
    if (path[i] == subprogram) {
      end = i;
      found = true;
      break;
    }
  size_t depth = 0;
  if (!found && cx.declared_path_depth(subprogram, &depth) && depth <= path.size()) {
    end = depth;
    found = true;
  }
  std::string package = package_path(cx, subprogram);
  if (!found) {
    if (!package.empty()) return package;
    return build_path(path, stop_for(path, subprogram), subprogram, form, cx.shared().active());
  }
  std::vector<symbol_t*> declared(path.begin(), path.begin() + static_cast<long>(end));
  declared.push_back(subprogram);
  std::string nested = package_subprogram_path(cx, declared, nullptr, form);
  if (!nested.empty()) return nested;
  if (!package.empty()) return package;
  return build_path(declared, declared.size(), nullptr, form, cx.shared().active());
}

}  // namespace

std::string path_attribute_text(LowerContext& cx, symbol_t* prefix, PathForm form) {
  cx.path_attribute_used = true;
  const std::vector<symbol_t*>& path = cx.path();
  if (!prefix) return build_path(path, path.size(), nullptr, form, cx.shared().active());
  if (prefix->kind == SK_SUBPROGRAM) return subprogram_path(cx, prefix, form);
  std::string package = package_path(cx, prefix);
  if (!package.empty()) return package;
  // A package named by itself: its library and its name.
  if (prefix->kind == SK_PACKAGE) return lower_case(":" + logical_library_name(prefix) + ":" + ident_name(prefix->name) + ":");
  switch (prefix->kind) {
  case SK_BLOCK: case SK_PROCESS: case SK_GENERATE_LABEL: case SK_LOOP_LABEL:
    return build_path(path, stop_for(path, prefix), prefix, form, cx.shared().active());
  case SK_ARCHITECTURE: case SK_ENTITY: {
    // A shared body's path starts at its instance: its own entity and
    // architecture are not on it, they name the instance itself.
    size_t stop = stop_for(path, prefix);
    if (cx.shared().active() && stop == path.size()) stop = 0;
    return build_path(path, stop, prefix, form, cx.shared().active());
  }
  default: break;
  }
  // An object: the path where it was declared, which encloses the current
  // place; an object declared elsewhere is named from the current place.
  size_t end = path.size();
  size_t depth = 0;
  if (cx.declared_path_depth(prefix, &depth) && depth <= path.size()) end = depth;
  // An object of a package's subprogram is named from that subprogram.
  std::vector<symbol_t*> declared(path.begin(), path.begin() + static_cast<long>(end));
  std::string in_package = package_subprogram_path(cx, declared, prefix, form);
  if (!in_package.empty()) return in_package;
  return build_path(declared, declared.size(), prefix, form, cx.shared().active());
}

Expression* path_attribute(LowerContext& cx, symbol_t* prefix, PathForm form) {
  std::string text = path_attribute_text(cx, prefix, form);
  // A package's declaration has one name in every instance of a shared body.
  if (prefix && !package_path(cx, prefix).empty()) return string_literal(cx, text);
  return name_literal(cx, text, form);
}

Expression* name_literal(LowerContext& cx, const std::string& text, PathForm form) {
  if (Expression* in_shared_body = shared_body_name(cx, text, form)) return in_shared_body;
  return string_literal(cx, text);
}

namespace {

// The source file of the statement being lowered, without its folders,
// then ":"; empty when no statement with a file is being lowered.
std::string message_position(const LowerContext& cx) {
  const stmt_t* s = cx.current_statement;
  if (!s || s->file == 0 || s->file == kAnonymousName) return std::string();
  std::string file = ident_name(s->file);
  size_t slash = file.find_last_of("/\\");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  return file + ":";
}

// Whether the code being lowered runs for a component instance (or for
// each instance of a shared body): the same source line then belongs to
// several instances, and a message names which one.
bool in_component_instance(const LowerContext& cx) {
  if (cx.in_subprogram) return false;
  if (cx.shared().active()) return true;
  const std::vector<symbol_t*>& path = cx.path();
  for (size_t i = path.size(); i-- > 0;) {
    const symbol_t* s = path[i];
    if (!s) continue;
    if (s->kind == SK_INSTANCE) return true;
    if (s->kind == SK_ENTITY && i > 0 && path[i - 1] && path[i - 1]->kind == SK_ARCHITECTURE) return false;
  }
  return false;
}

}  // namespace

Expression* message_instance_name_literal(LowerContext& cx) {
  // Messages name the place as FILE:LINE (the kernel adds the line); code
  // of a component instance puts the instance's path in front.
  const std::string position = message_position(cx);
  const bool named_instance = position.empty() || in_component_instance(cx);
  std::string text = named_instance ? message_instance_name(cx) : std::string();
  if (!position.empty()) text += named_instance ? " " + position : position;
  // Inside a subprogram the text is the same for every instance. A process
  // names itself in each of its checks: one constant serves them all.
  if (named_instance && !cx.in_subprogram)
    if (Expression* in_shared_body = shared_body_name(cx, text, kInstanceNameForm)) return in_shared_body;
  return shared_string_literal(cx, text);
}

symbol_t* string_literal_node(const std::string& text) {
  symbol_t* literal = new_symbol(SK_CONSTANT);
  auto* value = reinterpret_cast<value_t*>(literal->payload);
  value->kind = VK_STRING;
  value->text = strdup(text.c_str());
  value->type = string_type;
  return literal;
}

symbol_t* reduce_name_attribute(LowerContext& cx, symbol_t* node) {
  if (!node || node->kind != SK_ATTRIBUTE_NAME || !node->payload) return nullptr;
  symbol_t* attribute = attribute_name_attribute(node);
  if (!attribute || (attribute->name != kPathNameAttribute && attribute->name != kInstanceNameAttribute))
    return nullptr;
  symbol_t* prefix = name_prefix(node);
  switch (prefix ? prefix->kind : 0) {
  case SK_ALIAS: case SK_SELECTED_NAME: case SK_INDEXED_NAME: case SK_SLICE_NAME: case SK_ATTRIBUTE_NAME:
    prefix = object_of_name(prefix);
    break;
  default: break;
  }
  PathForm form = attribute->name == kInstanceNameAttribute ? kInstanceNameForm : kPathNameForm;
  std::string text = path_attribute_text(cx, prefix, form);
  if (prefix && !package_path(cx, prefix).empty()) return string_literal_node(text);
  if (symbol_t* in_shared_body = shared_body_name_object(cx, text, form)) return in_shared_body;
  return string_literal_node(text);
}
