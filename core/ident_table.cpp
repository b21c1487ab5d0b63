// Identifier table: interning, the fixed ids and token names.
#include "ident_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "messages.h"
#include "records.h"

// Hash chains by text, linked through next. A new entry becomes the head of its chain, so a later
// entry hides an earlier one with the same text.
ident_entry_t* ident_table[IDENT_BUCKETS];
// The same entries chained a second time by id, linked through next_same_id, again with the newest
// first.
ident_entry_t* ident_id_table[IDENT_ID_BUCKETS];
// The last id handed out, not the next one: intern_name raises it before use, so the first new
// name gets FIRST_FREE_ID.
int32_t name_counter = FIRST_FREE_ID - 1;

// Each row holds the id, the class and the text. Class 0 marks the VHDL reserved words and class 1
// the other names. The text is stored as spelled here, so id 271 reads back as TRUE although a
// lookup of "true" finds it too.
const predefined_name_t predefined_names[] = {
    {6, 0, "array"},
    {30, 1, "base"},
    {31, 1, "left"},
    {32, 1, "right"},
    {33, 1, "high"},
    {34, 1, "low"},
    {35, 1, "pos"},
    {36, 1, "val"},
    {37, 1, "succ"},
    {38, 1, "pred"},
    {39, 1, "leftof"},
    {40, 1, "rightof"},
    {41, 0, "abs"},
    {42, 0, "access"},
    {43, 0, "after"},
    {44, 0, "alias"},
    {45, 0, "all"},
    {46, 0, "and"},
    {47, 0, "architecture"},
    {48, 0, "assert"},
    {49, 0, "attribute"},
    {50, 0, "begin"},
    {51, 0, "block"},
    {52, 0, "body"},
    {53, 0, "buffer"},
    {54, 0, "bus"},
    {55, 0, "case"},
    {56, 0, "component"},
    {57, 0, "configuration"},
    {58, 0, "constant"},
    {59, 0, "disconnect"},
    {60, 0, "downto"},
    {61, 0, "else"},
    {62, 0, "elsif"},
    {63, 0, "end"},
    {64, 0, "entity"},
    {65, 0, "exit"},
    {66, 0, "file"},
    {67, 0, "for"},
    {68, 0, "function"},
    {69, 0, "generate"},
    {70, 0, "generic"},
    {71, 0, "guarded"},
    {72, 0, "if"},
    {73, 0, "in"},
    {74, 0, "inout"},
    {75, 0, "is"},
    {76, 0, "label"},
    {77, 0, "library"},
    {78, 0, "linkage"},
    {79, 0, "loop"},
    {80, 0, "map"},
    {81, 0, "mod"},
    {82, 0, "nand"},
    {83, 0, "new"},
    {84, 0, "next"},
    {85, 0, "nor"},
    {86, 0, "not"},
    {87, 0, "null"},
    {88, 0, "of"},
    {89, 0, "on"},
    {90, 0, "open"},
    {91, 0, "or"},
    {92, 0, "others"},
    {93, 0, "out"},
    {94, 0, "package"},
    {95, 0, "port"},
    {96, 0, "procedure"},
    {97, 0, "process"},
    {98, 0, "record"},
    {99, 0, "register"},
    {100, 0, "rem"},
    {101, 0, "report"},
    {102, 0, "return"},
    {103, 0, "select"},
    {104, 0, "severity"},
    {105, 0, "signal"},
    {106, 0, "subtype"},
    {107, 0, "then"},
    {108, 0, "to"},
    {109, 0, "transport"},
    {110, 0, "type"},
    {111, 0, "units"},
    {112, 0, "until"},
    {113, 0, "use"},
    {114, 0, "variable"},
    {115, 0, "wait"},
    {116, 0, "when"},
    {117, 0, "while"},
    {118, 0, "with"},
    {119, 0, "xor"},
    {123, 0, "range"},
    {131, 1, "boolean"},
    {132, 1, "bit"},
    {133, 1, "character"},
    {134, 1, "NUL"},
    {135, 1, "SOH"},
    {136, 1, "STX"},
    {137, 1, "ETX"},
    {138, 1, "EOT"},
    {139, 1, "ENQ"},
    {140, 1, "ACK"},
    {141, 1, "BEL"},
    {142, 1, "BS"},
    {143, 1, "HT"},
    {144, 1, "LF"},
    {145, 1, "VT"},
    {146, 1, "FF"},
    {147, 1, "CR"},
    {148, 1, "SO"},
    {149, 1, "SI"},
    {150, 1, "DLE"},
    {151, 1, "DC1"},
    {152, 1, "DC2"},
    {153, 1, "DC3"},
    {154, 1, "DC4"},
    {155, 1, "NAK"},
    {156, 1, "SYN"},
    {157, 1, "ETB"},
    {158, 1, "CAN"},
    {159, 1, "EM"},
    {160, 1, "SUB"},
    {161, 1, "ESC"},
    {162, 1, "FSP"},
    {163, 1, "GSP"},
    {164, 1, "RSP"},
    {165, 1, "USP"},
    {261, 1, "DEL"},
    {262, 1, "severity_level"},
    {263, 1, "integer"},
    {264, 1, "real"},
    {265, 1, "time"},
    {266, 1, "now"},
    {267, 1, "natural"},
    {268, 1, "positive"},
    {269, 1, "string"},
    {270, 1, "bit_vector"},
    {271, 1, "TRUE"},
    {272, 1, "FALSE"},
    {273, 1, "NOTE"},
    {274, 1, "WARNING"},
    {275, 1, "ERROR"},
    {276, 1, "FAILURE"},
    {277, 1, "fs"},
    {278, 1, "ps"},
    {279, 1, "ns"},
    {280, 1, "us"},
    {281, 1, "ms"},
    {282, 1, "sec"},
    {283, 1, "min"},
    {284, 1, "hr"},
    {288, 1, "guard"},
    {289, 1, "standard"},
    {291, 1, "reverse_range"},
    {292, 1, "length"},
    {293, 1, "delayed"},
    {294, 1, "stable"},
    {295, 1, "quiet"},
    {296, 1, "transaction"},
    {297, 1, "event"},
    {298, 1, "active"},
    {299, 1, "last_event"},
    {300, 1, "last_active"},
    {301, 1, "last_value"},
    {302, 1, "behavior"},
    {303, 1, "structure"},
    {304, 1, "line"},
    {305, 1, "text"},
    {306, 1, "side"},
    {309, 1, "width"},
    {310, 1, "input"},
    {311, 1, "output"},
    {312, 1, "readline"},
    {313, 1, "writeline"},
    {314, 1, "endline"},
    {315, 1, "endfile"},
    {316, 1, "read"},
    {317, 1, "write"},
    {318, 1, "textio"},
    {319, 1, "f"},
    {320, 1, "value"},
    {322, 1, "l"},
    {323, 1, "good"},
    {324, 1, "justified"},
    {325, 1, "field"},
    {326, 1, "digits"},
    {327, 1, "unit"},
    {328, 1, "work"},
    {329, 1, "std"},
    {332, 1, "deallocate"},
    {333, 0, "pure"},
    {334, 0, "impure"},
    {335, 0, "shared"},
    {336, 0, "group"},
    {337, 0, "inertial"},
    {338, 0, "literal"},
    {339, 0, "postponed"},
    {340, 0, "reject"},
    {341, 0, "rol"},
    {342, 0, "ror"},
    {343, 0, "sla"},
    {344, 0, "sll"},
    {345, 0, "sra"},
    {346, 0, "srl"},
    {347, 0, "unaffected"},
    {348, 0, "xnor"},
    {349, 1, "delay_length"},
    {352, 1, "ascending"},
    {353, 1, "image"},
    {354, 1, "driving"},
    {355, 1, "driving_value"},
    {356, 1, "simple_name"},
    {357, 1, "instance_name"},
    {358, 1, "path_name"},
    {359, 1, "foreign"},
    {362, 1, "C128"},
    {363, 1, "C129"},
    {364, 1, "C130"},
    {365, 1, "C131"},
    {366, 1, "C132"},
    {367, 1, "C133"},
    {368, 1, "C134"},
    {369, 1, "C135"},
    {370, 1, "C136"},
    {371, 1, "C137"},
    {372, 1, "C138"},
    {373, 1, "C139"},
    {374, 1, "C140"},
    {375, 1, "C141"},
    {376, 1, "C142"},
    {377, 1, "C143"},
    {378, 1, "C144"},
    {379, 1, "C145"},
    {380, 1, "C146"},
    {381, 1, "C147"},
    {382, 1, "C148"},
    {383, 1, "C149"},
    {384, 1, "C150"},
    {385, 1, "C151"},
    {386, 1, "C152"},
    {387, 1, "C153"},
    {388, 1, "C154"},
    {389, 1, "C155"},
    {390, 1, "C156"},
    {391, 1, "C157"},
    {392, 1, "C158"},
    {393, 1, "C159"},
    {496, 1, "qn_run_init"},
    {497, 1, "qn_sim"},
};
const int32_t predefined_name_count = sizeof predefined_names / sizeof predefined_names[0];

