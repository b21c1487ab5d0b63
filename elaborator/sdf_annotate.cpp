/*
 * Reads an SDF file and writes its delays and timing checks to generics of the instances that its
 * cells name. The file is parsed whole and the time scale set before the first cell is handled.
 * Each cell is then resolved to instance symbols, by path or by cell type, and for each of them
 * the cell's entries are turned into a generic name, made of a prefix and suffixes for ports,
 * conditions and edges, under which the value is written. Constructs without a VITAL 95
 * counterpart are reported as errors and passed over, while an instance that is not found gives
 * only a warning.
 */
#include "sdf_annotate.h"

#include <cstdlib>
#include <string>

#include "elab_messages.h"
#include "ident_table.h"
#include "messages.h"
#include "payload_access.h"
#include "sdf_delay_values.h"
#include "sdf_generic_names.h"
#include "sdf_reader.h"

namespace {

// The cell being annotated and the instance symbol its values go to.
struct annotation_target {
    const sdf_cell* cell;
    symbol_t* instance;
};

int32_t name_id(const std::string& text) { return intern_name_id(text.c_str()); }

// The instance symbol of a kind-19 block (the block) or a kind-35
// reference (its instance), or null for other statements.
symbol_t* instance_of(const stmt_t* s) {
    if (!s->payload) return nullptr;
    if (s->kind == STMT_BLOCK) return block_symbol(s);
    if (s->kind == STMT_INSTANCE_REF) return instance_ref_instance(s);
    return nullptr;
}

// The name of the component that the statement instantiates, or 0.
int32_t cell_type_of(const stmt_t* s) {
    // A block is asked for its instance here, not for its own symbol as in instance_of, because
    // only the instance leads to the component. The result 0 stands for a statement that
    // instantiates none.
    symbol_t* instance = s->kind == STMT_BLOCK          ? block_instance(s)
                         : s->kind == STMT_INSTANCE_REF ? instance_ref_instance(s)
                                                        : nullptr;
    symbol_t* unit = instance && instance->kind == SK_INSTANCE ? instance_unit(instance) : nullptr;
    return unit ? unit->name : 0;
}

// The list starts with a head node that is no statement, so the search begins at its successor.
// The first match wins; with blocks_only set, references are passed over even when their name
// fits.
stmt_t* first_named(stmt_t* list, int32_t name, bool blocks_only) {
    for (stmt_t* s = list ? list->next : nullptr; s; s = s->next) {
        if (s->kind != STMT_BLOCK && (blocks_only || s->kind != STMT_INSTANCE_REF)) continue;
        symbol_t* instance = instance_of(s);
        if (instance && instance->name == name) return s;
    }
    return nullptr;
}

// An identifier with tag 0 already carries its name id; the others are interned from their text,
// so that both kinds compare as plain numbers.
int32_t ident_id(const sdf_ident& name) { return name.tag == 0 ? name.id : name_id(sdf_ident_text(name)); }

// The statement that an INSTANCE path names: the first name among the
// list's blocks, each further one in the statements of the block found; a
// reference to a shared instance body can only match the last name.
stmt_t* sdf_find_instance(stmt_t* list, const sdf_path& path) {
    // For the path a.b.c the count is 3: a and b must be blocks, since the search goes on inside
    // them, and only c may be a reference.
    size_t count = path.steps.size() + 1;
    stmt_t* found = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const sdf_ident& name = i == 0 ? path.first : path.steps[i - 1].name;
        // The break below ensures that a block was found for the previous name before its
        // statements are entered.
        if (i > 0) list = found->kind == STMT_BLOCK ? block_statements(found) : nullptr;
        found = first_named(list, ident_id(name), i + 1 < count);
        if (!found) break;
    }
    // A failed search is only a warning. The caller gets null, skips this entry and goes on with
    // the cell's next one.
    if (found) return found;
    std::string text = sdf_ident_text(path.first);
    for (const sdf_path_step& step : path.steps) text += "." + sdf_ident_text(step.name);
    print_warning(format_message("C0194: SDF instance %s not found", text.c_str()));
    return nullptr;
}

