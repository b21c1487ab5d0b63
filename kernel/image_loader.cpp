/*
 * Loads a compiled design into memory and makes it ready to run. load_bin drops the previous
 * design, then reads the file section by section under a recovery point: the image bytes come
 * first, then address fields are adjusted to where the image landed, and calls and data references
 * are tied to kernel routines. Only after that does the code become executable. The loaded design
 * lives in the simulation state and goes with it, while the import bindings outlast each design
 * and have to be set before an image that uses them is linked.
 */
#include "image_loader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "breakpoints.h"
#include "cell_library.h"
#include "exec_memory.h"
#include "file_objects.h"
#include "file_search.h"
#include "hierarchy.h"
#include "hooks.h"
#include "image_format.h"
#include "image_reader.h"
#include "kernel_abi.h"
#include "kernel_memory.h"
#include "kernel_state.h"
#include "name_table.h"
#include "sim_time.h"
#include "simtypes.h"

using namespace image_format;

namespace {

image_part& design() { return sim_state().image; }

// Bound once at program start for every design after: not part of the
// simulation state.
void* import_bindings[kernel_abi::kLastImportKind + 1] = {};

// The kernel's own routines bound by default.
struct default_bindings {
    // Runs during static initialization, so these bindings exist before a front end adds or
    // replaces any through set_import_binding.
    default_bindings() {
        using namespace kernel_abi;
        import_bindings[kImportCellHierarchyNode] = reinterpret_cast<void*>(&make_cell_object_node);
        import_bindings[kImportTmulR] = reinterpret_cast<void*>(&_tmul_r);
        import_bindings[kImportTdivR] = reinterpret_cast<void*>(&_tdiv_r);
        import_bindings[kImportTdivT] = reinterpret_cast<void*>(&_tdiv_t);
        import_bindings[kImportExpI] = reinterpret_cast<void*>(&_exp_i);
        import_bindings[kImportExpF] = reinterpret_cast<void*>(&_exp_f);
    }
} bind_defaults;

[[noreturn]] void internal_error(const char* where) {
    std::string text = std::string("S0001 : Internal error: ") + where;
    sim_fatal(text.c_str());
}

// memcpy is used because a field may lie at any byte offset, aligned or not.
uint32_t load_field(uint32_t offset) {
    uint32_t v;
    memcpy(&v, design().base + offset, 4);
    return v;
}

void store_field(uint32_t offset, uint32_t v) { memcpy(design().base + offset, &v, 4); }

// Subtracting from the size, once it is known to be at least 4, avoids the overflow that offset +
// 4 could have. An image of 10 bytes takes fields up to offset 6. Without an image nothing fits,
// so fixups placed before the image section count as damage.
bool field_fits(uint32_t offset) { return design().base && design().size >= 4 && offset <= design().size - 4; }

void check_signature(image_reader& in) {
    uint8_t bytes[kSignatureSize];
    in.read_bytes(bytes, kSignatureSize);
    // The version byte follows the signature bytes directly; a matching signature with another
    // version gets its own message.
    if (memcmp(bytes, kSignature, sizeof kSignature) == 0 && bytes[sizeof kSignature] == kVersion) return;
    std::string text = memcmp(bytes, kSignature, sizeof kSignature) == 0
                           ? "S0032 : " + in.name() + " was compiled with a previous incompatible version"
                           : "S0011 : " + in.name() + " is not a executable VHDL program";
    sim_fatal(text.c_str());
}

void read_image_bytes(image_reader& in) {
    if (design().base) in.damaged();  // a second image section
    design().data_size = in.read_dword();
    design().size = in.read_dword();
    // The kernel table must be there, and the globals inside the image.
    if (design().size < kernel_abi::kKernelTableSize || design().data_size < kernel_abi::kKernelTableSize ||
        design().data_size > design().size)
        in.damaged();
    // Checked before mapping, so that a damaged size does not lead to a huge allocation.
    in.need(design().size);
    design().base = static_cast<char*>(map_writable(design().size));
    if (!design().base) fatal_out_of_memory();
    in.read_bytes(design().base, design().size);
}

void read_rebase_list(image_reader& in) {
    for (uint32_t offset; (offset = in.read_dword()) != kListEnd;) {
        if (!field_fits(offset)) in.damaged();
        // The field holds an offset from the image start: 0x120 with the image at 0x400000 becomes
        // 0x400120.
        store_field(offset, load_field(offset) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(design().base)));
    }
}

