#include "step_planning.h"

#include <cstring>
#include <vector>

#include "breakpoints.h"
#include "hooks.h"
#include "image_format.h"
#include "name_table.h"
#include "source_lines.h"

using namespace image_format;

namespace {

// Entries and nesting links the planning of the last step read.
uint32_t entries_read = 0;

// The walk over one file group's entries for one step.
class step_planner {
public:
    step_planner(const line_file_group& group, bool into, const stopped_process* stack)
        : e_(group.entries), n_(group.nesting), file_(name_of_id(group.file_id)), into_(into), stack_(stack) {}

    bool planted() const { return planted_; }

    // A stop where the call of entry p has returned: the step goes on as a
    // step over that call.
    void plan_after_call(size_t p) { plant_next(p); }

    void plan(size_t p) {
        // An if or case whose mark shares the address marks where it starts,
        // right after the statement p: the step goes to that if, so the walk
        // stops short of it.
        while (p + 1 < e_.size() && (kind(p) == kStmtPlain || kind(p) == kStmtEndIf) && same_address(p, p + 1) &&
               !(kind(p) == kStmtPlain && kind(p + 1) == kStmtIf))
            ++p;
        switch (kind(p)) {
        case kStmtPlain:
        case kStmtProcessStart:
        case kStmtBranch:
        case kStmtEndIf:
            plant_next(p);
            break;
        case kStmtCall:
            plan_call(p);
            break;
        case kStmtWait:
            if (p + 1 < e_.size() && same_address(p, p + 1) && kind(p + 1) == kStmtLoopEnd)
                loop_back(p + 1);
            else if (ends_process(p))
                // The wait of a concurrent statement comes after its loop end:
                // the process goes back to its start, not on into the code
                // of the process after it.
                loop_back(p - 1);
            else
                plant_next(p);
            // A step into from a wait runs the process on its own.
            if (into_) planted_ = false;
            break;
        case kStmtIf: {
            for (size_t b = found(n_.next_branch[p]); b < e_.size(); b = found(n_.next_branch[b])) plant_at(b);
            const size_t end = found(n_.if_end[p]);
            if (end < e_.size()) plant_at(end);
            break;
        }
        case kStmtLoopBody:
            if (into_) plant_address(e_[p].address, e_[p].line);
            plant_after_loop(p);
            break;
        case kStmtLoopEnd:
            loop_back(p);
            break;
        case kStmtReturn:
            // A return's mark shares its address with the end of the
            // statement before it when the return has no code of its own
            // (`return r` in a register): the step goes back to the caller,
            // where it would otherwise run on to the process's next wait.
            plant_at(p);
            break;
        default:
            break;
        }
    }

private:
    uint8_t kind(size_t i) const {
        ++entries_read;
        return e_[i].kind;
    }
    // An index of the nesting, as the size when there is none.
    size_t found(uint32_t index) const {
        ++entries_read;
        return index;
    }
    bool same_address(size_t a, size_t b) const { return e_[a].address == e_[b].address; }

    void plant_address(uint32_t address, int32_t line) {
        if (plant_follow_breakpoint(address, line, file_)) planted_ = true;
    }

    // The end of the if or case that the branch at p belongs to (the size
    // when there is none).
    size_t end_of_branch(size_t p) const {
        const size_t owner = found(n_.enclosing_if[p]);
        return owner < e_.size() ? found(n_.if_end[owner]) : e_.size();
    }

    void plan_call(size_t p) {
        if (into_) {
            // The callee is the target of the call that ends at the entry.
            uint8_t call[5];
            read_original_code(e_[p].address - 5, call, 5);
            if (call[0] == 0xE8) {
                int32_t displacement;
                memcpy(&displacement, call + 1, 4);
                const uint32_t callee = e_[p].address + static_cast<uint32_t>(displacement);
                const line_file_group* group;
                size_t entry;
                if (find_line_entry(callee, &group, &entry)) {
                    // The first statement ends after the subprogram's start:
                    // an entry that shares the start's address has no code.
                    const std::vector<line_entry>& callee_entries = group->entries;
                    if (callee_entries[entry].kind == kStmtSubprogramStart) {
                        const uint32_t start = callee_entries[entry].address;
                        while (entry < callee_entries.size() && callee_entries[entry].address == start) ++entry;
                    }
                    if (entry < callee_entries.size()) {
                        step_planner callee_planner(*group, into_, stack_);
                        callee_planner.depth_ = depth_;
                        callee_planner.plant_first_statement(entry);
                        if (callee_planner.planted_) {
                            planted_ = true;
                            return;
                        }
                    }
                }
            }
            // A callee the step cannot stop in: the step goes on in the
            // caller, as a step over does, rather than run the process on
            // to its next wait.
            plant_next(p);
            return;
        }
        // The statement after the call: after the whole if or case when
        // the call ends one of its branches, not the start of the branch
        // below.
        size_t last = p;
        while (last + 1 < e_.size() && kind(last + 1) == kStmtCall) ++last;
        plant_next(last);
    }

    void plant_next(size_t p) {
        size_t q = p + 1;
        while (q < e_.size() && same_address(q, p)) {
            // An if or case starts right after p (after a loop, say): the
            // next statement is that if itself, and the branch that follows
            // is its first, not another branch of an if p belongs to.
            if (kind(q) == kStmtIf) {
                plant_address(e_[q].address, e_[q].line);
                return;
            }
            ++q;
        }
        if (q >= e_.size()) return;
        // The end of a branch goes on after the whole if or case.
        if (kind(q) == kStmtBranch) q = end_of_branch(q);
        if (q < e_.size()) plant_at(q);
    }

