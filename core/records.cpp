/*
 * Makes, copies and frees the zero-filled records that the rest of the program links together.
 * Symbols, expressions, list cells and payloads all come from alloc_mem, which ends the process
 * rather than return null when the heap runs out. The size of a payload depends on the symbol's
 * kind through payload_words, so init_memory has to run before the first symbol with a payload is
 * made.
 */
#include "records.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int32_t next_object_id = 1;
int32_t current_library = 0;
int32_t current_unit_name = 0;
int32_t payload_words[SK_KIND_COUNT];
void (*out_of_memory_cleanup)() = nullptr;

void out_of_memory() {
    // No stdio buffering here: printing must not need the heap.
    static const char msg[] = "Out of memory!\n";
    // Text already buffered goes out first so that the message follows it; _exit then skips the
    // exit handlers, which is why the cleanup hook has to be called by hand.
    fflush(stdout);
    if (write(1, msg, sizeof msg - 1) < 0) { /* nothing left to report to */ }
    if (out_of_memory_cleanup) out_of_memory_cleanup();
    _exit(1);
}

void* alloc_mem(int32_t bytes) {
    if (bytes <= 0) return nullptr;
    void* p = calloc(1, (size_t)bytes);
    if (!p) out_of_memory();
    return p;
}

void* alloc_node(int32_t bytes) { return alloc_mem(bytes); }

symbol_t* new_symbol_node() {
    symbol_t* s = static_cast<symbol_t*>(alloc_node(sizeof(symbol_t)));
    s->id = next_object_id++;
    s->library = current_library;
    s->unit = current_unit_name;
    return s;
}

symbol_t* new_symbol(int32_t kind) {
    symbol_t* s = new_symbol_node();
    s->name = 126;
    s->kind = kind;
    alloc_payload(s);
    return s;
}

expr_t* new_expr_node() { return static_cast<expr_t*>(alloc_node(sizeof(expr_t))); }

list_cell_t* new_list_cell(symbol_t* elem, list_cell_t* next) {
    list_cell_t* c = static_cast<list_cell_t*>(alloc_node(sizeof(list_cell_t)));
    c->elem = elem;
    c->next = next;
    return c;
}

static int32_t payload_bytes(const symbol_t* sym) {
    // A kind outside the table counts as zero words, so such a symbol gets no payload.
    // SK_ENUM_LITERAL has 10 words, which makes 40 bytes.
    if (sym->kind < 0 || sym->kind >= SK_KIND_COUNT) return 0;
    return payload_words[sym->kind] * (int32_t)sizeof(word_t);
}

void alloc_payload(symbol_t* sym) {
    int32_t n = payload_bytes(sym);
    if (n > 0) sym->payload = static_cast<word_t*>(alloc_mem(n));
}

void copy_payload(symbol_t* sym) {
    int32_t n = payload_bytes(sym);
    if (n <= 0 || !sym->payload) return;
    word_t* copy = static_cast<word_t*>(alloc_mem(n));
    memcpy(copy, sym->payload, (size_t)n);
    sym->payload = copy;
}

symbol_t* clone_symbol(const symbol_t* s) {
    symbol_t* copy = new_symbol_node();
    // The assignment that follows overwrites the whole node, so the new id is kept aside; the
    // payload pointer is then shared with s until copy_payload replaces it.
    int32_t id = copy->id;
    *copy = *s;
    copy->id = id;
    copy_payload(copy);
    return copy;
}

// Frees the symbols along with the cells, so no symbol may stand on the list twice or be used
// elsewhere afterwards.
void free_symbol_list(list_cell_t* cell) {
    while (cell) {
        list_cell_t* next = cell->next;
        if (cell->elem) {
            free(cell->elem->payload);
            free(cell->elem);
        }
        free(cell);
        cell = next;
    }
}

void lowercase_copy(char* dest, const char* src) {
    while (*src) {
        unsigned char c = (unsigned char)*src++;
        *dest++ = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : (char)c;
    }
    *dest = 0;
}

void push_int(int_stack_t** stack, int32_t value) {
    int_stack_t* c = static_cast<int_stack_t*>(alloc_node(sizeof(int_stack_t)));
    c->value = value;
    c->next = *stack;
    *stack = c;
}

int32_t pop_int(int_stack_t** stack) {
    // The caller must know that the stack is not empty, as top is read at once.
    int_stack_t* top = *stack;
    int32_t v = top->value;
    *stack = top->next;
    free(top);
    return v;
}

void* reverse_chain(void* first) {
    word_t* prev = nullptr;
    word_t* cur = static_cast<word_t*>(first);
    while (cur) {
        // In list_cell_t, for example, the fourth word is next, after number, small and elem.
        word_t* next = reinterpret_cast<word_t*>(cur[3]);
        cur[3] = reinterpret_cast<word_t>(prev);
        prev = cur;
        cur = next;
    }
    return prev;
}

double payload_double(const symbol_t* sym, int word) {
    double d;
    memcpy(&d, &sym->payload[word], sizeof d);
    return d;
}

void set_payload_double(symbol_t* sym, int word, double value) {
    memcpy(&sym->payload[word], &value, sizeof value);
}

void init_memory() {
    static const struct { int kind, words; } sizes[] = {
        {2, 2},  {3, 10}, {4, 4},  {5, 6},  {6, 6},  {7, 4},  {8, 2},  {9, 2},  {10, 3},
        {11, 5}, {13, 3}, {14, 7}, {15, 5}, {16, 10}, {17, 5}, {18, 3}, {19, 3}, {20, 4},
        {21, 2}, {22, 2}, {23, 3}, {24, 4}, {25, 6}, {26, 7}, {27, 8}, {28, 5}, {29, 8},
        {30, 4}, {31, 4}, {32, 4}, {33, 3}, {34, 7}, {35, 2}, {36, 2}, {37, 3}, {38, 5},
        {39, 10}, {40, 3}, {41, 8}, {42, 8}, {43, 2}, {44, 6}, {53, 2}, {54, 2}, {56, 3},
    };
    memset(payload_words, 0, sizeof payload_words);
    for (auto& s : sizes) payload_words[s.kind] = s.words;
}
