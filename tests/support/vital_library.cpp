/*
 * Builds an IEEE library in a scratch directory: it copies the built files there, then runs the
 * analyzer on each joined VITAL source and stops at the first run that fails.
 */
#include "vital_library.h"

#include <filesystem>

#include "run_tool.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

std::string make_ieee_library_with_vital(const ScratchDir& dir, const std::string& sub) {
    const fs::path built = fs::path(SUITE_BUILD_DIR) / "lib";
    const fs::path sources = fs::path(SHARED_DIR) / "ieee-reference" / "vital95";
    dir.mkdir(sub);
    const std::string lib = dir.at(sub);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(built, error))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(lib) / entry.path().filename(), error);
    if (error) return "cannot copy " + built.string() + ": " + error.message();
    // VITAL_Primitives uses VITAL_Timing, so the timing package has to be in the library first.
    for (const std::string name : {"vital_timing", "vital_primitives"}) {
        const std::string file = name + ".vhd";
        dir.write(sub + "/" + file, read_file((sources / (name + ".vhdl")).string()) +
                                        read_file((sources / (name + "-body.vhdl")).string()));
        // The analyzer runs inside the copy, where the bare file name resolves, and -L and -O both
        // point there, so the build's own library stays as it is.
        RunResult r = run_tool(tool_path("velmor"), {"-L" + lib, "-O" + lib + "/ieee.lib", file}, lib,
                               {{"OXBURY_REGISTRY", lib + "/no-registry.ini"}});
        if (r.exit_code != 0 || r.signal != 0) return file + ": exit " + std::to_string(r.exit_code) + "\n" + r.out;
    }
    return "";
}
