// Assembly text shared by the kernel's i386 routines: the LOAD_GOT macro puts
// the address of the global offset table into a register, so the routines
// reach the kernel's data while the programs stay position independent.
// Each asm block that uses it defines it after .pushsection and removes it
// with .purgem LOAD_GOT before .popsection.
#pragma once

#define KERNEL_ASM_LOAD_GOT_MACRO                     \
    "    .macro LOAD_GOT reg\n"                        \
    "    call 1f\n"                                    \
    "1:  popl \\reg\n"                                 \
    "    addl $_GLOBAL_OFFSET_TABLE_+[.-1b], \\reg\n"  \
    "    .endm\n"
