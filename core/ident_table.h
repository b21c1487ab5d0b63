// The identifier table: every identifier, reserved word and string literal
// is interned once and afterwards handled as an integer id. Ids below 500 are
// fixed (reserved words, attribute names, STANDARD and TEXTIO names, character
// names) because object files store ids; new names are numbered from 501 on.
// A reserved word's id is also its token code.
#pragma once
#include <cstdint>

enum { IDENT_BUCKETS = 631, IDENT_ID_BUCKETS = 4096, FIRST_FREE_ID = 501 };

struct ident_entry_t {
    uint8_t cls;           // IDENT_RESERVED or IDENT_NAME
    char* text;            // own copy, in the letter case of the first occurrence
    int32_t id;
    ident_entry_t* next;   // next entry of the same bucket
    ident_entry_t* next_same_id;  // next entry of the same id bucket
};

enum ident_class { IDENT_RESERVED = 0, IDENT_NAME = 1 };

// The buckets; a new entry goes to the head of its chain.
extern ident_entry_t* ident_table[IDENT_BUCKETS];
// Every entry also heads the chain of its id bucket (id AND 0xFFF).
extern ident_entry_t* ident_id_table[IDENT_ID_BUCKETS];
// Id counter: the last id handed out; starts at 500. The lexer numbers string
// literals entered as names from the same counter.
extern int32_t name_counter;

// Token codes other than reserved words (whose code is their fixed id).
enum token_code {
    TK_LPAREN = 0,
    TK_RPAREN = 1,
    TK_COMMA = 2,
    TK_STAR = 3,
    TK_BAR = 4,
    TK_SEMICOLON = 5,
    TK_EQUAL = 7,
    TK_COLON = 8,
    TK_LESS = 9,
    TK_GREATER = 10,
    TK_DOT = 11,
    TK_AMPERSAND = 12,
    TK_APOSTROPHE = 13,
    TK_PLUS = 14,
    TK_MINUS = 15,
    TK_SLASH = 16,
    TK_REAL_NUMBER = 17,
    TK_INTEGER_NUMBER = 18,
    TK_NAME = 19,
    TK_NAME_MARK = 20,        // never scanned; member of the parser's name sets
    TK_ARROW = 21,            // =>
    TK_DOUBLE_STAR = 22,      // **
    TK_ASSIGN = 23,           // :=
    TK_UNKNOWN = 24,          // a character that starts no token
    TK_END_OF_FILE = 25,
    TK_NOT_EQUAL = 26,        // /=
    TK_GREATER_EQUAL = 27,    // >=
    TK_LESS_EQUAL = 28,       // <=
    TK_BOX = 29,              // <>
    TK_BIT_STRING_B = 120,
    TK_BIT_STRING_O = 121,
    TK_BIT_STRING_X = 122,
    TK_STRING = 124,
    TK_COMMENT = 125,         // inside the scanner only
    TK_LBRACKET = 350,
    TK_RBRACKET = 351,
    TK_CHARACTER = 493        // character literal
};

