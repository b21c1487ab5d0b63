// Shared pieces of the object file tests: writing the library-level scope
// into a file, reading a file back, and catching the fatal error a damaged
// file gives.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "binary_records.h"
#include "messages.h"
#include "object_format.h"
#include "object_header.h"
#include "object_reader.h"
#include "object_writer.h"
#include "operand_encoding.h"
#include "predefined.h"
#include "scope_fixture.h"
#include "statement_records.h"

namespace objects {

// The environment the reader expects: STANDARD visible as in a tool after
// start-up, the writer's switches off, no maps of an earlier file.
inline void start(int mode = 1) {
    fixture::start_environment(mode);
    push_use_scope(ident_scope(standard_package), standard_package);
    renumber = force_local = library_override = suppress_scopes = 0;
    map_libraries = 1;
    clear_anonymous_copies();
    clear_external_refs();
    free_object_maps();
}

// Writes a whole object file of the library-level scope; `code` writes the
// code stream before its end tag.
inline void write_object(const std::string& path, const std::function<void()>& code = nullptr) {
    object_stream = fopen(path.c_str(), "wb");
    ASSERT_NE(object_stream, nullptr);
    ASSERT_TRUE(write_object_header(object_stream, "/src/design.vhd"));
    dump_ident_table();
    write_scope(library_frame->scope, 1);
    code_file = object_stream;
    if (code) code();
    write_int(object_stream, UNIT_END_OF_STREAM);
    fclose(object_stream);
    object_stream = code_file = nullptr;
}

// Reads the file; `code` reads the code stream after the symbol section.
// Returns the units in file order (the reader hands them back reversed).
inline std::vector<symbol_t*> read_object_units(const std::string& path,
                                                const std::function<void()>& code = nullptr) {
    std::string source;
    FILE* f = open_object_file(path.c_str(), &source);
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    object_stream = f;
    std::vector<symbol_t*> units;
    try {
        scope_t* list = load_object_file();
        for (decl_link_t* l = list->first; l; l = l->next) units.push_back(l->symbol);
        if (code) code();
    } catch (...) {
        fclose(f);
        object_stream = nullptr;
        throw;
    }
    fclose(f);
    object_stream = nullptr;
    std::reverse(units.begin(), units.end());
    return units;
}

// The units of the library-level scope, in declaration-list order.
inline std::vector<symbol_t*> library_units() {
    std::vector<symbol_t*> units;
    for (decl_link_t* l = library_frame->scope->first; l; l = l->next)
        if (l->symbol && is_unit_declaration(l->symbol->kind, l->symbol->name)) units.push_back(l->symbol);
    return units;
}

// Runs `action`, which must end in a fatal error; returns the first line it
// printed.
inline std::string fatal_message(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    bool thrown = false;
    try {
        action();
    } catch (const fatal_exit&) {
        thrown = true;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(thrown) << printed;
    return printed.substr(0, printed.find('\n'));
}

inline std::string bytes_of(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes += (char)c;
    fclose(f);
    return bytes;
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline std::string le(int32_t v) {
    std::string s(4, '\0');
    put_int_le(reinterpret_cast<uint8_t*>(&s[0]), v);
    return s;
}

}  // namespace objects
