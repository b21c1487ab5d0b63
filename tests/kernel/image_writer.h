// A test-only writer of design images: small valid images made from
// hand-written i386 code bytes, names, hierarchy records and type
// descriptions, so the kernel is tested without the code generator. The
// byte helpers build records; image_writer puts a whole file together.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "image_format.h"

namespace test_image {

inline std::string dword(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

inline std::string byte(uint8_t v) { return std::string(1, static_cast<char>(v)); }

// Type descriptions.
inline std::string type_header(uint8_t kind, uint32_t name_id, uint32_t unit = 0, uint32_t flags = 0) {
    return dword(kind + 256 * flags) + dword(name_id) + dword(unit);
}
inline std::string scalar_type(uint8_t kind, uint32_t name_id = image_format::kAnonymousNameId) {
    return type_header(kind, name_id);
}
inline std::string reference_type(uint32_t name_id, uint32_t unit = 0) {
    return type_header(image_format::kTypeReference, name_id, unit);
}
inline std::string derived_type(uint32_t name_id, uint32_t parent_id) {
    return type_header(image_format::kTypeDerived, name_id) + dword(parent_id);
}
// Literal name ids in position order.
inline std::string enum_type(uint32_t name_id, const std::vector<uint32_t>& literals) {
    std::string s = type_header(image_format::kTypeEnumeration, name_id);
    for (uint32_t id : literals) s += dword(id);
    return s + dword(0);
}
// Fields in declaration order; written last field first, as in an image.
inline std::string record_type(uint32_t name_id, const std::vector<std::pair<uint32_t, std::string>>& fields) {
    std::string s = type_header(image_format::kTypeRecord, name_id);
    for (auto f = fields.rbegin(); f != fields.rend(); ++f) s += dword(f->first) + f->second;
    return s + dword(0);
}
struct dimension {
    int32_t direction, low, high;
};
inline std::string array_type(uint32_t name_id, const std::vector<dimension>& dims, const std::string& element) {
    std::string s = type_header(image_format::kTypeConstrainedArray, name_id) + dword(uint32_t(dims.size()));
    for (const dimension& d : dims) s += dword(uint32_t(d.direction)) + dword(uint32_t(d.low)) + dword(uint32_t(d.high));
    return s + element;
}
inline std::string unconstrained_type(uint32_t name_id, uint32_t dims, const std::string& element) {
    return type_header(image_format::kTypeUnconstrainedArray, name_id, 0, image_format::kTypeHasUnconstrained) +
           dword(dims) + element;
}
inline std::string access_type(uint32_t name_id, const std::string& designated) {
    return type_header(image_format::kTypeAccess, name_id) + designated;
}
// The end of the top-level list: a header of kind 0.
inline std::string end_of_types() { return dword(0) + dword(0) + dword(0); }

// Hierarchy records.
inline std::string block(uint32_t name_id, const std::string& children) {
    return byte(image_format::kBlockBegin) + dword(name_id) + children + byte(image_format::kBlockEnd);
}
struct object_record {
    uint32_t name_id = 0;
    uint32_t requirement = 0;
    uint32_t value_word = 0;  // image offset + 1
    uint32_t sinfo_word = 0;
    uint8_t flags = image_format::kClassInteger;
    uint8_t direction = 1;
    int32_t left = 0, right = 0;  // arrays
    bool slice = false;
    int32_t slice_offset = 0, slice_length = 0;
    std::vector<uint32_t> related1, related2;
    std::string type = scalar_type(image_format::kTypeInteger, 263);
};
inline std::string object(const object_record& r) {
    std::string s = byte(r.slice ? image_format::kSliceAlias : image_format::kObject) + dword(r.name_id) +
                    dword(r.requirement) + dword(r.value_word) + dword(r.sinfo_word) + byte(r.flags);
    if (r.flags & image_format::kFlagArray) {
        s += byte(r.direction) + dword(uint32_t(r.left)) + dword(uint32_t(r.right));
        if (r.slice) s += dword(uint32_t(r.slice_offset)) + dword(uint32_t(r.slice_length));
    }
    s += dword(uint32_t(r.related1.size()));
    for (uint32_t w : r.related1) s += dword(w);
    s += dword(uint32_t(r.related2.size()));
    for (uint32_t w : r.related2) s += dword(w);
    return s + r.type;
}

// One line-table entry: the image offset of the end of a statement's code,
// its source line, the name id of its file and its statement kind.
struct line_mark {
    uint32_t offset;
    int32_t line;
    uint32_t file_id;
    uint8_t kind;
};

// A number of the line table, coded as its difference from the previous one.
inline std::string line_delta(uint32_t d) {
    if (d < image_format::kDeltaWord) return byte(static_cast<uint8_t>(d));
    if (d <= 0xFFFF) return byte(image_format::kDeltaWord) + byte(static_cast<uint8_t>(d)) + byte(static_cast<uint8_t>(d >> 8));
    return byte(image_format::kDeltaDword) + dword(d);
}

inline std::string line_table_record(const std::vector<line_mark>& marks) {
    std::string s = dword(uint32_t(marks.size()));
    uint32_t offset = 0, line = 0, file = 0;
    for (const line_mark& m : marks) {
        s += line_delta(m.offset - offset) + line_delta(uint32_t(m.line) - line) + line_delta(m.file_id - file) +
             byte(m.kind);
        offset = m.offset;
        line = uint32_t(m.line);
        file = m.file_id;
    }
    return s;
}

class image_writer {
public:
    image_writer() : image(256, '\0') {}

    std::string design = "top";
    uint8_t version = image_format::kVersion;
    std::vector<std::pair<uint32_t, std::string>> names;
    std::string hierarchy;  // records without the end byte
    uint32_t data_size = 256;
    std::string image;  // kernel table, globals, code
    std::vector<uint32_t> rebase;
    std::vector<std::pair<uint32_t, int32_t>> imports;
    std::string types;  // top-level descriptions without the end
    std::vector<line_mark> lines;  // the line table, written when not empty
    std::string init_lists = dword(uint32_t(-2)) + dword(uint32_t(-1));

    // Puts bytes at an image offset, growing the image as needed.
    void put(uint32_t offset, const std::string& bytes) {
        if (image.size() < offset + bytes.size()) image.resize(offset + bytes.size(), '\0');
        image.replace(offset, bytes.size(), bytes);
    }

    // The whole file as the code generator writes it, ending with the check
    // trailer.
    std::string bytes() const;
    // The file without its check trailer; *load_end gets the size of the
    // part the loader reads, *boundaries the offsets where each part of the
    // file begins.
    std::string unsealed_bytes(size_t* load_end = nullptr, std::vector<size_t>* boundaries = nullptr) const {
        std::string s;
        auto mark = [&] {
            if (boundaries) boundaries->push_back(s.size());
        };
        s += std::string(reinterpret_cast<const char*>(image_format::kSignature), 5) + byte(version);
        mark();
        s += design + byte(0);
        mark();
        s += dword(image_format::kSectionNames) + dword(uint32_t(names.size()));
        for (auto& n : names) s += dword(n.first) + n.second + byte(0);
        mark();
        s += hierarchy + byte(image_format::kHierarchyEnd);
        mark();
        s += dword(image_format::kSectionImage) + dword(data_size) + dword(uint32_t(image.size()));
        mark();
        s += image;
        mark();
        s += dword(image_format::kSectionRebase);
        for (uint32_t o : rebase) s += dword(o);
        s += dword(0);
        mark();
        s += dword(image_format::kSectionImports);
        for (auto& i : imports) s += dword(i.first) + dword(uint32_t(i.second));
        s += dword(0);
        mark();
        s += dword(image_format::kSectionEnd);
        if (load_end) *load_end = s.size();
        mark();
        if (!lines.empty()) s += dword(image_format::kInitLines) + line_table_record(lines);
        s += dword(image_format::kInitTypes) + types + end_of_types() + dword(image_format::kInitEnd);
        mark();
        return s + init_lists;
    }
};

// The file's bytes followed by the check trailer (the tag and the sum of
// every byte before it), as the code generator ends an image.
inline std::string with_check_trailer(const std::string& file) {
    const uint32_t sum = image_format::check_sum(0, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    return file + dword(image_format::kCheckTag) + dword(sum);
}

inline std::string image_writer::bytes() const { return with_check_trailer(unsealed_bytes()); }

// An unnamed temporary file holding bytes, read from its start.
inline FILE* file_holding(const std::string& bytes) {
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

// Writes bytes to a file.
inline void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace test_image