// Fixed identifier ids. Reserved words (class 0) double as token codes.
enum fixed_id {
    ID_ARRAY = 6,
    ID_BASE = 30,
    ID_LEFT = 31,
    ID_RIGHT = 32,
    ID_HIGH = 33,
    ID_LOW = 34,
    ID_POS = 35,
    ID_VAL = 36,
    ID_SUCC = 37,
    ID_PRED = 38,
    ID_LEFTOF = 39,
    ID_RIGHTOF = 40,
    ID_ABS = 41,
    ID_ACCESS = 42,
    ID_AFTER = 43,
    ID_ALIAS = 44,
    ID_ALL = 45,
    ID_AND = 46,
    ID_ARCHITECTURE = 47,
    ID_ASSERT = 48,
    ID_ATTRIBUTE = 49,
    ID_BEGIN = 50,
    ID_BLOCK = 51,
    ID_BODY = 52,
    ID_BUFFER = 53,
    ID_BUS = 54,
    ID_CASE = 55,
    ID_COMPONENT = 56,
    ID_CONFIGURATION = 57,
    ID_CONSTANT = 58,
    ID_DISCONNECT = 59,
    ID_DOWNTO = 60,
    ID_ELSE = 61,
    ID_ELSIF = 62,
    ID_END = 63,
    ID_ENTITY = 64,
    ID_EXIT = 65,
    ID_FILE = 66,
    ID_FOR = 67,
    ID_FUNCTION = 68,
    ID_GENERATE = 69,
    ID_GENERIC = 70,
    ID_GUARDED = 71,
    ID_IF = 72,
    ID_IN = 73,
    ID_INOUT = 74,
    ID_IS = 75,
    ID_LABEL = 76,
    ID_LIBRARY = 77,
    ID_LINKAGE = 78,
    ID_LOOP = 79,
    ID_MAP = 80,
    ID_MOD = 81,
    ID_NAND = 82,
    ID_NEW = 83,
    ID_NEXT = 84,
    ID_NOR = 85,
    ID_NOT = 86,
    ID_NULL = 87,
    ID_OF = 88,
    ID_ON = 89,
    ID_OPEN = 90,
    ID_OR = 91,
    ID_OTHERS = 92,
    ID_OUT = 93,
    ID_PACKAGE = 94,
    ID_PORT = 95,
    ID_PROCEDURE = 96,
    ID_PROCESS = 97,
    ID_RECORD = 98,
    ID_REGISTER = 99,
    ID_REM = 100,
    ID_REPORT = 101,
    ID_RETURN = 102,
    ID_SELECT = 103,
    ID_SEVERITY = 104,
    ID_SIGNAL = 105,
    ID_SUBTYPE = 106,
    ID_THEN = 107,
    ID_TO = 108,
    ID_TRANSPORT = 109,
    ID_TYPE = 110,
    ID_UNITS = 111,
    ID_UNTIL = 112,
    ID_USE = 113,
    ID_VARIABLE = 114,
    ID_WAIT = 115,
    ID_WHEN = 116,
    ID_WHILE = 117,
    ID_WITH = 118,
    ID_XOR = 119,
    ID_RANGE = 123,
    ID_BOOLEAN = 131,
    ID_BIT = 132,
    ID_CHARACTER = 133,
    ID_NUL = 134,
    ID_SOH = 135,
    ID_STX = 136,
    ID_ETX = 137,
    ID_EOT = 138,
    ID_ENQ = 139,
    ID_ACK = 140,
    ID_BEL = 141,
    ID_BS = 142,
    ID_HT = 143,
    ID_LF = 144,
    ID_VT = 145,
    ID_FF = 146,
    ID_CR = 147,
    ID_SO = 148,
    ID_SI = 149,
    ID_DLE = 150,
    ID_DC1 = 151,
    ID_DC2 = 152,
    ID_DC3 = 153,
    ID_DC4 = 154,
    ID_NAK = 155,
    ID_SYN = 156,
    ID_ETB = 157,
    ID_CAN = 158,
    ID_EM = 159,
    ID_SUB = 160,
    ID_ESC = 161,
    ID_FSP = 162,
    ID_GSP = 163,
    ID_RSP = 164,
    ID_USP = 165,
    ID_DEL = 261,
    ID_SEVERITY_LEVEL = 262,
    ID_INTEGER = 263,
    ID_REAL = 264,
    ID_TIME = 265,
    ID_NOW = 266,
    ID_NATURAL = 267,
    ID_POSITIVE = 268,
    ID_STRING = 269,
    ID_BIT_VECTOR = 270,
    ID_TRUE = 271,
    ID_FALSE = 272,
    ID_NOTE = 273,
    ID_WARNING = 274,
    ID_ERROR = 275,
    ID_FAILURE = 276,
    ID_FS = 277,
    ID_PS = 278,
    ID_NS = 279,
    ID_US = 280,
    ID_MS = 281,
    ID_SEC = 282,
    ID_MIN = 283,
    ID_HR = 284,
    ID_GUARD = 288,
    ID_STANDARD = 289,
    ID_REVERSE_RANGE = 291,
    ID_LENGTH = 292,
    ID_DELAYED = 293,
    ID_STABLE = 294,
    ID_QUIET = 295,
    ID_TRANSACTION = 296,
    ID_EVENT = 297,
    ID_ACTIVE = 298,
    ID_LAST_EVENT = 299,
    ID_LAST_ACTIVE = 300,
    ID_LAST_VALUE = 301,
    ID_BEHAVIOR = 302,
    ID_STRUCTURE = 303,
    ID_LINE = 304,
    ID_TEXT = 305,
    ID_SIDE = 306,
    ID_WIDTH = 309,
    ID_INPUT = 310,
    ID_OUTPUT = 311,
    ID_READLINE = 312,
    ID_WRITELINE = 313,
    ID_ENDLINE = 314,
    ID_ENDFILE = 315,
    ID_READ = 316,
    ID_WRITE = 317,
    ID_TEXTIO = 318,
    ID_F = 319,
    ID_VALUE = 320,
    ID_L = 322,
    ID_GOOD = 323,
    ID_JUSTIFIED = 324,
    ID_FIELD = 325,
    ID_DIGITS = 326,
    ID_UNIT = 327,
    ID_WORK = 328,
    ID_STD = 329,
    ID_DEALLOCATE = 332,
    ID_PURE = 333,
    ID_IMPURE = 334,
    ID_SHARED = 335,
    ID_GROUP = 336,
    ID_INERTIAL = 337,
    ID_LITERAL = 338,
    ID_POSTPONED = 339,
    ID_REJECT = 340,
    ID_ROL = 341,
    ID_ROR = 342,
    ID_SLA = 343,
    ID_SLL = 344,
    ID_SRA = 345,
    ID_SRL = 346,
    ID_UNAFFECTED = 347,
    ID_XNOR = 348,
    ID_DELAY_LENGTH = 349,
    ID_ASCENDING = 352,
    ID_IMAGE = 353,
    ID_DRIVING = 354,
    ID_DRIVING_VALUE = 355,
    ID_SIMPLE_NAME = 356,
    ID_INSTANCE_NAME = 357,
    ID_PATH_NAME = 358,
    ID_FOREIGN = 359,
    ID_QN_RUN_INIT = 496,
    ID_QN_SIM = 497,

