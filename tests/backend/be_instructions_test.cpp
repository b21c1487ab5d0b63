// Instructions, instruction lists, the operand mapper and notes.
#include <gtest/gtest.h>

#include <sstream>

#include "be_world.h"

namespace {

// A new procedure for each test, taken out of focus again afterwards. The tests build instructions
// by hand, and whatever they do not leave in a list they have to delete themselves.
class BeInstructions : public ::testing::Test {
protected:
  void SetUp() override { proc = world().procedure("instructions"); }
  void TearDown() override { defocus_procedure(proc); }
  ProcedureDefinition* proc = nullptr;
  Opnd reg(int n) { return make_reg_opnd(n, type_s32()); }
};

// One constructor form with the class, opcode and operand counts it must give. The instruction is
// made through a function, so it is built inside the loop under its own trace and deleted there.
struct ShapeCase {
  const char* what;
  std::function<Instr*()> make;
  uint32_t class_code;
  int opcode, srcs, dsts;
};

TEST_F(BeInstructions, ConstructorsByShape) {
  CodeLabelSymbol* l = world().label("L_shapes");
  // Three separate operands, so that same_object can tell the first source, the second source and
  // the destination apart if a constructor mixes them up.
  Opnd a = reg(1), b = reg(2), d = reg(3);
  std::vector<ShapeCase> cases = {
      {"alm ()", [&] { return new_instr_alm(vm::NOP); }, InstrAlm::CODE, vm::NOP, 0, 0},
      {"alm (src)", [&] { return new_instr_alm(vm::RET, a); }, InstrAlm::CODE, vm::RET, 1, 0},
      {"alm (src, src)", [&] { return new_instr_alm(vm::ADD, a, b); }, InstrAlm::CODE, vm::ADD, 2, 0},
      {"alm (dst)", [&] { return new_instr_alm(d, vm::LDC); }, InstrAlm::CODE, vm::LDC, 0, 1},
      {"alm (dst, src)", [&] { return new_instr_alm(d, vm::MOV, a); }, InstrAlm::CODE, vm::MOV, 1, 1},
      {"alm (dst, src, src)", [&] { return new_instr_alm(d, vm::ADD, a, b); }, InstrAlm::CODE, vm::ADD, 2, 1},
      {"cti (target)", [&] { return new_instr_cti(vm::JMP, l); }, InstrCti::CODE, vm::JMP, 0, 0},
      {"cti (target, src)", [&] { return new_instr_cti(vm::BTRUE, l, a); }, InstrCti::CODE, vm::BTRUE, 1, 0},
      {"cti (target, src, src)", [&] { return new_instr_cti(vm::BEQ, l, a, b); }, InstrCti::CODE, vm::BEQ, 2, 0},
      {"cti (dst, target, src)", [&] { return new_instr_cti(d, vm::CAL, l, a); }, InstrCti::CODE, vm::CAL, 1, 1},
      {"label", [&] { return new_instr_label(l); }, InstrLabel::CODE, opcode_label, 0, 0},
      {"dot", [&] { return new_instr_dot(vm::MRK); }, InstrDot::CODE, vm::MRK, 0, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Instr* instr = c.make();
    EXPECT_EQ(instr->get_class_code(), c.class_code);
    EXPECT_EQ(get_instr_opcode(instr), c.opcode);
    EXPECT_EQ(srcs_size(instr), c.srcs);
    EXPECT_EQ(dsts_size(instr), c.dsts);
    // An instruction belongs to no list until it is put into one.
    EXPECT_EQ(instr->get_parent(), nullptr);
    // Both predicates are checked on every row, so the forms that are neither transfers nor labels
    // must answer false.
    EXPECT_EQ(is_cti(instr), c.class_code == InstrCti::CODE);
    EXPECT_EQ(is_label(instr), c.opcode == opcode_label);
    // The order of sources is only in doubt when there are two. All the two-source rows pass a and
    // then b.
    if (c.srcs == 2) {
      EXPECT_TRUE(get_src(instr, 0).same_object(a));
      EXPECT_TRUE(get_src(instr, 1).same_object(b));
    }
    if (c.dsts == 1) {
      EXPECT_TRUE(get_dst(instr).same_object(d));
    }
    // Not in any list, so nothing else would delete it.
    delete_ir_object(instr);
  }
}

TEST_F(BeInstructions, FailureMessages) {
  CodeLabelSymbol* l = world().label("L_fail");
  Instr* label = new_instr_label(l);
  Instr* dot = new_instr_dot(vm::MRK);
  Instr* mov = new_instr_alm(reg(1), vm::MOV, reg(2));
  InstrList* list = new_instr_list();
  // Pairs an access the instruction or list cannot serve with the exact text of the failed check.
  // Labels and dots have no operand lists at all, whereas the mov has one destination and is asked
  // for a second.
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  };
  std::vector<Case> cases = {
      {"srcs_begin of a label", [&] { srcs_begin(label); }, "Instr has no srcs"},
      {"get_src of a label", [&] { get_src(label, 0); }, "Instr has no srcs"},
      {"set_src of a label", [&] { set_src(label, 0, reg(1)); }, "Instr has no srcs"},
      {"dsts_begin of a dot", [&] { dsts_begin(dot); }, "Instr has no dsts"},
      {"get_dst of a label", [&] { get_dst(label); }, "Instr has no dsts"},
      {"get_dst past the end", [&] { get_dst(mov, 1); }, "Index too large"},
      {"remove at the end", [&] { remove(list, instrs_end(list)); }, "Invalid list handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure_of(c.action), c.message);
  }
  // Asking for the size is allowed where asking for an operand fails: kinds without operands
  // answer 0.
  EXPECT_EQ(srcs_size(label), 0);
  EXPECT_EQ(dsts_size(dot), 0);
  EXPECT_EQ(dsts_size(mov), 1) << "a failed read does not grow the destinations";
  for (AnnotableObject* n : std::initializer_list<AnnotableObject*>{label, dot, mov, list}) delete_ir_object(n);
}

TEST_F(BeInstructions, SourcesGrowOnReadAndWrite) {
  Instr* instr = new_instr_alm(vm::ADD);
  // A read past the end is no failure for sources. It fills the gap with null operands, so reading
  // index 2 of an empty list leaves three, and code that only looks can change srcs_size.
  EXPECT_TRUE(is_null(get_src(instr, 2)));
  EXPECT_EQ(srcs_size(instr), 3);
  Opnd x = reg(4);
  // Writing index 5 grows the list from 3 to 6 and leaves 3 and 4 null.
  set_src(instr, 5, x);
  EXPECT_EQ(srcs_size(instr), 6);
  EXPECT_TRUE(is_null(get_src(instr, 4)));
  EXPECT_TRUE(get_src(instr, 5).same_object(x));
  // Destinations grow on a write as well, though a read past their end is a failed check.
  set_dst(instr, 1, x);
  EXPECT_EQ(dsts_size(instr), 2);
  EXPECT_TRUE(is_null(get_dst(instr, 0)));
  delete_ir_object(instr);
}

TEST_F(BeInstructions, ListsKeepOrderAndParents) {
  InstrList* list = new_instr_list();
  Instr* a = new_instr_alm(vm::NOP);
  Instr* b = new_instr_alm(vm::NOP);
  Instr* c = new_instr_alm(vm::NOP);
  append(list, b);
  prepend(list, a);
  // After the prepend the list is a, b. The handle one past the beginning is therefore b, and c
  // goes in behind it.
  insert_after(list, std::next(instrs_begin(list)), c);
  ASSERT_EQ(instr_count(list), 3);
  std::vector<Instr*> order(instrs_begin(list), instrs_end(list));
  EXPECT_EQ(order, (std::vector<Instr*>{a, b, c}));
  EXPECT_EQ(c->get_parent(), list);
  // The instructions themselves move to a new list and get it as their parent. The old list stays
  // behind empty and still has to be deleted.
  InstrList* moved = move_instr_list(list);
  EXPECT_EQ(instr_count(list), 0);
  EXPECT_EQ(std::vector<Instr*>(instrs_begin(moved), instrs_end(moved)), order);
  EXPECT_EQ(a->get_parent(), moved);
  // Removing clears the parent and passes the instruction to the caller, so it is deleted apart
  // from the list.
  Instr* removed = remove(moved, instrs_begin(moved));
  EXPECT_EQ(removed, a);
  EXPECT_EQ(a->get_parent(), nullptr);
  delete_ir_object(a);
  delete_ir_object(list);
  delete_ir_object(moved);
}

// Records what a filter saw and swaps one register for another.
class Recorder : public OpndFilter {
public:
  // thru tells the mapper whether to enter address expressions and offer their parts, or to offer
  // each address whole.
  Recorder(bool thru, Opnd from, Opnd to) : OpndFilter(thru), from_(from), to_(to) {}
  // The mapper stores whatever is returned in place of the operand, so an operand that should stay
  // must be returned as it came.
  Opnd operator()(Opnd opnd, bool is_dst) override {
    seen.push_back({opnd, is_dst});
    return opnd.same_object(from_) ? to_ : opnd;
  }
  std::vector<std::pair<Opnd, bool>> seen;

private:
  Opnd from_, to_;
};

TEST_F(BeInstructions, OperandMapperEntersAddressExpressions) {
  Opnd value = reg(1), base = reg(2), disp = make_immed_int_opnd(8, type_s32()), other = reg(3);
  Opnd address = make_base_disp_opnd(base, disp, type_s32());
  // The address is the destination of this store, which is where the two ways of walking differ in
  // what they report.
  Instr* store = new_instr_alm(address, vm::STR, value);

  Recorder through(true, base, other);
  map_opnds(store, through);
  // The value, then the base and the displacement. Sources are visited before destinations, and
  // the address gives its two parts.
  ASSERT_EQ(through.seen.size(), 3u);
  EXPECT_TRUE(through.seen[0].first.same_object(value));
  EXPECT_FALSE(through.seen[0].second);
  EXPECT_TRUE(through.seen[1].first.same_object(base));
  EXPECT_FALSE(through.seen[1].second) << "an address is read even as a destination";
  EXPECT_TRUE(through.seen[2].first.same_object(disp));
  for (auto& s : through.seen) EXPECT_FALSE(s.first.same_object(address));
  // The change is made inside the address that the store holds, and the handle kept by the test
  // sees it too: [base+8] has become [other+8].
  EXPECT_TRUE(get_src(address, 0).same_object(other)) << "the replacement is written back";

  // The null operands are there because this recorder is only meant to look, not to swap a
  // register.
  Recorder whole(false, Opnd(), Opnd());
  map_opnds(store, whole);
  ASSERT_EQ(whole.seen.size(), 2u);
  EXPECT_TRUE(whole.seen[1].first.same_object(address));
  // Offered whole, the address counts as the destination that it is, unlike its parts above.
  EXPECT_TRUE(whole.seen[1].second);
  delete_ir_object(store);
}

TEST_F(BeInstructions, NotesKeepDuplicatesInOrder) {
  Instr* instr = new_instr_alm(vm::NOP);
  EXPECT_FALSE(has_notes(instr));
  auto* first = new OneNote<long>(1);
  auto* second = new OneNote<long>(2);
  set_note(instr, k_comment, first);
  set_note(instr, k_comment, second);
  EXPECT_EQ(get_note(instr, k_comment), first);
  // Takes off only the first note with the key and leaves the second in place. The note now
  // belongs to the caller, who deletes it.
  Note* taken = take_note(instr, k_comment);
  EXPECT_EQ(taken, first);
  delete taken;
  EXPECT_EQ(get_note(instr, k_comment), second);
  EXPECT_EQ(take_note(instr, k_line), nullptr);
  EXPECT_TRUE(is_null_note(get_note(instr, k_line)));

  Instr* copy = new_instr_alm(vm::NOP);
  // The copy holds a note object of its own with the same value, so each instruction can be
  // deleted without touching the other's notes.
  copy_notes(instr, copy);
  auto* copied = static_cast<OneNote<long>*>(get_note(copy, k_comment));
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, second);
  EXPECT_EQ(copied->get_value(), 2);
  delete_ir_object(instr);
  delete_ir_object(copy);
}

TEST_F(BeInstructions, NoteClonesAndPrinting) {
  Instr* target = new_instr_alm(vm::NOP);
  OneNote<AnnotableObject*> pointer(target);
  // clone returns a new note that the caller owns, hence the unique_ptr.
  std::unique_ptr<OneNote<AnnotableObject*>> pointer_copy(pointer.clone());
  EXPECT_EQ(pointer_copy->get_value(), target) << "the pointer is copied, not the node";

  NatSetNote regs(true);
  NatSetDense set;
  set.set_bit(3);
  regs.set_set(set);
  std::unique_ptr<NatSetNote> regs_copy(regs.clone());
  // Bit 4 is added to the local set and stored in the original only after cloning. A clone sharing
  // its storage would show the bit as well.
  set.set_bit(4);
  regs.set_set(set);
  EXPECT_TRUE(regs_copy->get_flag());
  EXPECT_TRUE(regs_copy->get_set().get_bit(3));
  EXPECT_FALSE(regs_copy->get_set().get_bit(4)) << "the set is copied deeply";

  struct PrintCase {
    const Note* note;
    std::string text;
  };
  OneNote<long> number(-12);
  OneNote<IdString> name("x86");
  ListNote<long> list(std::vector<long>{1, 2});
  Note plain;
  std::vector<PrintCase> cases = {{&number, "-12"}, {&name, "x86"}, {&pointer, "class#141574144"}, {&list, ""}, {&plain, ""}};
  for (const PrintCase& c : cases) {
    std::ostringstream out;
    c.note->print(out);
    EXPECT_EQ(out.str(), c.text);
  }
  // The note does not own the instruction it points to, so the test deletes it, and only after the
  // note has been printed.
  delete_ir_object(target);
}

TEST_F(BeInstructions, NoteKeysAreInterned) {
  // The text of a key need not follow its C++ name: some hold a slash or a space, and "const"
  // lacks the word note. Code looking a note up by text must use these spellings.
  EXPECT_STREQ(k_target_lib.c_str(), "target_lib");
  EXPECT_STREQ(k_header_trailer.c_str(), "header/trailer");
  EXPECT_STREQ(k_builtin_args.c_str(), "builtin args");
  EXPECT_STREQ(k_const_note.c_str(), "const");
  ASSERT_EQ(nonprinting_notes.size(), 4u);
  EXPECT_EQ(nonprinting_notes[0], k_comment);
  EXPECT_EQ(nonprinting_notes[3], k_proc_entry);
}

} // namespace
