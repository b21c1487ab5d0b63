/*
 * Builds, copies, packs and initialises arrays and records from word templates, then reads the
 * results back through their raw layout. A template is a run of 32-bit words: a shape tag, sizes
 * and bounds, then the templates of the elements or fields nested inside it. Where a call needs an
 * existing object or a destination as well, its address fills the first word and the template
 * follows. Those addresses are copied as four bytes, so the tests depend on 32-bit pointers. Calls
 * that end the entry run inside a recovery point, which hands back the message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture_hooks.h"
#include "composite_objects.h"
#include "composite_values.h"
#include "kernel_memory.h"

namespace {

// Temporary memory is set up before each test and reset after it; the tests release none of the
// objects they build.
class CompositeObjects : public testing::Test {
protected:
    // As a member it outlives TearDown, so the recording hooks are still installed while temporary
    // memory is reset.
    capture_hooks hooks;
    void SetUp() override { init_tmpmem(); }
    void TearDown() override { reset_tmpmem(); }
};

// array (1 to 3) of integer
std::vector<int32_t> int_array(int32_t direction, int32_t low, int32_t high) {
    // The second word packs the element size above the dimension count, here 4 bytes and one
    // dimension. The length follows from the bounds: 0 to 1 gives 2, and 1 to 0 gives 0, a null
    // array.
    return {kShapeArray, (4 << 8) | 1, direction, low, high, high - low + 1, kShapeScalar, 4};
}

TEST_F(CompositeObjects, NewArrayWithAFillValue) {
    std::vector<int32_t> block = int_array(1, 1, 3);
    block.push_back(77);  // the fill value
    void** holder = _new_object(block.data(), 1);
    auto* a = static_cast<array_object*>(*holder);
    // The built object counts one more than its dimensions in the low byte, so the template's 1
    // becomes 2 while the element size stays 4.
    EXPECT_EQ(a->descriptor, (4u << 8) | 2);
    EXPECT_EQ(a->dims[0].length, 3);
    const auto* data = static_cast<int32_t*>(a->data);
    EXPECT_EQ(std::vector<int32_t>(data, data + 3), (std::vector<int32_t>{77, 77, 77}));
}

TEST_F(CompositeObjects, NullDimensionsBuildNoElementsWhateverTheLength) {
    // array (5 to 2) of array (1 to 2) of integer, the length word claiming 9
    std::vector<int32_t> block = {kShapeArray, (4 << 8) | 1, 1, 5, 2, 9};
    std::vector<int32_t> inner = int_array(1, 1, 2);
    block.insert(block.end(), inner.begin(), inner.end());
    void** holder = _new_object(block.data(), 0);
    auto* a = static_cast<array_object*>(*holder);
    // An ascending range from 5 to 2 is empty, so the length comes from the bounds and the 9 in
    // the template is ignored.
    EXPECT_EQ(a->dims[0].length, 0);
}

TEST_F(CompositeObjects, RecordWithAnArrayFieldAndItsCopy) {
    // record a: integer; v: array (0 to 1) of integer; b: byte end record
    std::vector<int32_t> t = {kShapeRecord, kShapeScalar, 4};
    std::vector<int32_t> v = int_array(1, 0, 1);
    t.insert(t.end(), v.begin(), v.end());
    t.insert(t.end(), {kShapeScalar, 1, kShapeRecordEnd});
    void** made = _new_object(t.data(), 0);
    auto* storage = static_cast<uint8_t*>(*made);
    int32_t a = 11;
    memcpy(storage, &a, 4);
    array_object* field;
    // The record stores the integer at offset 0, the address of the array object at 4 and the byte
    // at 8.
    memcpy(&field, storage + 4, 4);
    ASSERT_NE(field, nullptr);
    static_cast<int32_t*>(field->data)[0] = 21;
    static_cast<int32_t*>(field->data)[1] = 22;
    storage[8] = 5;

    std::vector<int32_t> block = {0};
    memcpy(&block[0], &storage, 4);
    block.insert(block.end(), t.begin(), t.end());
    void** copied = _copy_composite(block.data());
    auto* c = static_cast<uint8_t*>(*copied);
    ASSERT_NE(c, storage);
    int32_t ca;
    memcpy(&ca, c, 4);
    EXPECT_EQ(ca, 11);
    array_object* cf;
    memcpy(&cf, c + 4, 4);
    // The copy must own a separate array object; sharing the field would let a write through one
    // record change the other.
    ASSERT_NE(cf, field);
    EXPECT_EQ(static_cast<int32_t*>(cf->data)[1], 22);
    EXPECT_EQ(c[8], 5);
}

TEST_F(CompositeObjects, NewObjectTakesTheBoundsOfAnExistingArray) {
    struct {
        void* data;
        uint32_t descriptor;
        dimension_record dims[1];
    } existing = {nullptr, (4u << 8) | 2, {{0, 3, 7, 5}}};
    void* address = &existing;
    std::vector<int32_t> block = {0};
    memcpy(&block[0], &address, 4);
    // These bounds, 1 to 1, only fill the template's place: mode 2 takes direction 0, low 3 and
    // length 5 from the existing array.
    std::vector<int32_t> t = int_array(1, 1, 1);
    block.insert(block.end(), t.begin(), t.end());
    auto* a = static_cast<array_object*>(*_new_object(block.data(), 2));
    EXPECT_EQ(a->dims[0].direction, 0);
    EXPECT_EQ(a->dims[0].low, 3);
    EXPECT_EQ(a->dims[0].length, 5);
}

TEST_F(CompositeObjects, PacksMarkedElementsInListOrder) {
    // Each element: a one-byte value, then its 20-byte trailer whose first
    // byte holds the flags.
    uint8_t e[3][21] = {};
    e[0][0] = 'a';
    e[1][0] = 'b';
    e[2][0] = 'c';
    e[0][1] = leaf_selected;
    // Another flag bit beside leaf_selected does not keep the element out.
    e[2][1] = leaf_selected | 1;
    std::vector<int32_t> list = {3, (1 << 16) | 21, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        uint8_t* at = e[i];
        memcpy(&list[2 + i], &at, 4);
    }
    void** holder = _pack_array(list.data());
    ASSERT_NE(holder, nullptr);
    auto* a = static_cast<array_object*>(*holder);
    EXPECT_EQ(a->dims[0].high, 1);
    EXPECT_EQ(a->dims[0].length, 2);
    EXPECT_EQ(static_cast<uint8_t*>(a->data)[0], 'a');
    // Whole elements are packed, trailer included, so the second one starts at 21. 'b' is unmarked
    // and leaves no gap.
    EXPECT_EQ(static_cast<uint8_t*>(a->data)[21], 'c');

    // The list holds addresses, so clearing the flags in the elements is enough to change the next
    // answer.
    e[0][1] = e[2][1] = 0;
    EXPECT_NE(_pack_array(list.data()), nullptr);  // mode 1: an empty array
    // The upper half of this word is the mode. With nothing marked, mode 2 returns null where mode
    // 1 returned an array.
    list[1] = (2 << 16) | 21;
    EXPECT_EQ(_pack_array(list.data()), nullptr);
}

TEST_F(CompositeObjects, ABadTemplateEndsTheEntry) {
    // 9 stands where a shape tag is expected.
    const int32_t block[] = {9, 4};
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([&] { _new_object(block, 0); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: composite template");
}

TEST_F(CompositeObjects, InitArrayFromATemporaryMiniHeap) {
    // record a: integer; v: array (1 to 2) of array (0 to 1) of integer end record
    std::vector<int32_t> inner = int_array(1, 0, 1);
    std::vector<int32_t> t = {kShapeRecord, kShapeScalar, 4, kShapeArray, (4 << 8) | 1, 1, 1, 2, 2};
    t.insert(t.end(), inner.begin(), inner.end());
    t.push_back(kShapeRecordEnd);
    // Eight bytes hold the record: the integer at 0 and the address of the outer array at 4.
    uint8_t destination[8] = {};
    uint8_t* cell = destination;
    std::vector<int32_t> request = {0};
    memcpy(&request[0], &cell, 4);
    request.insert(request.end(), t.begin(), t.end());
    init_array(request.data(), init_from_miniheap | init_signal_layout | init_temporary);
    array_object* outer;
    memcpy(&outer, destination + 4, 4);
    ASSERT_EQ(outer->dims[0].length, 2);
    array_object* second;
    // The outer array's elements are 4-byte addresses of inner arrays, so the second inner array
    // is found at offset 4.
    memcpy(&second, static_cast<uint8_t*>(outer->data) + 4, 4);
    EXPECT_EQ(second->dims[0].length, 2);
    EXPECT_EQ(array_element_size(second), 4u);

    // Initial values: every element of the outer array gets (5, 6).
    std::vector<int32_t> values = {kShapeArray, (4 << 8) | 1, 1, 1, 2, 2, 1, (4 << 8) | 1, 1, 0, 1, 2, 0, 4, 0};
    std::vector<int32_t> fill = {0};
    // The request names the record's cell that holds the array address, not the array object
    // itself.
    uint8_t* field = destination + 4;
    memcpy(&fill[0], &field, 4);
    fill.insert(fill.end(), values.begin(), values.end());
    // One scalar value ends the block and is repeated over the elements: the first inner array's
    // element 0 and the second's element 1 both become 5.
    fill[fill.size() - 1] = 5;  // the value of the scalar element part
    init_array(fill.data(), init_values);
    array_object* first;
    memcpy(&first, outer->data, 4);
    EXPECT_EQ(static_cast<int32_t*>(first->data)[0], 5);
    EXPECT_EQ(static_cast<int32_t*>(second->data)[1], 5);
}

TEST_F(CompositeObjects, SignalLayoutMarksEveryLeaf) {
    // array (0 to 2) of a byte in signal layout: elements of 1 + 1 + 20 bytes
    std::vector<int32_t> t = {kShapeArray, (22 << 8) | 1, 1, 0, 2, 3, kShapeScalar, 1};
    uint8_t* cell = nullptr;
    // The request carries the address of the variable, because init_array stores the new object's
    // address there.
    uint8_t** cell_address = &cell;
    std::vector<int32_t> request = {0};
    memcpy(&request[0], &cell_address, 4);
    request.insert(request.end(), t.begin(), t.end());
    init_array(request.data(), init_signal_layout | init_mark | init_temporary);
    auto* a = reinterpret_cast<array_object*>(cell);
    ASSERT_NE(a, nullptr);
    // 24 bytes are the array header: 4 for the data address, 4 for the descriptor and 16 for one
    // dimension. A trailer for the array itself comes before the elements.
    EXPECT_EQ(static_cast<uint8_t*>(a->data), cell + 24 + leaf_trailer_size);
    // Elements lie 22 bytes apart, and each one's flags follow its value byte and one byte of
    // padding, hence the offset 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<uint8_t*>(a->data)[i * 22 + 2], leaf_selected) << i;
}

TEST_F(CompositeObjects, InitialValuesOfAnotherKindEndTheEntry) {
    uint8_t destination[4] = {};
    uint8_t* cell = destination;
    // The word after the address should name a kind of value; 5 is refused before anything is
    // stored.
    int32_t request[3] = {0, 5, 0};
    memcpy(&request[0], &cell, 4);
    std::string message;
    EXPECT_FALSE(run_with_recovery_point([&] { init_array(request, init_values); }, &message));
    EXPECT_EQ(message, "S0001 : Internal error: init_array");
}

TEST_F(CompositeObjects, InitialValuesOfARecordSkipNullArrays) {
    // record a: integer; e: array (1 to 0) of integer; v: array (0 to 1) of integer; b: integer end record
    std::vector<int32_t> t = {kShapeRecord, kShapeScalar, 4};
    for (const auto& field : {int_array(1, 1, 0), int_array(1, 0, 1)}) t.insert(t.end(), field.begin(), field.end());
    t.insert(t.end(), {kShapeScalar, 4, kShapeRecordEnd});
    void** made = _new_object(t.data(), 0);
    auto* storage = static_cast<uint8_t*>(*made);
    const std::vector<int32_t> entries = {kShapeRecord,
                                          4, 0, 4, 9,                                     // a
                                          4, 1, (4 << 8) | 1, 1, 1, 0, 0, 0, 4, 8,        // e: null
                                          4, 1, (4 << 8) | 1, 1, 0, 1, 2, 0, 4, 7,        // v
                                          4, 0, 4, 3,                                     // b
                                          2};
    std::vector<int32_t> request = {0};
    memcpy(&request[0], &storage, 4);
    // The null array's entry still carries a value, 8. Its words have to be passed over without
    // storing, or the entries for v and b would be read from the wrong place.
    request.insert(request.end(), entries.begin(), entries.end());
    init_array(request.data(), init_values);
    int32_t a, b;
    memcpy(&a, storage, 4);
    // Each field takes four bytes: a at 0, the address of e at 4, that of v at 8, and b at 12.
    memcpy(&b, storage + 12, 4);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 3);
    array_object* v;
    memcpy(&v, storage + 8, 4);
    EXPECT_EQ(static_cast<int32_t*>(v->data)[0], 7);
    EXPECT_EQ(static_cast<int32_t*>(v->data)[1], 7);
}

}  // namespace