    void plant_at(size_t p) {
        if (p >= e_.size() || ++depth_ > kMaxDepth) return;
        if (kind(p) == kStmtLoopEnd && !(p + 1 < e_.size() && same_address(p, p + 1))) {
            // A process's loop end with code of its own (the wait on its
            // sensitivity list) runs in this activation: the step stops
            // there first, where the process loops back, as it does after
            // the other branches of an if or case that ends the process.
            const size_t head = loop_head(p);
            if (p > 0 && !same_address(p - 1, p) && head < e_.size() && kind(head) == kStmtProcessStart)
                plant_statement_start(p);
            loop_back(p);
        } else if (kind(p) == kStmtReturn) {
            uint32_t return_address;
            if (!stack_ || !stack_->read_word(stack_->frame_pointer() + 4, &return_address))
                sim_fatal("S0001 : Internal error: set_follow_BPs");
            int32_t line = 0;
            const char* file = file_;
            int k;
            code_to_line(return_address, &line, &file, &k);
            if (plant_follow_breakpoint(return_address, line, file)) planted_ = true;
        } else if (kind(p) == kStmtEndIf && loop_end_at(p) < e_.size()) {
            loop_back(loop_end_at(p));
        } else if (kind(p) == kStmtEndIf && exits_branch(p)) {
            // The code after an if that ends a branch of an enclosing if or
            // case only jumps out of it: the process goes on after that one.
            plant_next(p);
        } else if (kind(p) == kStmtBranch || kind(p) == kStmtEndIf) {
            // These mark where code starts (a branch, the code after an if
            // or case), not where a statement ends: the stop is right there.
            plant_address(e_[p].address, e_[p].line);
            // A branch may jump past the code after its if or case to the end
            // of an enclosing one, or to the loop back of the process at the
            // end of its activation: the step stops at whichever comes first.
            if (kind(p) == kStmtEndIf) {
                size_t q = p + 1;
                while (q < e_.size() && same_address(q, p)) ++q;
                if (q < e_.size() && kind(q) == kStmtEndIf) plant_at(q);
                else if (q < e_.size() && kind(q) == kStmtLoopEnd) loop_back(q);
            }
        } else {
            plant_statement_start(p);
        }
        --depth_;
    }

    // The first statement of a callee. A function whose first statement
    // returns stops at that statement, in the callee: the return rule
    // (back to the caller's statement) is for a step from inside it, and
    // would read the caller's frame as the callee's.
    void plant_first_statement(size_t p) {
        if (kind(p) == kStmtReturn) plant_statement_start(p);
        else plant_at(p);
    }

    // Where the statement of entry p starts: the address of the entry
    // before it, past those that share p's address; named with p's line.
    void plant_statement_start(size_t p) {
        size_t j = p;
        while (j > 0 && same_address(j - 1, p)) --j;
        if (j > 0) plant_address(e_[j - 1].address, e_[p].line);
    }

    // True when the wait at p is the last entry of its process, after the
    // process's loop end: the next entry, if any, starts another process.
    bool ends_process(size_t p) const {
        return p > 0 && kind(p - 1) == kStmtLoopEnd && (p + 1 == e_.size() || kind(p + 1) == kStmtProcessStart);
    }

    // True when the entry after the run of entries that share p's address
    // starts another branch: the code at p leaves the branch it ends.
    bool exits_branch(size_t p) const {
        size_t q = p + 1;
        while (q < e_.size() && same_address(q, p)) ++q;
        return q < e_.size() && kind(q) == kStmtBranch;
    }

    // A loop end in the run of entries that share p's address.
    size_t loop_end_at(size_t p) const {
        for (size_t r = p + 1; r < e_.size() && same_address(r, p); ++r)
            if (kind(r) == kStmtLoopEnd) return r;
        return e_.size();
    }

    // The head of the loop that the loop end at p closes (a process start
    // or a loop body), or the size when there is none.
    size_t loop_head(size_t p) const { return found(n_.loop_head[p]); }

    void loop_back(size_t p) {
        if (++depth_ > kMaxDepth) return;
        const size_t head = loop_head(p);
        if (head < e_.size()) {
            plant_address(e_[head].address, e_[head].line);
            if (kind(head) == kStmtLoopBody) {
                const size_t k = found(n_.next_body_start[p]);
                if (k < e_.size()) plant_next(k);
            }
        }
        --depth_;
    }

    // The statement after a loop: past its matching end, the code after the
    // loop is marked as the start of a body.
    void plant_after_loop(size_t head) {
        const size_t end = found(n_.loop_end[head]);
        if (end >= e_.size()) return;
        const size_t k = found(n_.next_body_start[end]);
        if (k < e_.size()) plant_next(k);
    }

    static constexpr int kMaxDepth = 64;  // rules that lead back to each other stop here
    const std::vector<line_entry>& e_;
    const line_nesting& n_;
    const char* file_;
    bool into_;
    const stopped_process* stack_;
    bool planted_ = false;
    int depth_ = 0;
};

}  // namespace

uint32_t step_planning_reads() { return entries_read; }

bool set_follow_BPs(bool into, uint32_t address, const stopped_process* stack) {
    entries_read = 0;
    const line_file_group* group;
    size_t index;
    if (!find_line_entry(address, &group, &index)) return false;
    // A stop where an if or case ends and the next branch of an enclosing
    // one starts belongs to the end of that if, not to the branch: its code
    // jumps out of the enclosing statement.
    const std::vector<line_entry>& e = group->entries;
    if (index > 0 && index < e.size() && e[index].kind == kStmtBranch && e[index - 1].address == address &&
        e[index - 1].kind == kStmtEndIf)
        --index;
    step_planner planner(*group, into, stack);
    if (e[index].kind == kStmtCall && e[index].address == address) planner.plan_after_call(index);
    else planner.plan(index);
    return planner.planted();
}