    // Ids with a fixed meaning but no table entry.
    ID_ANONYMOUS = 126,           // name of every unnamed symbol
    ID_UNIVERSAL_INTEGER = 127,   // also the error type; prints as "integer"
    ID_UNIVERSAL_REAL = 128,      // prints as "real"
    ID_STRING_LITERAL_TYPE = 130, // type of string literals; prints as "string"
    ID_RANGE_ATTRIBUTE = 287,     // 'RANGE: the word range after an apostrophe
    // Characters: codes 0-127 are 134 + code, codes 128-255 are 234 + code.
    ID_FIRST_CHARACTER = 134,
    ID_C128 = 362,
    ID_C159 = 393,
    ID_LAST_CHARACTER = 489
};

// The id of the enumeration literal of CHARACTER with the given code (0-255).
inline int32_t character_id(int32_t code) { return code < 128 ? ID_FIRST_CHARACTER + code : 234 + code; }

// One fixed entry made by init_predefined_names.
struct predefined_name_t {
    int32_t id;
    uint8_t cls;
    const char* text;
};
extern const predefined_name_t predefined_names[];
extern const int32_t predefined_name_count;

// Where a tool's identifier table differs from the analyzer's. The
// elaborator, which reads analysed units instead of source text, installs
// its own rules before init_predefined_names; the defaults are the
// analyzer's.
struct ident_table_rules_t {
    const predefined_name_t* fixed_names;  // entered by init_predefined_names
    int32_t fixed_count;
    bool fold_extended_names;   // find_name ignores letter case in \names\ too
    bool enter_unknown_names;   // get_name_id enters an absent name
    bool names_by_id_bucket;    // ident_name walks only the id bucket and has
                                // no fixed texts for ids without entry
    bool character_token_text;  // print_token says "a character" for code 493
};
extern ident_table_rules_t ident_table_rules;

// Bucket index 0-630: sum of the bytes (unsigned, a-z folded to A-Z) mod
// 32641, then mod 631.
int32_t name_hash(const char* text);
// Makes an entry with its own copy of the text at the head of the bucket.
void insert_name(int32_t cls, const char* text, int32_t id, int32_t bucket);
// insert_name into the text's own bucket; for the fixed ids.
void define_name(int32_t cls, const char* text, int32_t id);
// First entry of the text's bucket that matches: byte for byte for an
// extended identifier (leading backslash), else ignoring ASCII letter case.
ident_entry_t* find_name(const char* text);
// Class and id of the text's entry; a new class-1 entry with the next id
// from the counter when there is none.
void intern_name(const char* text, int32_t* cls, int32_t* id);
int32_t intern_name_id(const char* text);
// Id of an existing entry, or 0; never makes an entry (unless the tool's
// rules enter absent names).
int32_t get_name_id(const char* text);
// Text of the entry with the id; the fixed operator texts and the universal
// type names for ids without entry; "unknown" otherwise.
const char* ident_name(int32_t id);
// Empties every bucket, resets the counter and enters the fixed ids. Also
// resets the reader's line counts to 1.
void init_predefined_names();
// Prints a token for syntax messages on standard output, without a line
// end: "[text]", or "a character" for a character literal.
void print_token(int32_t code);
