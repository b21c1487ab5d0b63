// The elaborator's lookup of the configuration specification that applies
// to a component instance: the open frames are walked with the selection
// rules and conflict messages of the analyzer's binding pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding.h"
#include "elab_messages.h"
#include "elab_scopes.h"
#include "elaborator.h"
#include "ident_table.h"
#include "messages.h"
#include "object_writer.h"
#include "predefined.h"
#include "records.h"

namespace {

enum form { NAMED = 0, OTHERS = 1, ALL = 2, LISTED = 3 };

// One configuration specification of a case: the frame it is declared in
// (0 the outermost frame opened by the test), its form, its labels, its
// component and whether its binding names an entity.
struct Spec {
    int frame;
    form spec_form;
    std::vector<std::string> labels;
    std::string component = "c";
    bool binds = true;
};

struct Case {
    const char* what;
    std::vector<Spec> specs;  // declared in this order
    std::string label;        // of the instance looked up, for component c
    int expected;             // index into specs, -1 for none
    std::vector<std::string> messages;
};

class ConfigSpecLookup : public ::testing::Test {
protected:
    void SetUp() override {
        install_elab_variant();
        context_text.clear();
        error_count = 0;
        init_memory();
        init_predefined_names();
        init_scopes();
    }
    void TearDown() override { context_text.clear(); }

    symbol_t* component(const std::string& name) {
        symbol_t* c = new_symbol(SK_COMPONENT);
        c->name = get_name_id(name.c_str());
        return c;
    }

    symbol_t* config_spec(const Spec& spec) {
        symbol_t* s = new_symbol(SK_CONFIG_SPEC);
        s->name = ID_ANONYMOUS;
        s->flags |= (uint32_t)spec.spec_form;
        word_t* labels = nullptr;
        for (const std::string& l : spec.labels) {
            auto* cell = static_cast<word_t*>(alloc_node(LABEL_CELL_WORDS * (int32_t)sizeof(word_t)));
            cell[LABEL_NAME] = (word_t)get_name_id(l.c_str());
            cell[LABEL_NEXT] = reinterpret_cast<word_t>(labels);
            labels = cell;
        }
        s->payload[1] = reinterpret_cast<word_t>(labels);
        s->payload[2] = reinterpret_cast<word_t>(component(spec.component));
        auto* binding = static_cast<word_t*>(alloc_node(BINDING_WORDS * (int32_t)sizeof(word_t)));
        binding[0] = 1;
        if (spec.binds) binding[BINDING_UNIT] = reinterpret_cast<word_t>(new_symbol(SK_ENTITY));
        s->payload[3] = reinterpret_cast<word_t>(binding);
        return s;
    }
};

// The messages printed, one per line, without the final period.
std::vector<std::string> lines_without_period(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        if (!line.empty() && line.back() == '.') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST_F(ConfigSpecLookup, SelectionAndConflicts) {
    const Case cases[] = {
        {"no specification", {}, "u1", -1, {}},
        {"a label list naming the instance", {{0, NAMED, {"u0", "u1"}}}, "u1", 0, {}},
        {"a label list naming another instance", {{0, NAMED, {"u2"}}}, "u1", -1, {}},
        {"others when no label matches", {{0, NAMED, {"u2"}}, {0, OTHERS, {}}}, "u1", 1, {}},
        {"the label match before others", {{0, OTHERS, {}}, {0, NAMED, {"u1"}}}, "u1", 1, {}},
        {"all", {{0, ALL, {}}}, "u1", 0, {}},
        {"another component's specification", {{0, ALL, {}, "d"}}, "u1", -1, {}},
        {"a specification binding no entity", {{0, NAMED, {"u1"}, "c", false}, {0, OTHERS, {}}}, "u1", 1, {}},
        {"a listed match with all: the label wins, no conflict", {{0, LISTED, {"u1"}}, {0, ALL, {}}}, "u1", 0, {}},
        {"a listed match with all, declared the other way", {{0, ALL, {}}, {0, LISTED, {"u1"}}}, "u1", 1, {}},
        {"named and all", {{0, NAMED, {"u1"}}, {0, ALL, {}}}, "u1", 0,
         {"Error C0042 : Named and all specifications can not be used together"}},
        {"two others", {{0, OTHERS, {}}, {0, OTHERS, {}}}, "u1", 1,
         {"Error C0040 : Multiple occurrences of an others specification"}},
        {"two all", {{0, ALL, {}}, {0, ALL, {}}}, "u1", 1,
         {"Error C0041 : Multiple occurrences of an all specification"}},
        {"all and others", {{0, ALL, {}}, {0, OTHERS, {}}}, "u9", 0,
         {"Error C0043 : Others and all specifications can not be used together"}},
        // Frames are walked innermost first, each list from its head (the
        // last declared first); the first others found is kept.
        {"others in two frames: the inner one", {{0, OTHERS, {}}, {1, OTHERS, {}}}, "u1", 1,
         {"Error C0040 : Multiple occurrences of an others specification"}},
        {"a label match in the outer frame before an inner others", {{0, NAMED, {"u1"}}, {1, OTHERS, {}}}, "u1", 0,
         {}},
        {"two label matches: the last found", {{0, NAMED, {"u1"}}, {0, NAMED, {"u1"}}}, "u1", 0, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        scope_t* frames[2] = {new_scope(), new_scope()};
        push_scope(frames[0], nullptr);
        push_scope(frames[1], nullptr);
        std::vector<symbol_t*> specs;
        for (const Spec& s : c.specs) {
            specs.push_back(config_spec(s));
            add_to_scope(frames[s.frame], specs.back());
        }
        // Other declarations in the frames are passed over.
        add_to_scope(frames[1], component("c"));
        context_text = "top(3)";
        testing::internal::CaptureStdout();
        symbol_t* found = elab_find_config_spec(get_name_id(c.label.c_str()), get_name_id("c"));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(found, c.expected < 0 ? nullptr : specs[c.expected]) << c.what;
        std::vector<std::string> expected;
        for (const std::string& m : c.messages) expected.push_back("top(3) : " + m);
        EXPECT_EQ(lines_without_period(out), expected) << c.what;
        EXPECT_EQ(error_count, (int)c.messages.size()) << c.what;
        pop_scope();
        pop_scope();
    }
}

}  // namespace
