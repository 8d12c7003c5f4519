// The assembler's way of embedding one file between two symbols, for each object format the game
// is built for: ELF (Linux), PE/COFF (Windows) and WebAssembly (the browser). Included by the
// generated resources.S; the preprocessor chooses the format.
#pragma once

#if defined(__USER_LABEL_PREFIX__)
#define NUGAROLL_JOIN2(a, b) a##b
#define NUGAROLL_JOIN(a, b) NUGAROLL_JOIN2(a, b)
#define SYMBOL(name) NUGAROLL_JOIN(__USER_LABEL_PREFIX__, name)
#else
#define SYMBOL(name) name
#endif

// nugaroll_resource begin, end, "file": the file's bytes, read-only, 16-byte aligned.
#if defined(__wasm__)
// A data segment of its own, whose symbols have a size.
.macro nugaroll_resource begin, end, file
    .section .rodata.\begin,"",@
    .globl \begin
    .type \begin,@object
    .globl \end
    .type \end,@object
    .p2align 4
\begin:
    .incbin "\file"
\end:
    .size \begin, \end - \begin
    .size \end, 0
.endm
#else
#if defined(_WIN32)
#define NUGAROLL_READ_ONLY .section .rdata,"dr"
#else
#define NUGAROLL_READ_ONLY .section .rodata
#endif
.macro nugaroll_resource begin, end, file
    NUGAROLL_READ_ONLY
    .globl \begin
    .globl \end
    .balign 16
\begin:
    .incbin "\file"
\end:
.endm
#endif