// init_predefined_names takes its names through this variable, so another set of fixed names has
// to be in place before that call.
ident_table_rules_t ident_table_rules = {predefined_names, predefined_name_count, false, false, false, true};

// The mask equals a modulo only while IDENT_ID_BUCKETS is a power of two. It also keeps the index
// of a negative id within the table.
static int32_t id_bucket(int32_t id) { return id & (IDENT_ID_BUCKETS - 1); }

static unsigned char fold_upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c; }

// The sum runs over upper-cased characters, so spellings that differ in case share a bucket: "s1"
// and "S1" both add 83 and 49 to get 132 before the final modulo. The order of characters does not
// count, so "on" and "no" collide at 157. Reducing at each step keeps h small and non-negative for
// a text of any length.
int32_t name_hash(const char* text) {
    int32_t h = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) h = (h + fold_upper(*p)) % 32641;
    return h % IDENT_BUCKETS;
}

namespace {
// For each id, the entry that a scan of the table (bucket 0 first, each
// chain from its head) meets first, so that looking a name up by its id
// gives the scan's answer without the scan.
struct first_by_scan_t {
    ident_entry_t* entry;
    // Kept beside the entry so that insert_name can tell whether a later entry with the same id
    // would come earlier in the scan.
    int32_t bucket;
};
std::unordered_map<int32_t, first_by_scan_t> first_entry_of_id;

// The entry a walk of a text's own bucket meets first, found without the
// walk: texts of one pattern ("s1", "s2", ...) share a few buckets, whose
// chains grow with the design. Keyed by the case-folded text for the usual
// comparison (ASCII letters only; bytes above 127 compare as they are) and
// by the exact text for extended names compared exactly;
// a new entry heads its chain, so the newest one is the first.
std::unordered_map<std::string, ident_entry_t*> first_by_folded_text;
// Filled for all texts that enter the folded index, extended or not, so find_name can pick either
// index by the rule in force at that moment.
std::unordered_map<std::string, ident_entry_t*> first_by_exact_text;

std::string folded_text(const char* text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(fold_upper(static_cast<unsigned char>(c)));
    return folded;
}
}  // namespace

