#pragma once
// The register allocation pass "lsra": a linear scan over live intervals
// numbered in one backward walk of the flow graph. Every virtual register
// and every local variable that can live in a register gets a machine
// register; values that do not fit are spilled to memory homes, and a final
// pass over the edges reconciles register and memory locations.
#include <cstdio>
#include <list>
#include <unordered_set>
#include <vector>

#include "bvd/liveness.h"
#include "lsra/operand_index.h"
#include "cfg/conversion_passes.h"
#include "cfg/graph.h"
#include "ir_nodes.h"
#include "machine/note.h"
#include "machine/opnd.h"
#include "passes.h"
#include "support/options.h"

class SuifEnv;

// The lifetime of one candidate: allocation numbers from start (latest in
// program order: numbers grow backwards) to end.
struct LiveInterval {
  int slot = -1;
  int end = -1;
  int start = -1; // -1: the numbering walk has not met the candidate yet
  int first_start = -1;
  Opnd opnd; // the candidate; after a first spill, the variable holding it
  int class_mask = ~0;
  int reg = -1;
  int first_reg = -1;
  bool referenced = false; // used by the instruction being scanned
  bool has_home = false;   // it has a memory home
  bool active = false;     // it is on the active list
};

// A stretch of allocation numbers in which a hard register is busy.
struct FixedRange {
  int reg = -1; // -1 while the range is still open
  int end = -1;
  int start = -1;
  Opnd opnd;
};

class LsraAllocator {
public:
  LsraAllocator();
  ~LsraAllocator();

  // Options of the pass.
  int debug_option = 0;
  bool reserve_t0 = false; // accepted, not consulted
  bool note_spills = false;
  std::unordered_set<IdString> debug_procs;

  // Per file block: publishes the options and builds the register class table.
  void initialize();
  // Allocates the registers of one procedure in focus.
  void do_opt_unit(ProcedureDefinition* proc_def);

  // Spill statistics of the last procedure.
  int spill_loads() const { return spill_loads_; }
  int spill_stores() const { return spill_stores_; }

private:
  // Candidates and live ranges.
  void allocate();
  bool is_candidate(Opnd opnd);
  void note_candidate(Opnd opnd);
  void note_slot(Opnd opnd, int slot);
  void enrol_register(int reg);
  void note_hard_register(int reg);
  LiveInterval* new_interval(int slot, Opnd opnd);
  LiveInterval* interval_of(Opnd opnd);
  void enrol_temporaries();
  void enrol_operands(Instr* instr);
  void walk_candidates();
  void build_live_ranges();
  LiveInterval* representative_interval(int slot);
  void open_range(LiveInterval* rep, int c);
  void close_range(LiveInterval* rep, FixedRange* range, int end);
  void print_ranges(FILE* file);
  void clean_up();

  // Scan, spilling and boundary resolution.
  void linear_scan();
  void resolve_boundaries();
  void assign_register(LiveInterval* interval, CfgNode* node, Instr* at, int c);
  LiveInterval* copy_partner(LiveInterval* interval, CfgNode* node, Instr* at, int c);
  void drop_self_moves();
  int choose_register(LiveInterval* interval, const NatSetDense& avoid);
  bool evict_victim(LiveInterval* interval, bool size_matters);
  void start_fixed_range(FixedRange* range);
  void spill_interval(LiveInterval* interval);
  void deactivate(LiveInterval* interval);
  void insert_active(LiveInterval* interval);
  void mark_references(int entry, int c);
  void rewrite_operands(int entry);
  void place_pending(CfgNode* node, CfgInstrHandle at);
  Instr* home_instr(bool is_load, int reg, Opnd home);
  const NatSetDense& parts_of(int reg);
  Instr* make_spill_instr(bool is_load, Opnd reg_opnd, VariableSymbol* var);
  VariableSymbol* new_spill_var(Type* type);

  Cfg* cfg_ = nullptr;
  RegSymCatalog* catalog_ = nullptr;
  OperandIndex* operands_ = nullptr;
  Liveness* liveness_ = nullptr;
  std::vector<LiveInterval*> reg_intervals_; // by hard register number
  std::vector<FixedRange*> open_ranges_;     // by hard register number
  std::vector<LiveInterval*> intervals_;     // by catalog slot
  std::vector<int> class_map_;               // by catalog slot; found again per procedure
  std::list<LiveInterval*> unhandled_; // by increasing start
  std::list<LiveInterval*> active_;    // by increasing end
  std::list<FixedRange*> fixed_;       // by increasing start
  // The starts of each hard register's ranges in the same order, and the
  // first of them that the scan has not reached: the registers busy within
  // an interval are found without walking every range ahead.
  std::vector<std::vector<int>> fixed_starts_; // by hard register number
  std::vector<size_t> next_fixed_;             // by hard register number
  // What enrolling one instruction met: candidates with their slots, and
  // where the variables that live in memory stand.
  struct Met {
    Opnd opnd;
    int slot;
  };
  struct Place {
    OpndVector* holder;
    int index;
    bool is_dst;
  };
  std::vector<Met> met_;
  std::vector<Place> memory_places_;
  std::vector<Instr*> pending_;        // spill code waiting for its place
  std::vector<int> evicted_slots_;     // slots whose loads are pending
  NatSetDense in_use_;                 // parts of the registers in use
  std::vector<int> reg_class_table_;   // by register number
  std::vector<NatSetDense> end_sets_;  // by node number
  std::vector<NatSetDense> start_sets_;
  NatSetDense active_slots_;
  int spill_loads_ = 0;
  int spill_stores_ = 0;
};

class LsraSuifPass : public BackEndPass {
public:
  LsraSuifPass(SuifEnv* env, const char* name = "lsra");
  void initialize() override;
  void do_file_block(FileBlock* file_block) override;
  void do_procedure_definition(ProcedureDefinition* proc_def) override;
  LsraAllocator& allocator() { return allocator_; }

private:
  void take_options() override;
  LsraAllocator allocator_;
  int debug_option_ = 0;
  bool reserve_t0_option_ = false;
  bool note_spills_option_ = false;
  OptionString* debug_procs_ = nullptr;
};

void init_lsra(SuifEnv* env);

// Note keys of the numbering.
extern IdString k_rpo_inum, k_end_rpo_inum;
// The number of the next spill variable ("_spill%d"), for the whole process.
int next_spill_number();