void sdf_annotate_del_def(const annotation_target& t, const sdf_del_def& d, sdf_mode mode) {
    switch (d.tag) {
    case 0: case 1: {
        const sdf_iopath& p = d.iopath;
        // The parts are joined in a fixed order: input port, output port, condition, edge. The
        // condition suffix belongs to tag 1 alone, and the edge is that of the input.
        std::string name = "tpd" + sdf_port_suffix(p.input.port) + sdf_port_suffix(p.output);
        if (d.tag == 1) name += sdf_condition_suffix(d.condition);
        name += sdf_edge_suffix(p.input, false);
        sdf_write_path_delay(name_id(name), t.instance, mode, &p.input.port, &p.output, p.values);
        break;
    }
    case 2:
        sdf_write_path_delay(name_id("tipd" + sdf_port_suffix(d.port)), t.instance, mode, &d.port, nullptr, d.values);
        break;
    case 3:
        // The generic is named after the destination port only; the source port does not enter the
        // name but is handed on with the values.
        sdf_write_path_delay(name_id("tipd" + sdf_port_suffix(d.destination.port)), t.instance, mode, &d.source.port,
                             &d.destination.port, d.values);
        break;
    case 4: print_error("C0193 : NETDELAY is not supported by VITAL 95"); break;
    case 5: {
        // A DEVICE entry without a port names no generic.
        if (!d.port_present) break;
        std::string name = "tdevice";
        // The instance name comes from the cell's first entry, whichever instance is being
        // annotated. The front element exists because annotation starts only from the loop over
        // these same instances.
        const sdf_instance& first = t.cell->instances.front();
        if (first.target_present && first.tag == 0) name += "_" + sdf_ident_text(first.path.last());
        name += sdf_port_suffix(d.destination.port);
        sdf_write_path_delay(name_id(name), t.instance, mode, &d.destination.port, nullptr, d.values);
        break;
    }
    default: break;
    }
}

void sdf_annotate_deltype(const annotation_target& t, const sdf_deltype& d) {
    switch (d.tag) {
    case 0: print_error("C0193 : PATHPULSE is not supported by VITAL 95"); break;
    case 1: print_error("C0193 : GLOBALPATHPULSE is not supported by VITAL 95"); break;
    case 2:
    case 3:
        // Both tags carry the same definitions and differ only in the mode passed down, absolute
        // or increment.
        for (const sdf_del_def& def : d.definitions)
            sdf_annotate_del_def(t, def, d.tag == 2 ? SDF_MODE_ABSOLUTE : SDF_MODE_INCREMENT);
        break;
    default: break;
    }
}

// The suffixes of a timing check on one or two ports: P P K K T T.
std::string tchk_suffixes(const sdf_port_tchk& p1, const sdf_port_tchk* p2) {
    std::string text = sdf_port_suffix(p1.port_spec.port);
    if (p2) text += sdf_port_suffix(p2->port_spec.port);
    text += sdf_tchk_cond_suffix(p1);
    if (p2) text += sdf_tchk_cond_suffix(*p2);
    text += sdf_edge_suffix(p1.port_spec, true);
    if (p2) text += sdf_edge_suffix(p2->port_spec, true);
    return text;
}

void sdf_annotate_tchk(const annotation_target& t, const sdf_tc_spec& entry) {
    if (entry.tag != 0) {
        if (entry.tag == 1) print_error("C0193: TCHK contraint is not supported by VITAL 95");
        return;
    }
    const sdf_tchk& c = entry.check;
    // Indexed by the check's tag, hence the range test before use. Tags 2 and 7 are combined
    // checks: the name here takes their first value, and the hold name below the second.
    static const char* const first_names[] = {"tsetup", "thold", "tsetup", "trecovery", "tskew", "tpw", "tperiod", "tncsetup"};
    if (c.tag < 0 || c.tag > 7) return;
    // Tags 5 and 6 (tpw and tperiod) concern a single port, so their second port is neither named
    // nor passed on.
    bool one_port = c.tag == 5 || c.tag == 6;
    const sdf_port_tchk* second = one_port ? nullptr : &c.second_port;
    const sdf_port* second_port = one_port ? nullptr : &c.second_port.port_spec.port;
    std::string suffixes = tchk_suffixes(c.first_port, second);
    sdf_write_tchk_value(name_id(first_names[c.tag] + suffixes), t.instance, &c.first_port.port_spec.port, second_port,
                         c.first_value);
    // With tag 2, the first value went to "tsetup" plus the suffixes, and the second goes to
    // "thold" plus the same suffixes; tag 7 pairs "tncsetup" with "tnchold" in the same way.
    if (c.tag == 2 || c.tag == 7)
        sdf_write_tchk_value(name_id((c.tag == 2 ? "thold" : "tnchold") + suffixes), t.instance,
                             &c.first_port.port_spec.port, second_port, c.second_value);
}

