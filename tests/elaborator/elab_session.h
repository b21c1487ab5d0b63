// Test support: a fresh elaborator state as brisken has it before it reads
// its top object file, and running a step that may stop with a fatal error.
#pragma once
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "elaborator.h"
#include "messages.h"
#include "predefined.h"
#include "records.h"
#include "scopes.h"
#include "unit_loader.h"

// Everything a run starts from: the elaborator's variant of the core, the
// default options, the predefined environment open, no unit loaded, no
// error counted.
inline void start_elaborator_session() {
    install_elab_variant();
    reset_elab_options();
    init_memory();
    init_predefined_names();
    init_scopes();
    build_standard();
    push_scope(ident_scope(standard_package), standard_package);
    reset_unit_loader();
    error_count = 0;
}

struct Outcome {
    bool fatal = false;
    std::string out;
};

// Runs the step with standard output captured; a fatal error ends it.
inline Outcome run_capturing(const std::function<void()>& step) {
    Outcome o;
    testing::internal::CaptureStdout();
    try {
        step();
    } catch (const fatal_exit&) {
        o.fatal = true;
    }
    o.out = testing::internal::GetCapturedStdout();
    return o;
}