// Adds an entry without looking for an existing one, and keeps five structures in step: both chain
// tables and the three maps. The caller chooses the bucket, which must be a valid index of
// ident_table. The text is copied, so the caller's buffer may be reused afterwards.
void insert_name(int32_t cls, const char* text, int32_t id, int32_t bucket) {
    ident_entry_t* e = static_cast<ident_entry_t*>(alloc_node(sizeof(ident_entry_t)));
    size_t n = strlen(text);
    e->text = static_cast<char*>(alloc_mem((int32_t)n + 1));
    // The extra byte carries the terminator along, so an empty text also gives a proper string.
    memcpy(e->text, text, n + 1);
    e->cls = (uint8_t)cls;
    e->id = id;
    e->next = ident_table[bucket];
    ident_table[bucket] = e;
    e->next_same_id = ident_id_table[id_bucket(id)];
    ident_id_table[id_bucket(id)] = e;
    // A new entry heads its chain, so it comes first within its bucket.
    auto found = first_entry_of_id.find(id);
    // A lower bucket is scanned earlier, and within the same bucket the new head is met first,
    // hence <=. If an id is entered in bucket 40, then 12, then 30, the second entry replaces the
    // first and the third changes nothing.
    if (found == first_entry_of_id.end() || bucket <= found->second.bucket) first_entry_of_id[id] = {e, bucket};
    // A walk for this text starts in its hash bucket and would not meet an entry placed elsewhere,
    // so such an entry stays out of the text maps and find_name does not return it.
    if (bucket == name_hash(text)) {
        // Assignment rather than insertion, because the newest entry has to replace an older one
        // with the same key.
        first_by_folded_text[folded_text(text)] = e;
        first_by_exact_text[text] = e;
    }
}

void define_name(int32_t cls, const char* text, int32_t id) { insert_name(cls, text, id, name_hash(text)); }

ident_entry_t* find_name(const char* text) {
    // A leading backslash marks a VHDL extended identifier, where case matters unless
    // fold_extended_names is set. An empty text is fine here, since its first character is the
    // terminator.
    bool extended = text[0] == '\\' && !ident_table_rules.fold_extended_names;
    const auto& index = extended ? first_by_exact_text : first_by_folded_text;
    auto found = index.find(extended ? std::string(text) : folded_text(text));
    return found == index.end() ? nullptr : found->second;
}

// The first spelling wins: after "Clk" is entered, "CLK" yields the same id and its text stays
// "Clk". A reserved word is found through its fixed entry, so its class tells the caller that it
// is not an ordinary name.
void intern_name(const char* text, int32_t* cls, int32_t* id) {
    ident_entry_t* e = find_name(text);
    if (!e) {
        insert_name(IDENT_NAME, text, ++name_counter, name_hash(text));
        // insert_name returns nothing, but the new entry now heads the chain of its bucket, so it
        // can be picked up there.
        e = ident_table[name_hash(text)];
    }
    *cls = e->cls;
    *id = e->id;
}