void sdf_annotate_instance(const sdf_cell& cell, symbol_t* instance) {
    annotation_target t{&cell, instance};
    for (const sdf_timing_spec& timing : cell.timing_specs) {
        for (const sdf_deltype& d : timing.deltypes) sdf_annotate_deltype(t, d);
        for (const sdf_tc_spec& c : timing.checks) sdf_annotate_tchk(t, c);
    }
}

void sdf_annotate_cell(stmt_t* statements, const sdf_cell& cell) {
    for (const sdf_instance& entry : cell.instances) {
        if (!entry.target_present) continue;
        if (entry.tag == 0) {
            stmt_t* s = sdf_find_instance(statements, entry.path);
            if (s && instance_of(s)) sdf_annotate_instance(cell, instance_of(s));
            continue;
        }
        // The wildcard: every instance of the cell type on this level.
        std::string celltype = cell.celltype;
        // The cell type may come with its quotes, which the component's name lacks: "inv" in
        // quotes has 5 characters, and the 3 from position 1 are kept. The size test keeps a lone
        // quote from being taken as a pair.
        if (celltype.size() >= 2 && celltype.front() == '"' && celltype.back() == '"')
            celltype = celltype.substr(1, celltype.size() - 2);
        if (celltype.empty()) continue;
        int32_t type_name = name_id(celltype);
        // Only the given list is scanned; instances nested inside its blocks are not reached by
        // the wildcard.
        for (stmt_t* s = statements ? statements->next : nullptr; s; s = s->next)
            if (instance_of(s) && cell_type_of(s) == type_name) sdf_annotate_instance(cell, instance_of(s));
    }
}

// Femtoseconds per SDF unit: 1 without TIMESCALE.
double timescale_factor(const sdf_header& header) {
    if (!header.timescale_present) return 1.0;
    const sdf_timescale& t = header.timescale;
    // A number of 100 with unit 1 gives 100 * 1e3 = 1e5 femtoseconds, that is 100 ps. Without a
    // unit the number itself is the factor.
    double factor = strtod(t.number.text.c_str(), nullptr);
    if (t.number.sign_present && t.number.sign == 1) factor = -factor;
    static const double unit_factors[] = {1e6, 1e3, 1e9};
    if (t.unit_present) factor *= unit_factors[t.unit];
    return factor;
}

}  // namespace

int annotate_sdf(stmt_t* statements, const char* file_name, int32_t delay_select) {
    // The message context is emptied while the file is read and annotated, and put back before the
    // return.
    std::string saved_context = context_text;
    context_text.clear();
    print_line(format_message("Reading %s...\n", file_name));
    int32_t errors = error_count;
    std::unique_ptr<sdf_delayfile> file = Readsdf(file_name);
    // The count is compared with its value before reading, so errors from earlier steps do not
    // matter. The parsed file is used only if reading added none.
    if (error_count == errors) {
        start_sdf_values(delay_select);
        sdf_settings.timescale_factor = timescale_factor(file->header);
        for (const sdf_cell& cell : file->cells) sdf_annotate_cell(statements, cell);
    }
    // Tested again because annotating can report errors too; the closing message and the result 1
    // require that neither step did.
    if (error_count == errors) {
        if (file->header.design_present)
            print_line(format_message("SDF design %s loaded.", file->header.design.c_str()));
        else
            print_line("SDF design loaded.");
    }
    context_text = saved_context;
    return error_count == errors;
}
