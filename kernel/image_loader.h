// Loading a design image: the signature, the design name, the image bytes in
// executable memory, the rebase and import fixups, the name table and the
// hierarchy. The file is left open at the initialisation records, which
// the kernel's initialisation reads on.
#pragma once

#include <cstdint>

class image_reader;

// Loads the image; 1 on success, 0 when a fatal error ended the load (the
// error went to the front end through sim_fatal). Unloads a design that is
// still loaded first.
int load_bin(const char* name);
// Frees everything the load made: the image, the names, the hierarchy and the
// type descriptors; closes the image file when it is still open.
void unload_bin();

char* image_base();  // null when no image is loaded
uint32_t image_size();
uint32_t image_data_size();
const char* design_name();  // "" when none

// Copies n bytes over the loaded image's code at `at` (breakpoint patches):
// the code pages are read+execute and become writable only for the copy.
void write_image_code(void* at, const void* bytes, uint32_t n);

// The open image file at the initialisation records, or null.
image_reader* image_file();
void close_image_file();

// The address of code at an image offset, for the kernel to run: offsets
// outside the code are refused with a fatal error, never jumped to.
void* image_code_address(int32_t offset);
// The address of a global variable at an image offset, refused likewise
// when the offset is outside the globals.
void* image_global_address(int32_t offset);

// What an import kind is bound to: the kernel routine or variable. Kinds
// whose routine lives elsewhere in the kernel are bound by their owners
// before an image is loaded; an image that uses an unbound kind is refused.
void set_import_binding(int32_t kind, void* address);
void* import_binding(int32_t kind);
