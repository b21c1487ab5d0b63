#include "x86/templates.h"

namespace x86 {
namespace {

// _memcpy; jump targets are offsets from the start of the template.
const unsigned char k_memcpy[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x57,                                   // push edi
    0x56,                                   // push esi
    0x8b, 0x55, 0x08,                       // mov edx,dword [ebp+0x8]
    0x89, 0xd7,                             // mov edi,edx
    0x8b, 0x75, 0x0c,                       // mov esi,dword [ebp+0xc]
    0x8b, 0x45, 0x10,                       // mov eax,dword [ebp+0x10]
    0xfc,                                   // cld
    0x83, 0xf8, 0x07,                       // cmp eax,0x7
    0x77, 0x06,                             // ja +0x1c
    0x89, 0xc1,                             // mov ecx,eax
    0xf3, 0xa4,                             // rep movs byte es:[edi],byte ds:[esi]
    0xeb, 0x19,                             // jmp +0x35
    0x89, 0xd1,                             // mov ecx,edx
    0xf7, 0xd9,                             // neg ecx
    0x83, 0xe1, 0x03,                       // and ecx,0x3
    0x29, 0xc8,                             // sub eax,ecx
    0xf3, 0xa4,                             // rep movs byte es:[edi],byte ds:[esi]
    0x89, 0xc1,                             // mov ecx,eax
    0xc1, 0xe9, 0x02,                       // shr ecx,0x2
    0xf3, 0xa5,                             // rep movs dword es:[edi],dword ds:[esi]
    0x89, 0xc1,                             // mov ecx,eax
    0x83, 0xe1, 0x03,                       // and ecx,0x3
    0xf3, 0xa4,                             // rep movs byte es:[edi],byte ds:[esi]
    0x89, 0xd0,                             // mov eax,edx
    0x5e,                                   // pop esi
    0x5f,                                   // pop edi
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _memcmp; jump targets are offsets from the start of the template.
const unsigned char k_memcmp[] = {
    0x56,                                   // push esi
    0x89, 0xfa,                             // mov edx,edi
    0x8b, 0x74, 0x24, 0x08,                 // mov esi,dword [esp+0x8]
    0x8b, 0x7c, 0x24, 0x0c,                 // mov edi,dword [esp+0xc]
    0x8b, 0x4c, 0x24, 0x10,                 // mov ecx,dword [esp+0x10]
    0xfc,                                   // cld
    0x31, 0xc0,                             // xor eax,eax
    0xf3, 0xa6,                             // repz cmps byte ds:[esi],byte es:[edi]
    0x74, 0x05,                             // je +0x1b
    0x19, 0xc0,                             // sbb eax,eax
    0x83, 0xc8, 0x01,                       // or eax,0x1
    0x89, 0xd7,                             // mov edi,edx
    0x5e,                                   // pop esi
    0xc3,                                   // ret
};

// _mod; jump targets are offsets from the start of the template.
const unsigned char k_mod[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0x99,                                   // cdq
    0xf7, 0x7d, 0x0c,                       // idiv dword [ebp+0xc]
    0x89, 0xd0,                             // mov eax,edx
    0x85, 0xc0,                             // test eax,eax
    0x74, 0x0b,                             // je +0x1b
    0x8b, 0x4d, 0x08,                       // mov ecx,dword [ebp+0x8]
    0x33, 0x4d, 0x0c,                       // xor ecx,dword [ebp+0xc]
    0x79, 0x03,                             // jns +0x1b
    0x03, 0x45, 0x0c,                       // add eax,dword [ebp+0xc]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _rem; jump targets are offsets from the start of the template.
const unsigned char k_rem[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0x99,                                   // cdq
    0xf7, 0x7d, 0x0c,                       // idiv dword [ebp+0xc]
    0x89, 0xd0,                             // mov eax,edx
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tadd; jump targets are offsets from the start of the template.
const unsigned char k_tadd[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x56,                                   // push esi
    0x57,                                   // push edi
    0x8b, 0x7d, 0x08,                       // mov edi,dword [ebp+0x8]
    0x8b, 0x75, 0x0c,                       // mov esi,dword [ebp+0xc]
    0x8b, 0x06,                             // mov eax,dword [esi]
    0x8b, 0x56, 0x04,                       // mov edx,dword [esi+0x4]
    0x8b, 0x75, 0x10,                       // mov esi,dword [ebp+0x10]
    0x03, 0x06,                             // add eax,dword [esi]
    0x13, 0x56, 0x04,                       // adc edx,dword [esi+0x4]
    0x89, 0x07,                             // mov dword [edi],eax
    0x89, 0x57, 0x04,                       // mov dword [edi+0x4],edx
    0x5f,                                   // pop edi
    0x5e,                                   // pop esi
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tsub; jump targets are offsets from the start of the template.
const unsigned char k_tsub[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x56,                                   // push esi
    0x57,                                   // push edi
    0x8b, 0x7d, 0x08,                       // mov edi,dword [ebp+0x8]
    0x8b, 0x75, 0x0c,                       // mov esi,dword [ebp+0xc]
    0x8b, 0x06,                             // mov eax,dword [esi]
    0x8b, 0x56, 0x04,                       // mov edx,dword [esi+0x4]
    0x8b, 0x75, 0x10,                       // mov esi,dword [ebp+0x10]
    0x2b, 0x06,                             // sub eax,dword [esi]
    0x1b, 0x56, 0x04,                       // sbb edx,dword [esi+0x4]
    0x89, 0x07,                             // mov dword [edi],eax
    0x89, 0x57, 0x04,                       // mov dword [edi+0x4],edx
    0x5f,                                   // pop edi
    0x5e,                                   // pop esi
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tmul_i; jump targets are offsets from the start of the template. The
// x87 unit computes with a 64-bit mantissa, so that every product inside
// 64 bits is exact, then gets its own control word back.
const unsigned char k_tmul_i[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x83, 0xec, 0x04,                       // sub esp,0x4
    0xd9, 0x7d, 0xfc,                       // fnstcw word [ebp-0x4]
    0x66, 0x8b, 0x45, 0xfc,                 // mov ax,word [ebp-0x4]
    0x66, 0x0d, 0x00, 0x03,                 // or ax,0x300
    0x66, 0x89, 0x45, 0xfe,                 // mov word [ebp-0x2],ax
    0xd9, 0x6d, 0xfe,                       // fldcw word [ebp-0x2]
    0x8b, 0x45, 0x0c,                       // mov eax,dword [ebp+0xc]
    0xdb, 0x45, 0x10,                       // fild dword [ebp+0x10]
    0xdf, 0x28,                             // fild qword [eax]
    0xde, 0xc9,                             // fmulp st(1),st
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0xdf, 0x38,                             // fistp qword [eax]
    0xd9, 0x6d, 0xfc,                       // fldcw word [ebp-0x4]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tmul_r; jump targets are offsets from the start of the template.
const unsigned char k_tmul_r[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x8b, 0x45, 0x0c,                       // mov eax,dword [ebp+0xc]
    0xd9, 0x45, 0x10,                       // fld dword [ebp+0x10]
    0xdf, 0x28,                             // fild qword [eax]
    0xde, 0xc9,                             // fmulp st(1),st
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0xdf, 0x38,                             // fistp qword [eax]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tdiv_i; jump targets are offsets from the start of the template. The
// quotient is exact to 64 bits and truncated toward zero, as integer
// division is: the x87 unit computes with a 64-bit mantissa rounding toward
// zero, then gets its own control word back.
const unsigned char k_tdiv_i[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x83, 0xec, 0x04,                       // sub esp,0x4
    0xd9, 0x7d, 0xfc,                       // fnstcw word [ebp-0x4]
    0x66, 0x8b, 0x45, 0xfc,                 // mov ax,word [ebp-0x4]
    0x66, 0x0d, 0x00, 0x0f,                 // or ax,0xf00
    0x66, 0x89, 0x45, 0xfe,                 // mov word [ebp-0x2],ax
    0xd9, 0x6d, 0xfe,                       // fldcw word [ebp-0x2]
    0x8b, 0x45, 0x0c,                       // mov eax,dword [ebp+0xc]
    0xdb, 0x45, 0x10,                       // fild dword [ebp+0x10]
    0xdf, 0x28,                             // fild qword [eax]
    0xde, 0xf1,                             // fdivrp st(1),st
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0xdf, 0x38,                             // fistp qword [eax]
    0xd9, 0x6d, 0xfc,                       // fldcw word [ebp-0x4]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tdiv_r; jump targets are offsets from the start of the template.
const unsigned char k_tdiv_r[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x8b, 0x45, 0x0c,                       // mov eax,dword [ebp+0xc]
    0xd9, 0x45, 0x10,                       // fld dword [ebp+0x10]
    0xdf, 0x28,                             // fild qword [eax]
    0xde, 0xf1,                             // fdivrp st(1),st
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0xdf, 0x38,                             // fistp qword [eax]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

// _tdiv_t; jump targets are offsets from the start of the template.
const unsigned char k_tdiv_t[] = {
    0x55,                                   // push ebp
    0x89, 0xe5,                             // mov ebp,esp
    0x50,                                   // push eax
    0x8b, 0x45, 0x0c,                       // mov eax,dword [ebp+0xc]
    0xdf, 0x28,                             // fild qword [eax]
    0x8b, 0x45, 0x08,                       // mov eax,dword [ebp+0x8]
    0xdf, 0x28,                             // fild qword [eax]
    0xde, 0xf1,                             // fdivrp st(1),st
    0xdb, 0x5d, 0xfc,                       // fistp dword [ebp-0x4]
    0x8b, 0x45, 0xfc,                       // mov eax,dword [ebp-0x4]
    0xc9,                                   // leave
    0xc3,                                   // ret
};

}  // namespace

const BuiltinTemplate kBuiltinTemplates[kBuiltinTemplateCount] = {
    {"_memcpy", k_memcpy, sizeof k_memcpy},
    {"_memcmp", k_memcmp, sizeof k_memcmp},
    {"_mod", k_mod, sizeof k_mod},
    {"_rem", k_rem, sizeof k_rem},
    {"_tadd", k_tadd, sizeof k_tadd},
    {"_tsub", k_tsub, sizeof k_tsub},
    {"_tmul_i", k_tmul_i, sizeof k_tmul_i},
    {"_tmul_r", k_tmul_r, sizeof k_tmul_r},
    {"_tdiv_i", k_tdiv_i, sizeof k_tdiv_i},
    {"_tdiv_r", k_tdiv_r, sizeof k_tdiv_r},
    {"_tdiv_t", k_tdiv_t, sizeof k_tdiv_t},
};

}  // namespace x86
