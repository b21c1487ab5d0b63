// Foreign subprograms: the thunk resolves a foreign attribute text to a function of a
// shared library (built by the tests) on the first call and turns the call
// site into a load of the address; malformed foreign attribute texts, missing
// libraries and missing symbols end the run with their messages.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "capture_hooks.h"
#include "foreign_calls.h"
#include "hooks.h"
#include "scratch_dir.h"
#include "x86_code.h"

namespace {

// Code that resolves `foreign_text` through a call of the thunk and calls the result
// with one argument: int f(int).
class foreign_call_site {
public:
    explicit foreign_call_site(const std::string& foreign_text) : foreign_text_(foreign_text) {
        code_.push_imm(x86_code::address(foreign_text_.data()));
        code_.push_imm(static_cast<uint32_t>(foreign_text_.size()));
        site_ = code_.here();
        code_.call(x86_code::address(reinterpret_cast<void*>(&_foreign_thunk)));
        code_.add_esp(8);
        code_.bytes({0xFF, 0x74, 0x24, 0x04});  // push dword [esp+4]
        code_.bytes({0xFF, 0xD0});              // call eax
        code_.add_esp(4);
        code_.bytes({0xC3});
    }
    int call(int argument) { return reinterpret_cast<int (*)(int)>(entry_)(argument); }
    uint8_t site_byte() const { return *x86_code::pointer<uint8_t>(site_); }

private:
    std::string foreign_text_;
    x86_code code_;
    uint32_t entry_ = code_.here();
    uint32_t site_ = 0;
};

std::string library_as_dll(const ScratchDir& dir, const std::string& name) {
    dir.write(name + ".so", read_file(FOREIGN_LIBRARY));
    return dir.at(name + ".dll");
}

TEST(foreign_calls, the_first_call_resolves_and_patches_the_site) {
    ScratchDir dir;
    const std::string library = library_as_dll(dir, "mathlib");
    foreign_call_site add("dll:" + library + "?add_three");
    const int libraries = shared_library_count();
    EXPECT_EQ(add.site_byte(), 0xE8);
    int result = 0;
    ASSERT_TRUE(run_with_recovery_point([&] { result = add.call(4); }));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(add.site_byte(), 0xB8);
    EXPECT_EQ(shared_library_count(), libraries + 1);
    // Later calls load the address at the site, without the thunk.
    EXPECT_EQ(add.call(10), 13);

    // Another function of the same library: loaded once.
    foreign_call_site twice("dll:" + library + "?times_two");
    ASSERT_TRUE(run_with_recovery_point([&] { result = twice.call(21); }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(shared_library_count(), libraries + 1);
    EXPECT_EQ(load_shared_library(library.c_str()), load_shared_library(library.c_str()));
}

TEST(foreign_calls, failures_name_what_is_missing) {
    ScratchDir dir;
    const std::string library = library_as_dll(dir, "errlib");
    struct failure_case {
        std::string foreign_text;
        std::string message;
    };
    const failure_case cases[] = {
        {"dll:" + library, "S0031 : Missing ? in foreign call specification dll:" + library},
        {"dll:" + dir.at("nolib.dll") + "?f", "S0032 : cannot open shared library " + dir.at("nolib.dll")},
        {"dll:" + library + "?nothing",
         "S0033 : nothing symbol not found in shared library " + library},
        {"linked:f", "S0033 : f symbol not linked"},
        {"DLL:x?y", "S0030 : Unknown foreign call protocol DLL:x?y"},
        {"", "S0030 : Unknown foreign call protocol "},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.foreign_text);
        capture_hooks hooks;
        foreign_call_site site(c.foreign_text);
        std::string message;
        EXPECT_FALSE(run_with_recovery_point([&] { site.call(1); }, &message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(site.site_byte(), 0xE8);
    }
}

}  // namespace
