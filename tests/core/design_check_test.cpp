// The check of an elaborated design before lowering: a symbol whose
// payload does not match its kind makes the design file invalid (C0179),
// the file, the symbol and the region it is declared in named on the line
// after; a sound design passes silently.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "design_check.h"
#include "payload_access.h"
#include "scope_fixture.h"

using namespace fixture;

namespace {

struct Design {
    symbol_t* package = new_symbol(SK_PACKAGE);
    symbol_t* entity = new_symbol(SK_ENTITY);
    symbol_t* architecture = new_symbol(SK_ARCHITECTURE);
    symbol_t* block = new_symbol(SK_BLOCK);
    symbol_t* width = new_symbol(SK_GENERIC);

    Design() {
        set_package_scope(package, new_scope());
        set_entity_scope(entity, new_scope());
        set_architecture_scope(architecture, new_scope());
        set_block_scope(block, new_scope());
        block->name = id("u1");
        width->name = id("width");
        value_payload(width)->type = integer_type;
        declare(architecture_scope(architecture), block);
        declare(block_scope(block), width);
    }
    static void declare(scope_t* scope, symbol_t* s) {
        auto* link = static_cast<decl_link_t*>(alloc_node(sizeof(decl_link_t)));
        link->symbol = s;
        link->next = scope->first;
        scope->first = link;
    }
    std::string check(bool* sound) {
        error_count = 0;
        testing::internal::CaptureStdout();
        *sound = check_design("design.zq", package, entity, architecture);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST(DesignCheck, SoundDesignPasses) {
    start_environment();
    Design d;
    bool sound = false;
    std::string out = d.check(&sound);
    EXPECT_TRUE(sound) << out;
    EXPECT_EQ(error_count, 0);
}

TEST(DesignCheck, PayloadThatDoesNotMatchItsKindIsAnInvalidDesignFile) {
    struct Case {
        const char* what;
        void (*spoil)(symbol_t* width);
    } cases[] = {
        {"a value of no known kind", [](symbol_t* w) { value_payload(w)->kind = 7; }},
        {"no payload", [](symbol_t* w) { w->payload = nullptr; }},
        {"a kind out of range", [](symbol_t* w) { w->kind = SK_KIND_COUNT; }},
    };
    for (const Case& c : cases) {
        start_environment();
        Design d;
        c.spoil(d.width);
        bool sound = true;
        std::string out = d.check(&sound);
        for (char& ch : out) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        EXPECT_FALSE(sound) << c.what;
        EXPECT_EQ(error_count, 1) << c.what;
        EXPECT_EQ(out.find("internal error"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("c0179 : invalid object file\n"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("\n  design.zq: width (kind"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(out.find("declared in u1"), std::string::npos) << c.what << ": " << out;
    }
}

// A port associated with the alias its formal became: the alias stands for
// a part of a signal, or the design file is damaged.
TEST(DesignCheck, PortAliasMustStandForAPartOfASignal) {
    for (bool of_signal : {true, false}) {
        start_environment();
        Design d;
        symbol_t* port = new_symbol(SK_SIGNAL);
        port->name = id("o");
        symbol_t* alias = new_symbol(SK_ALIAS);
        alias->name = id("o");
        symbol_t* part = new_symbol(SK_INDEXED_NAME);
        set_name_prefix(part, of_signal ? new_symbol(SK_SIGNAL) : d.width);
        set_alias_name(alias, part);
        symbol_t* association = new_symbol(SK_ASSOCIATION);
        set_assoc_name(association, alias);
        set_block_ports(d.block, new_list_cell(port, nullptr));
        set_block_port_map(d.block, new_list_cell(association, nullptr));
        bool sound = !of_signal;
        std::string out = d.check(&sound);
        EXPECT_EQ(sound, of_signal) << out;
        if (!of_signal) EXPECT_NE(out.find("o (kind 19) declared in u1 stands for a port but for no signal"), std::string::npos) << out;
    }
}
