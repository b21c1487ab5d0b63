/*
 * Builds small program images in memory, writes them to a scratch file, loads them and checks the
 * tree of blocks and objects that results. Each test fills the image writer, calls load, and
 * inspects paths while addresses are still unrelocated. Calling initialise then reads the types,
 * checks the address words and relocates them, after which the nodes hold run-time addresses. The
 * loaded image and its hierarchy are shared state of the loader, so they are unloaded after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_hooks.h"
#include "hierarchy.h"
#include "image_loader.h"
#include "image_reader.h"
#include "image_writer.h"
#include "name_table.h"
#include "scratch_dir.h"
#include "simtypes.h"

using namespace test_image;
using namespace image_format;

namespace {

// Lies above the 0x800 bytes of data that SetUp reserves, so an address word can be told to refer
// to code or to data.
constexpr uint32_t code_at = 0x1000;

// Follows the sibling links only, so the result shows the list order of one level without its
// children.
std::vector<std::string> paths(interface_t* level) {
    std::vector<std::string> out;
    for (; level; level = level->next_sibling) out.push_back(level->path_name);
    return out;
}

// A direction of 0 counts down and a nonzero one counts up. The type wants its bounds as low and
// high, so 7 down to 0 becomes low 0, high 7, while the record keeps left 7 and right 0.
object_record bit_vector(uint32_t name_id, uint8_t direction, int32_t left, int32_t right, uint32_t offset) {
    object_record r;
    r.name_id = name_id;
    r.flags = kClassBit | kFlagArray;
    r.direction = direction;
    r.left = left;
    r.right = right;
    r.value_word = address_word(offset);
    int32_t low = direction ? left : right, high = direction ? right : left;
    r.type = array_type(126, {{direction, low, high}}, scalar_type(kTypeBit, 132));
    return r;
}

// Sets no type or flags, so the defaults of object_record apply.
object_record integer_object(uint32_t name_id, uint32_t offset) {
    object_record r;
    r.name_id = name_id;
    r.value_word = address_word(offset);
    return r;
}

class Hierarchy : public testing::Test {
protected:
    ScratchDir dir;
    capture_hooks hooks;
    image_writer w;

    void SetUp() override {
        w.data_size = 0x800;
        // One x86 return instruction padded with no-ops to 16 bytes, which gives address words a
        // piece of code to point at.
        w.put(code_at, std::string{'\xC3'} + std::string(15, '\x90'));
        w.names = {{300, "top"}, {301, "v"}, {302, "wide"}, {303, "a"}, {304, "b"}, {305, "inner"},
                   {306, "c"},   {307, "d"}, {308, "unknown"}, {132, "bit"}, {263, "integer"}, {264, "real"}};
    }
    void TearDown() override { unload_bin(); }

    // Callable again within a test after unload_bin; it writes whatever the writer holds at that
    // moment. The tests expect 1 on success.
    int load() {
        write_file(dir.at("h.vx"), w.bytes());
        return load_bin(dir.at("h.vx").c_str());
    }
    // What the kernel's initialisation does before the hierarchy is used.
    void initialise() {
        // The reads must follow the order of the records in the file: the type marker, the types,
        // then what check_hierarchy reads. The check comes before relocate_hierarchy because it
        // judges words that are still offsets into the image. A failed assertion here ends only
        // this helper, not the calling test.
        image_reader& in = *image_file();
        ASSERT_EQ(in.read_dword(), uint32_t(kInitTypes));
        read_simtypes(in);
        resolve_simtypes();
        check_hierarchy(in);
        close_image_file();
        relocate_hierarchy();
    }
    // Turns an image offset into the run-time address expected after relocation; it needs a loaded
    // image.
    uintptr_t at(uint32_t offset) { return reinterpret_cast<uintptr_t>(image_base()) + offset; }
};

TEST_F(Hierarchy, VectorGetsItsHexChildThenOneChildPerElement) {
    w.hierarchy = block(300, object(bit_vector(301, 0, 7, 0, 0x300)));
    ASSERT_EQ(load(), 1) << hooks.fatals.back();
    interface_t* top = hierarchy_list();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind, interface_block);
    interface_t* v = top->first_child;
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->path_name, "top.v");
    // Elements follow the declared range from left to right, so index 7 comes first and index 0 is
    // the last of the eight.
    EXPECT_EQ(paths(v->first_child), (std::vector<std::string>{"top.v.hex", "top.v(7)", "top.v(6)", "top.v(5)",
                                                                "top.v(4)", "top.v(3)", "top.v(2)", "top.v(1)",
                                                                "top.v(0)"}));
    interface_t* v0 = v->first_child;
    while (v0->next_sibling) v0 = v0->next_sibling;
    EXPECT_EQ(v0->info->value_address, 7u);  // its position until relocation
    EXPECT_EQ(v->first_child->info->flags, uint32_t(kClassBit) | kFlagHexView);

    initialise();
    EXPECT_EQ(v->info->value_address, at(0x300));
    interface_t* hex = v->first_child;
    EXPECT_EQ(hex->info->value_address, at(0x300));
    EXPECT_EQ(hex->info->base_flag_address, at(0x300));
    // Position 7 is added to the array's start: 0x300 + 7 = 0x307. The base flag address stays at
    // 0x300, the start of the whole array.
    EXPECT_EQ(v0->info->value_address, at(0x307));
    EXPECT_EQ(v0->info->base_flag_address, at(0x300));
    EXPECT_EQ(v0->info->second_value_address, at(0x300));
    EXPECT_EQ(v0->info->type->kind, kTypeBit);
    // Writes the element's byte in the image directly; its relocated address must then read back
    // as the literal '1'.
    image_base()[0x307] = 1;
    EXPECT_STREQ(value_image(v0->info->type, reinterpret_cast<void*>(v0->info->value_address)), "'1'");
}

TEST_F(Hierarchy, ArrayOfMoreThan256ElementsGetsOnlyItsHexChild) {
    // The range 0 to 256 has 257 elements, one over the limit, while 0 to 255 has exactly 256. The
    // latter gets 256 element children plus the hex child, 257 in all. The object recorded last
    // heads the list, so v precedes wide.
    w.hierarchy = object(bit_vector(302, 1, 0, 256, 0x300)) + object(bit_vector(301, 1, 0, 255, 0x500));
    ASSERT_EQ(load(), 1);
    interface_t* v = hierarchy_list();
    interface_t* wide = v->next_sibling;
    EXPECT_STREQ(wide->path_name, "wide");
    EXPECT_EQ(paths(wide->first_child), std::vector<std::string>{"wide.hex"});
    EXPECT_EQ(paths(v->first_child).size(), 257u);
}

TEST_F(Hierarchy, BlocksOfTheSameNameMergeAndNamesUnknownAreHidden) {
    w.hierarchy = block(300, object(integer_object(303, 0x300))) +
                  block(300, object(integer_object(304, 0x304)) + block(305, object(integer_object(306, 0x308)))) +
                  block(300, block(305, object(integer_object(307, 0x30C)))) + object(integer_object(308, 0x310));
    ASSERT_EQ(load(), 1);
    interface_t* hidden = hierarchy_list();
    EXPECT_EQ(hidden->kind, interface_hidden);
    interface_t* top = hidden->next_sibling;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->next_sibling, nullptr);
    // Within one block record the newest child comes first, so the second record yields inner, b.
    // Merging appends that run behind the existing a, giving a, inner, b. The third record adds no
    // new child to top, as its inner merges in turn and puts d behind c.
    EXPECT_EQ(paths(top->first_child), (std::vector<std::string>{"top.a", "top.inner", "top.b"}));
    interface_t* inner = top->first_child->next_sibling;
    EXPECT_EQ(paths(inner->first_child), (std::vector<std::string>{"top.inner.c", "top.inner.d"}));
    initialise();
    EXPECT_EQ(inner->first_child->next_sibling->info->value_address, at(0x30C));
    // The word for offset 0x310 is still in its file form, 0x311, rather than at(0x310).
    EXPECT_EQ(hidden->info->value_address, 0x311u);  // hidden objects are left alone
}

// The iterations of a large generate: each block is found by its name among
// thousands, and one named again far down the record takes the new children.
TEST_F(Hierarchy, ABlockNamedAgainAmongManyIterationsMergesIntoItsFirst) {
    // The ids run from 1000 to 3999, clear of the ones SetUp names.
    constexpr uint32_t first_id = 1000, count = 3000;
    std::string records;
    for (uint32_t k = 0; k < count; ++k) {
        w.names.push_back({first_id + k, "cells(" + std::to_string(k) + ")"});
        records += block(first_id + k, object(integer_object(303, 0x300)));
    }
    // Repeats the id of cells(7), so the block count stays 3000 and b joins a under the existing
    // block.
    records += block(first_id + 7, object(integer_object(304, 0x304)));
    w.hierarchy = block(300, records);
    ASSERT_EQ(load(), 1);
    interface_t* top = hierarchy_list();
    ASSERT_NE(top, nullptr);
    std::vector<std::string> blocks = paths(top->first_child);
    ASSERT_EQ(blocks.size(), size_t(count));
    EXPECT_EQ(blocks.front(), "top.cells(" + std::to_string(count - 1) + ")");  // the newest first
    interface_t* seventh = top->first_child;
    while (seventh && seventh->name_id != first_id + 7) seventh = seventh->next_sibling;
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(paths(seventh->first_child), (std::vector<std::string>{"top.cells(7).a", "top.cells(7).b"}));
}

TEST_F(Hierarchy, RelatedListsAndSliceRangesAreKept) {
    object_record s = integer_object(303, 0x300);
    s.related2 = {address_word(code_at)};
    s.sinfo_word = address_word(0x400);
    object_record slice = bit_vector(304, 1, 2, 3, 0x500);
    slice.slice = true;
    slice.slice_offset = 2;
    slice.slice_length = 2;
    w.hierarchy = object(slice) + object(s);  // siblings are written last first
    ASSERT_EQ(load(), 1);
    interface_t* a = hierarchy_list();
    interface_t* b = a->next_sibling;
    // An object without related entries points to one shared empty list, not to null.
    EXPECT_EQ(a->info->related1, empty_related_list());
    EXPECT_TRUE(b->has_range);
    EXPECT_EQ(b->slice_offset, 2);
    EXPECT_EQ(b->slice_length, 2);
    initialise();
    // The entries are signed 32-bit values. Going through uint32_t keeps a high address from being
    // sign-extended when widened to uintptr_t. A 0 ends the list.
    EXPECT_EQ(uintptr_t(uint32_t(a->info->related2[0])), at(code_at));
    EXPECT_EQ(a->info->related2[1], 0);
    EXPECT_EQ(a->info->sinfo_address, at(0x400));
    EXPECT_EQ(a->info->base_flag_address, no_address);
}

TEST_F(Hierarchy, AddressWordsOutsideTheImageAreRefusedBeforeRelocation) {
    // The first word points past the end of the image. The second lies inside it but in the data,
    // which a related entry may not refer to. Loading accepts both; only the check within
    // initialise refuses them.
    object_record far = integer_object(303, 0x100000);
    object_record related = integer_object(304, 0x300);
    related.related1 = {address_word(0x300)};  // data, not code
    for (const object_record& r : {far, related}) {
        // Drops the image of the previous round, whose initialise was left halfway by the fatal
        // error.
        unload_bin();
        w.hierarchy = object(r);
        ASSERT_EQ(load(), 1);
        std::string message;
        EXPECT_FALSE(run_with_recovery_point([this] { initialise(); }, &message));
        EXPECT_EQ(message, "S0011 : " + dir.at("h.vx") + " is not a executable VHDL program (damaged or written by another version)");
    }
}

TEST_F(Hierarchy, CellPortsAndCellNodes) {
    w.names.push_back({320, "std_logic"});
    w.names.push_back({321, "u1"});
    // A character literal's name id is 134 plus its character code, so 'U' (85) becomes 219.
    w.types = enum_type(320, {134 + 'U', 134 + 'X', 134 + '0', 134 + '1'});
    w.hierarchy = block(300, block(321, object(integer_object(303, 0x300))));
    ASSERT_EQ(load(), 1);
    initialise();
    // Static because the hierarchy keeps this address until TearDown unloads it, after the test
    // body has ended.
    static uint8_t ports[8];
    // The three names are q, an empty one and qn, each ended by a zero byte. The empty name gets
    // no node but still uses up its place, so qn has index 2 and, at 4 bytes per port, the offset
    // 8.
    load_qn_interface("lib:top:u1", 3, "q\0\0qn", reinterpret_cast<uintptr_t>(ports), 4);
    interface_t* u1 = hierarchy_list()->first_child;
    EXPECT_EQ(paths(u1->first_child), (std::vector<std::string>{"top.u1.a", "top.u1.q", "top.u1.qn"}));
    interface_t* qn = u1->first_child->next_sibling->next_sibling;
    EXPECT_EQ(qn->info->value_address, reinterpret_cast<uintptr_t>(ports + 8));
    EXPECT_EQ(qn->info->flags, kFlagCellPort);
    EXPECT_EQ(resolve_simtype(qn->info->type)->kind, kTypeEnumeration);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([] { load_qn_interface("lib:top:nothere", 1, "q", 0, 1); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: load_qn_interface");

    int32_t list[] = {0};
    interface_t* node = make_cell_object_node(0x1234, list, list);
    EXPECT_EQ(node->info->value_address, 0x1234u);
    // Compares pointers: the node refers to the caller's list and does not copy it, so the list
    // must outlive the node.
    EXPECT_EQ(node->info->related1, list);
    EXPECT_EQ(node->info->base_flag_address, no_address);
    EXPECT_EQ(node->first_child, nullptr);
    // This node was never linked into the hierarchy, so the test frees it, info first because it
    // is reached through the node.
    free(node->info);
    free(node);
}

}  // namespace
