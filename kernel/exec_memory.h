// Memory that holds code the kernel runs. A loaded design image is mapped
// writable while it is read and relocated; then its data pages stay
// read+write and its code pages become read+execute, so that a store to a
// design variable never lands on a page of code (which would make the
// processor, or an emulator, throw away what it knows of that code). Code is
// changed afterwards only through patch_code.
#pragma once

#include <cstddef>

// A zeroed block of n bytes that can be read, written and executed, or null
// when the system refuses. For small stubs the kernel writes once.
void* map_executable(size_t n);
void unmap_executable(void* block, size_t n);

// A zeroed block of n bytes that can be read and written, or null.
void* map_writable(size_t n);

// The size of a page of memory.
size_t page_size();

// Maps the first data_size bytes of an image block of `size` bytes read+write
// and the rest read+execute. data_size must be a whole number of pages.
// False when the system refuses.
bool protect_image(void* base, size_t data_size, size_t size);

// Makes a whole block readable, writable and executable (an image whose code
// shares a page with its data). False when the system refuses.
bool make_writable_executable(void* block, size_t n);

// Copies n bytes over code at `at`: the pages touched are writable only for
// the copy and read+execute again afterwards.
void patch_code(void* at, const void* bytes, size_t n);
