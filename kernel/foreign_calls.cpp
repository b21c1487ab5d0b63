#include "foreign_calls.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "file_search.h"
#include "hooks.h"
#include "image_loader.h"
#include "kernel_abi.h"
#include "kernel_memory.h"

struct shared_library {
    char* name;  // as it was requested
    void* handle;
    shared_library* next;
};

namespace {

shared_library* libraries = nullptr;  // newest first; kept until the program ends, outside any design

// The file that a library name stands for here: "X.dll" is built as "X.so".
std::string platform_file_name(const char* name) {
    std::string file = name;
    const size_t n = file.size();
    if (n >= 4 && strcasecmp(file.c_str() + n - 4, ".dll") == 0) file.replace(n - 4, 4, ".so");
    return file;
}

// The texts of fatal errors are built here: sim_fatal never returns, so
// nothing on the stack may need its destructor.
[[noreturn]] void fail(const std::string& text) {
    static std::string message;
    message = text;
    sim_fatal(message.c_str());
}

}  // namespace

shared_library* load_shared_library(const char* name) {
    for (shared_library* l = libraries; l; l = l->next)
        if (strcmp(l->name, name) == 0) return l;
    const std::string file = platform_file_name(name);
    char* found = find_file_path(file.c_str());
    // A name without a folder is looked for by the dynamic loader in the
    // folders it knows; "./" keeps a library found here from being missed.
    std::string path = found ? found : file;
    if (found && path.find('/') == std::string::npos) path = "./" + path;
    free(found);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    shared_library* entry = static_cast<shared_library*>(safe_malloc(sizeof(shared_library)));
    entry->name = save_string(name);
    entry->handle = handle;
    entry->next = libraries;
    libraries = entry;
    return entry;
}

void* library_symbol(shared_library* library, const char* name) {
    return library ? dlsym(library->handle, name) : nullptr;
}

void* find_linked_symbol(const char*) { return nullptr; }

int shared_library_count() {
    int n = 0;
    for (shared_library* l = libraries; l; l = l->next) ++n;
    return n;
}

extern "C" void* _foreign_thunk(int32_t length, const char* text) {
    static std::string foreign_text;
    foreign_text.assign(text, length > 0 ? static_cast<size_t>(length) : 0);
    void* function = nullptr;
    if (foreign_text.compare(0, 4, "dll:") == 0) {
        const size_t mark = foreign_text.find('?', 4);
        if (mark == std::string::npos) fail("S0031 : Missing ? in foreign call specification " + foreign_text);
        const std::string library_name = foreign_text.substr(4, mark - 4);
        const std::string symbol = foreign_text.substr(mark + 1);
        shared_library* library = load_shared_library(library_name.c_str());
        if (!library) fail("S0032 : cannot open shared library " + library_name);
        function = library_symbol(library, symbol.c_str());
        if (!function) fail("S0033 : " + symbol + " symbol not found in shared library " + library_name);
    } else if (foreign_text.compare(0, 7, "linked:") == 0) {
        const std::string symbol = foreign_text.substr(7);
        function = find_linked_symbol(symbol.c_str());
        if (!function) fail("S0033 : " + symbol + " symbol not linked");
    } else {
        fail("S0030 : Unknown foreign call protocol " + foreign_text);
    }
    // The call site becomes "mov eax, function": later calls skip the thunk.
    uint8_t* site = static_cast<uint8_t*>(__builtin_return_address(0)) - 5;
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
    uint8_t move[5] = {0xB8};
    memcpy(move + 1, &address, 4);
    write_image_code(site, move, sizeof move);
    return function;
}

void register_foreign_call_imports() {
    set_import_binding(kernel_abi::kImportForeignThunk, reinterpret_cast<void*>(&_foreign_thunk));
}