void link_import_symbols(image_reader& in) {
    for (uint32_t offset; (offset = in.read_dword()) != kListEnd;) {
        int32_t kind = in.read_int();
        // A kind without a binding is refused here, as the code would otherwise call or read
        // through address 0.
        if (!kernel_abi::is_import_kind(kind) || !field_fits(offset) || !import_bindings[kind])
            in.damaged();
        uint32_t target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(import_bindings[kind]));
        if (kernel_abi::is_data_import(kind)) {
            store_field(offset, load_field(offset) + target);
        } else {
            // A relative call counts from the byte after its 4-byte field. With the base at
            // 0x10000, offset 0x20 and target 0x12000, the distance added is 0x12000 - 0x10024 =
            // 0x1FDC; a target below the call wraps to the right negative distance.
            uint32_t next = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(design().base)) + offset + 4;
            store_field(offset, load_field(offset) + (target - next));
        }
    }
}

void read_name_table(image_reader& in) {
    uint32_t count = in.read_dword();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = in.read_dword();
        std::string text = in.read_text();
        add_name(text.c_str(), id);
    }
}

// Once relocated, the code pages become read+execute and the data pages stay
// read+write. An image from an older code generator, whose code does not
// start on a page of its own, keeps one block that is writable and
// executable.
void seal_code() {
    // Code starts at data_size, so protection can differ only if that is a page boundary: with
    // 4096-byte pages, 8192 allows the split and 8200 does not.
    if (design().data_size % page_size() == 0) {
        if (!protect_image(design().base, design().data_size, design().size)) internal_error("load_bin");
        design().code_protected = true;
    } else if (make_writable_executable(design().base, design().size)) {
        design().code_protected = false;
    } else {
        internal_error("load_bin");
    }
}

void load_image(const char* name) {
    FILE* f = search_fopen(name, "rb");
    if (!f) sim_fatal("S0005 : Could not open binary file");
    // Stored in the state at once, so that image_part's destructor closes the file when a later
    // error leaves this function by a jump.
    design().file = new image_reader(f, name);
    image_reader& in = *design().file;
    check_signature(in);
    in.check_trailer();
    design().name = save_string(in.read_text().c_str());
    for (uint32_t tag; (tag = in.read_dword()) != kSectionEnd;) {
        switch (tag) {
        case kSectionImage:
            read_image_bytes(in);
            break;
        case kSectionRebase:
            read_rebase_list(in);
            break;
        case kSectionImports:
            link_import_symbols(in);
            break;
        case kSectionNames:
            // Names go first because the hierarchy records that follow in the same section refer
            // to them by id.
            read_name_table(in);
            read_hierarchy(in);
            break;
        default:
            in.damaged();
        }
    }
    if (!design().base) in.damaged();
    // Has to stay last: the rebase and import sections write into the code, which may no longer be
    // writable afterwards.
    seal_code();
}

}  // namespace

int load_bin(const char* name) {
    unload_bin();
    // A fatal error during loading comes back here and is reported as 0.
    return run_with_recovery_point([name] { load_image(name); }) ? 1 : 0;
}

// Everything of the design goes with the state: its open files (closed and
// flushed), breakpoint patches and cell records, then the image itself.
void unload_bin() { reset_simulation_state(); }

image_part::~image_part() {
    delete file;
    // The size is set before the base when an image is read, so a mapped base has its matching
    // size even after a failed load.
    if (base) unmap_executable(base, size);
    free(name);
}

char* image_base() { return design().base; }
uint32_t image_size() { return design().size; }
uint32_t image_data_size() { return design().data_size; }
const char* design_name() { return design().name ? design().name : ""; }

image_reader* image_file() { return design().file; }

// Protected code pages cannot be written directly, so the change goes through patch_code; the
// single writable block takes a plain copy.
void write_image_code(void* at, const void* bytes, uint32_t n) {
    if (design().code_protected)
        patch_code(at, bytes, n);
    else
        memcpy(at, bytes, n);
}

void close_image_file() {
    delete design().file;
    // Cleared so that the destructor does not delete the reader a second time.
    design().file = nullptr;
}

void* image_code_address(int32_t offset) {
    uint32_t o = static_cast<uint32_t>(offset);
    // Code occupies data_size up to, but not including, size; an offset into the globals is
    // refused.
    if (!design().base || offset < 0 || o < design().data_size || o >= design().size)
        internal_error("code address outside the image");
    return design().base + o;
}

void* image_global_address(int32_t offset) {
    uint32_t o = static_cast<uint32_t>(offset);
    // The range starts at kGlobalsStart, so what lies before it in the data part cannot be reached
    // as a global.
    if (!design().base || offset < 0 || o < kGlobalsStart || o >= design().data_size)
        internal_error("data address outside the image");
    return design().base + o;
}

// An unknown kind is ignored. Images already linked keep the address they were given.
void set_import_binding(int32_t kind, void* address) {
    if (kernel_abi::is_import_kind(kind)) import_bindings[kind] = address;
}

void* import_binding(int32_t kind) { return kernel_abi::is_import_kind(kind) ? import_bindings[kind] : nullptr; }