int32_t intern_name_id(const char* text) {
    int32_t cls, id;
    intern_name(text, &cls, &id);
    return id;
}

int32_t get_name_id(const char* text) {
    // This rule turns a query into an insertion: an unknown text then uses up a new id instead of
    // giving 0.
    if (ident_table_rules.enter_unknown_names) return intern_name_id(text);
    ident_entry_t* e = find_name(text);
    return e ? e->id : 0;
}

const char* ident_name(int32_t id) {
    // When several entries carry one id, this path gives the newest, while the map below gives the
    // one in the lowest bucket. It also returns before the switch, so an operator token without an
    // entry comes out as "unknown" here.
    if (ident_table_rules.names_by_id_bucket) {
        for (ident_entry_t* e = ident_id_table[id_bucket(id)]; e; e = e->next_same_id)
            if (e->id == id) return e->text;
        return "unknown";
    }
    auto found = first_entry_of_id.find(id);
    if (found != first_entry_of_id.end()) return found->second.entry->text;
    // Reached by ids that have no entry, such as operator tokens. The universal types and the
    // string literal type borrow the names of the ordinary types for display.
    switch (id) {
    case TK_STAR: return "*";
    case TK_EQUAL: return "=";
    case TK_LESS: return "<";
    case TK_GREATER: return ">";
    case TK_AMPERSAND: return "&";
    case TK_PLUS: return "+";
    case TK_MINUS: return "-";
    case TK_SLASH: return "/";
    case TK_DOUBLE_STAR: return "**";
    case TK_NOT_EQUAL: return "/=";
    case TK_GREATER_EQUAL: return ">=";
    case TK_LESS_EQUAL: return "<=";
    case ID_UNIVERSAL_INTEGER: return "integer";
    case ID_UNIVERSAL_REAL: return "real";
    case ID_STRING_LITERAL_TYPE: return "string";
    default: return "unknown";
    }
}

// Starts the table afresh, and must run before names are interned, since it forgets earlier
// entries and restarts the id counter. Chains, maps and counter are reset together: a map left
// filled would still lead to entries that are no longer in the chains.
void init_predefined_names() {
    for (int32_t b = 0; b < IDENT_BUCKETS; ++b) ident_table[b] = nullptr;
    for (int32_t b = 0; b < IDENT_ID_BUCKETS; ++b) ident_id_table[b] = nullptr;
    first_entry_of_id.clear();
    first_by_folded_text.clear();
    first_by_exact_text.clear();
    name_counter = FIRST_FREE_ID - 1;
    const predefined_name_t* fixed = ident_table_rules.fixed_names;
    // Rows are entered in order, so if two rows had the same text the later one would be found.
    for (int32_t i = 0; i < ident_table_rules.fixed_count; ++i) define_name(fixed[i].cls, fixed[i].text, fixed[i].id);
}

// Texts of the token codes below 30 (code 6 is the reserved word array).
static const char* const delimiter_texts[30] = {
    "(", ")", ",", "*", "|", ";", nullptr, "=", ":", "<",
    ">", ".", "&", "'", "+", "-", "/", "REAL NUMBER", "INTEGER NUMBER", "NAME",
    "\"", "=>", "**", ":=", "UNKNOWN", "END OF FILE", "/=", ">=", "<=", "<>"};

// Prints the token in brackets without a line break. Texts are tried from the most specific source
// to the most general: the delimiter table, the fixed token kinds, then the identifier table.
void print_token(int32_t code) {
    const char* text;
    // Tested ahead of the table and printed without brackets. With the rule off, this code takes
    // the general path below.
    if (code == TK_CHARACTER && ident_table_rules.character_token_text) {
        fputs("a character", stdout);
        return;
    }
    // The range test must come before the table is indexed. Code 7 prints [=], while code 6 has a
    // null slot, falls through to ident_name and, with the names above, prints [array].
    if (code >= 0 && code < 30 && delimiter_texts[code])
        text = delimiter_texts[code];
    else if (code == TK_BIT_STRING_B || code == TK_BIT_STRING_O || code == TK_BIT_STRING_X || code == TK_STRING ||
             code == ID_STRING)
        text = "STRING";
    else if (code == TK_COMMENT)
        text = "COMMENT";
    else if (code == ID_RANGE_ATTRIBUTE)
        text = "range";
    else
        text = ident_name(code);
    printf("[%s]", text);
}
