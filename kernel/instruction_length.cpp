/*
 * Finds where IA-32 instructions end and copies whole ones so that they work at another address.
 * decode steps over the prefixes, asks one_byte or two_byte for the shape of the opcode, and adds
 * the ModRM part and the immediate; a length of 0 means the bytes are not known.
 * relocate_instructions decodes one instruction after another, rewrites those whose meaning
 * depends on where they stand and copies the others as they are. It gives up as a whole as soon as
 * one instruction cannot be moved.
 */
#include "instruction_length.h"

#include <cstring>

namespace {

bool is_prefix(uint8_t b) {
    switch (b) {
    case 0xF0: case 0xF2: case 0xF3: case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
    case 0x66: case 0x67:
        return true;
    default:
        return false;
    }
}

// Bytes of a ModRM byte with its SIB and displacement.
size_t modrm_length(const uint8_t* p, bool address16) {
    const uint8_t mod = p[0] >> 6, rm = p[0] & 7;
    // A register operand has neither SIB nor displacement.
    if (mod == 3) return 1;
    if (address16) {
        // With 16-bit addressing, mod 0 and rm 6 mean a bare 16-bit address: 1 + 2 = 3 bytes.
        if (mod == 0) return rm == 6 ? 3 : 1;
        return mod == 1 ? 2 : 3;
    }
    size_t n = 1;
    if (rm == 4) {
        ++n;
        // Base 5 under mod 0 means no base register but a 32-bit displacement. Under mod 1 or 2
        // the base is EBP, and the displacement is counted below. For 44 24 08, mod is 1 and rm is
        // 4: ModRM, SIB and one displacement byte make 3.
        if (mod == 0 && (p[1] & 7) == 5) n += 4;
    } else if (mod == 0 && rm == 5) {
        n += 4;
    }
    if (mod == 1) n += 1;
    if (mod == 2) n += 4;
    return n;
}

// What follows the opcode bytes. When known is false the other two fields mean nothing, and decode
// reports length 0.
struct opcode_shape {
    bool modrm;
    size_t immediate;  // bytes
    bool known;
};

// One-byte opcodes. `operand16` is the 66 prefix, `address16` the 67 one.
opcode_shape one_byte(const uint8_t* op, bool operand16, bool address16) {
    const uint8_t b = op[0];
    // Immediates of full operand size shrink to two bytes under the 66 prefix.
    const size_t full = operand16 ? 2 : 4;
    if (b < 0x40 && (b & 7) < 4) return {true, 0, true};  // ALU r/m forms
    if (b < 0x40 && (b & 7) == 4) return {false, 1, true};  // ALU al, imm8
    if (b < 0x40 && (b & 7) == 5) return {false, full, true};  // ALU eax, imm
    // 0F never gets here from decode, which sends it to two_byte.
    if (b < 0x40) return {false, 0, b != 0x0F};  // segment pushes and pops, daa...
    if (b < 0x62) return {false, 0, true};  // inc, dec, push, pop, pusha, popa
    if (b == 0x62 || b == 0x63) return {true, 0, true};
    if (b == 0x68) return {false, full, true};
    if (b == 0x69) return {true, full, true};
    if (b == 0x6A) return {false, 1, true};
    if (b == 0x6B) return {true, 1, true};
    if (b >= 0x6C && b <= 0x6F) return {false, 0, true};
    if (b >= 0x70 && b <= 0x7F) return {false, 1, true};
    if (b == 0x80 || b == 0x82 || b == 0x83) return {true, 1, true};
    if (b == 0x81) return {true, full, true};
    if (b >= 0x84 && b <= 0x8F) return {true, 0, true};
    if (b >= 0x90 && b <= 0x99) return {false, 0, true};
    // A far pointer: the offset, then a two-byte selector, so 6 bytes without a prefix.
    if (b == 0x9A) return {false, full + 2, true};
    if (b >= 0x9B && b <= 0x9F) return {false, 0, true};
    // The operand is a bare address, so its size follows the 67 prefix and not the 66 one.
    if (b >= 0xA0 && b <= 0xA3) return {false, size_t(address16 ? 2 : 4), true};
    if (b >= 0xA4 && b <= 0xA7) return {false, 0, true};
    if (b == 0xA8) return {false, 1, true};
    if (b == 0xA9) return {false, full, true};
    if (b >= 0xAA && b <= 0xAF) return {false, 0, true};
    if (b >= 0xB0 && b <= 0xB7) return {false, 1, true};
    if (b >= 0xB8 && b <= 0xBF) return {false, full, true};
    if (b == 0xC0 || b == 0xC1) return {true, 1, true};
    if (b == 0xC2 || b == 0xCA) return {false, 2, true};
    if (b == 0xC3 || b == 0xCB || b == 0xC9 || b == 0xCC || b == 0xCE || b == 0xCF) return {false, 0, true};
    if (b == 0xC4 || b == 0xC5) return {true, 0, true};
    if (b == 0xC6) return {true, 1, true};
    if (b == 0xC7) return {true, full, true};
    if (b == 0xC8) return {false, 3, true};
    if (b == 0xCD) return {false, 1, true};
    if (b >= 0xD0 && b <= 0xD3) return {true, 0, true};
    if (b == 0xD4 || b == 0xD5) return {false, 1, true};
    if (b == 0xD6 || b == 0xD7) return {false, 0, true};
    if (b >= 0xD8 && b <= 0xDF) return {true, 0, true};  // x87, memory and register forms
    if (b >= 0xE0 && b <= 0xE7) return {false, 1, true};
    if (b == 0xE8 || b == 0xE9) return {false, full, true};
    if (b == 0xEA) return {false, full + 2, true};
    if (b == 0xEB) return {false, 1, true};
    if (b >= 0xEC && b <= 0xEF) return {false, 0, true};
    if (b == 0xF1 || b == 0xF4 || b == 0xF5) return {false, 0, true};
    if (b == 0xF6 || b == 0xF7) {
        // test r/m, imm is /0 (and /1); the other forms have no immediate.
        const uint8_t reg = (op[1] >> 3) & 7;
        // F7 C0 has reg 0 and takes a four-byte immediate, 6 bytes in all; F7 D8 has reg 3 and
        // ends after 2 bytes.
        return {true, reg < 2 ? (b == 0xF6 ? size_t(1) : full) : 0, true};
    }
    if (b >= 0xF8 && b <= 0xFD) return {false, 0, true};
    if (b == 0xFE || b == 0xFF) return {true, 0, true};
    return {false, 0, false};
}

// Two-byte opcodes (after 0F); `op` points at the second byte.
opcode_shape two_byte(const uint8_t* op, bool operand16) {
    const uint8_t b = op[0];
    if (b == 0x38) return {true, 0, true};  // three-byte map: the third byte is read with the ModRM
    if (b == 0x3A) return {true, 1, true};
    if ((b >= 0x05 && b <= 0x0B) || b == 0x0E || (b >= 0x30 && b <= 0x37) || b == 0x77 || b == 0xA0 ||
        b == 0xA1 || b == 0xA2 || b == 0xA8 || b == 0xA9 || b == 0xAA || (b >= 0xC8 && b <= 0xCF))
        return {false, 0, true};
    if (b >= 0x80 && b <= 0x8F) return {false, size_t(operand16 ? 2 : 4), true};
    if ((b >= 0x70 && b <= 0x73) || b == 0xA4 || b == 0xAC || b == 0xBA || b == 0xC2 || (b >= 0xC4 && b <= 0xC6))
        return {true, 1, true};
    if (b == 0xFF || b == 0x04 || b == 0x0C || b == 0x0F || (b >= 0x24 && b <= 0x27) || b == 0x39 ||
        (b >= 0x3B && b <= 0x3F))
        return {false, 0, false};
    return {true, 0, true};
}

struct decoded {
    size_t prefixes = 0;  // bytes of prefixes
    size_t opcode = 0;    // bytes of opcode
    size_t length = 0;
};

// The prefixes must be read first, because 66 and 67 change the sizes of the immediate and the
// address that follow.
decoded decode(const uint8_t* code) {
    decoded d;
    bool operand16 = false, address16 = false;
    const uint8_t* p = code;
    while (is_prefix(*p) && p - code < 4) {
        if (*p == 0x66) operand16 = true;
        if (*p == 0x67) address16 = true;
        ++p;
    }
    d.prefixes = static_cast<size_t>(p - code);
    opcode_shape shape;
    if (*p == 0x0F) {
        shape = two_byte(p + 1, operand16);
        // 0F 38 and 0F 3A are followed by a third opcode byte, which must be passed before the
        // ModRM byte is reached.
        d.opcode = p[1] == 0x38 || p[1] == 0x3A ? 3 : 2;
    } else {
        shape = one_byte(p, operand16, address16);
        d.opcode = 1;
    }
    // A fresh record has length 0, which callers take as unknown; the prefix count gathered so far
    // is dropped with it.
    if (!shape.known) return decoded();
    p += d.opcode;
    if (shape.modrm) p += modrm_length(p, address16);
    p += shape.immediate;
    d.length = static_cast<size_t>(p - code);
    return d;
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
    uint8_t b[4];
    memcpy(b, &v, 4);
    out->insert(out->end(), b, b + 4);
}

int32_t get32(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

}  // namespace

size_t instruction_length(const uint8_t* code) { return decode(code).length; }

// The loop takes whole instructions, so *taken can exceed minimum: instructions of 2, 2 and 3
// bytes for a minimum of 5 give 7. On a false return *taken is not set and `out` may hold a
// partial copy.
bool relocate_instructions(const uint8_t* code, uint32_t from, uint32_t to, size_t minimum,
                           std::vector<uint8_t>* out, size_t* taken) {
    out->clear();
    std::vector<uint32_t> targets;
    size_t at = 0;
    while (at < minimum) {
        const uint8_t* p = code + at;
        const decoded d = decode(p);
        if (d.length == 0) return false;
        // Relative fields count from the end of the instruction at its original address, not from
        // where the copy stands.
        const uint32_t next = from + static_cast<uint32_t>(at + d.length);
        const uint8_t* op = p + d.prefixes;
        // The address just after what is written next, for a rel32 field
        // that ends the piece being written.
        auto rel_after = [&](size_t piece) { return to + static_cast<uint32_t>(out->size() + piece); };
        const bool relative8 = d.opcode == 1 && ((op[0] >= 0x70 && op[0] <= 0x7F) || op[0] == 0xEB);
        const bool relative32 = (d.opcode == 1 && (op[0] == 0xE8 || op[0] == 0xE9)) ||
                                (d.opcode == 2 && op[0] == 0x0F && op[1] >= 0x80 && op[1] <= 0x8F);
        const bool loop8 = d.opcode == 1 && op[0] >= 0xE0 && op[0] <= 0xE3;
        const bool indirect_call = d.opcode == 1 && op[0] == 0xFF && ((op[1] >> 3) & 7) == 2;
        // The rewriting below assumes unprefixed forms with 32-bit fields; a 66 prefix, for
        // instance, would make the displacement two bytes.
        if ((relative8 || relative32 || loop8 || indirect_call) && d.prefixes != 0) return false;
        // loop and jecxz exist only with an 8-bit displacement, which may not reach from the copy.
        if (loop8) return false;
        if (relative8) {
            const uint32_t target = next + static_cast<uint32_t>(static_cast<int8_t>(op[1]));
            targets.push_back(target);
            if (op[0] == 0xEB) {
                out->push_back(0xE9);
            } else {
                out->push_back(0x0F);
                // The condition is the low four bits in both forms, so 74 becomes 0F 84.
                out->push_back(static_cast<uint8_t>(0x80 + (op[0] & 0x0F)));
            }
            // For 74 10 moved from 0x1000 to 0x2000 the target is 0x1002 + 0x10 = 0x1012. Two
            // opcode bytes are already out, so the field ends at 0x2006 and receives 0x1012 -
            // 0x2006, which wraps to 0xFFFFF00C.
            put32(out, target - rel_after(4));
        } else if (relative32) {
            // The displacement is the last four bytes in both the one-byte and the two-byte opcode
            // forms.
            const uint32_t target = next + static_cast<uint32_t>(get32(p + d.length - 4));
            targets.push_back(target);
            if (op[0] == 0xE8) {
                // push the original return address; jmp to the callee
                out->push_back(0x68);
                // A call at 0x1000 pushes 0x1005. The five bytes become ten here, so offsets in
                // `out` and in `code` drift apart.
                put32(out, next);
                out->push_back(0xE9);
            } else {
                out->insert(out->end(), op, op + d.opcode);
            }
            put32(out, target - rel_after(4));
        } else if (indirect_call) {
            // push the original return address; jmp through the same operand.
            // An operand that addresses the stack would move with the push.
            const uint8_t modrm = op[1], mod = modrm >> 6, rm = modrm & 7;
            if (rm == 4 && (mod == 3 || (op[2] & 7) == 4)) return false;
            out->push_back(0x68);
            put32(out, next);
            out->push_back(0xFF);
            // Only the reg field changes, from 2 (call) to 4 (jmp), while mod and rm keep the
            // operand: FF D0 becomes FF E0.
            out->push_back(static_cast<uint8_t>((modrm & 0xC7) | (4 << 3)));
            out->insert(out->end(), op + 2, p + d.length);
        } else {
            out->insert(out->end(), p, p + d.length);
        }
        at += d.length;
    }
    // A jump into the middle of the bytes taken would land in the patch.
    for (uint32_t target : targets)
        if (target > from && target < from + at) return false;
    *taken = at;
    // Both bounds of the check above are exclusive: a target equal to `from` enters at the start
    // of the bytes taken, and one equal to from + at is the first instruction left in place.
    return true;
}
