#include "flatten_statement_lists.h"

#include <iterator>

#include "do_lower.h"

Statement* Flatten::handle_statement_list(AnnotableObject*, StatementList* list) {
  std::list<Statement*>& cells = list->get_statements_list();
  auto it = cells.begin();
  while (it != cells.end()) {
    Statement* statement = *it;
    if (!statement || !StatementList::is_kind_of(statement->get_class_code())) {
      ++it;
      continue;
    }
    // Move the inner statements in front of the cell that follows, then drop
    // the inner list's cell: the walk goes on with the first moved statement,
    // so lists at any depth are spliced in order.
    StatementList* inner = static_cast<StatementList*>(statement);
    auto following = std::next(it);
    for (int n = inner->get_statement_count(); n > 0; --n) {
      Statement* moved = inner->remove_statement(0);
      cells.insert(following, moved);
      if (moved) moved->set_parent(list);
    }
    it = cells.erase(it);
    // The emptied list is left alone, not deleted: it may still be known
    // elsewhere.
    inner->set_parent(nullptr);
  }
  walk_list_entries(list);
  return list;
}

FlattenPass::FlattenPass(SuifEnv* env, const String& description)
    : PipelinablePass(env, flatten_pass_name()), description_(description) {}

void FlattenPass::do_procedure_definition(ProcedureDefinition* definition) {
  if (!definition) return;
  Flatten flatten;
  flatten.walk_procedure_definition(definition);
}
