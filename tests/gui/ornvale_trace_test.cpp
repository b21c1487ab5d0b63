// The trace and watch windows end to end: a design with a clock and a
// counter, a setup file that traces both and watches the counter, a start
// script that runs 200 ns; the screenshot must show the clock as levels,
// the counter as labelled segments with crossings, and the watch line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ornvale_designs.h"
#include "run_tool.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A screenshot read from a binary PPM file.
struct picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int depth = 0;
        if (!(in >> magic >> width >> height >> depth) || magic != "P6" || depth != 255) return false;
        in.get();
        rgb.resize(size_t(width) * height * 3);
        return static_cast<bool>(in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size())));
    }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    // A pixel of a black line (lines may be smoothed).
    bool dark(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const unsigned char* p = at(x, y);
        return p[0] + p[1] + p[2] < 300;
    }
    bool dark_run(int x0, int x1, int y) const {
        for (int x = x0; x <= x1; ++x)
            if (!dark(x, y)) return false;
        return true;
    }
    bool blue(int x, int y) const {
        const unsigned char* p = at(x, y);
        return p[2] > 200 && p[0] < 80 && p[1] < 80;
    }
};

// The row top (c - 7) holding the most places that `found` accepts, and
// how many places it has.
std::pair<int, int> best_row(const picture& pic, const std::function<bool(int, int)>& found) {
    std::pair<int, int> best{-1, 0};
    for (int y = 0; y + 15 < pic.height; ++y) {
        int n = 0;
        for (int x = 8; x + 8 < pic.width; ++x)
            if (found(x, y)) ++n;
        if (n > best.second) best = {y, n};
    }
    return best;
}

// An edge of a level waveform: a 16-pixel vertical line with the levels
// leaving it on opposite sides and nothing beside its middle.
bool level_edge(const picture& pic, int x, int y) {
    for (int k = 0; k <= 15; ++k)
        if (!pic.dark(x, y + k)) return false;
    if (pic.dark(x - 3, y + 7) || pic.dark(x + 3, y + 7)) return false;
    const bool rising = pic.dark_run(x - 5, x - 1, y + 15) && pic.dark_run(x + 1, x + 5, y);
    const bool falling = pic.dark_run(x - 5, x - 1, y) && pic.dark_run(x + 1, x + 5, y + 15);
    return rising || falling;
}

// A crossing between two labelled segments: both rails on either side,
// open at the top and bottom of x, the diagonals meeting in the middle.
bool crossing(const picture& pic, int x, int y) {
    return pic.dark_run(x - 6, x - 3, y) && pic.dark_run(x - 6, x - 3, y + 15) && pic.dark_run(x + 4, x + 6, y) &&
           pic.dark_run(x + 4, x + 6, y + 15) && !pic.dark(x, y) && !pic.dark(x, y + 15) &&
           (pic.dark(x, y + 7) || pic.dark(x, y + 8));
}

TEST(OrnvaleTrace, TheClockShowsAsLevelsTheCountWithCrossingsAndTheWatchLine) {
    SKIP_WITHOUT_DISPLAY("import", "convert");
    ScratchDir dir;
    build_design(dir, "counter",
                 "entity counter is end counter;\n"
                 "architecture a of counter is\n"
                 "  signal clk : bit := '0';\n"
                 "  signal count : integer := 0;\n"
                 "begin\n"
                 "  process begin\n"
                 "    wait for 10 ns;\n"
                 "    clk <= not clk;\n"
                 "  end process;\n"
                 "  process (clk) begin\n"
                 "    if clk = '1' then\n"
                 "      count <= count + 1;\n"
                 "    end if;\n"
                 "  end process;\n"
                 "end a;\n");
    dir.write("counter.env", "clk trace\ncount trace\ncount watch\n200ns view\n");
    dir.write("counter.tcl", "simfor 200ns\nclose [open ran.txt w]\n");
    // A wide frame with the panes side by side and a narrow name column.
    dir.write(".wxkvr", "[skvr]\ngeometry=1200x700+0+0\nMDIMode=tile\ntraceLayout=8\n");
    RunResult r = run_tool(TESTS_SOURCE_DIR "/gui/with_xvfb.sh",
                           {TESTS_SOURCE_DIR "/gui/ornvale_screenshot.sh", tool_path("ornvale"), dir.path(), "ran.txt",
                            "counter.vx", "counter.env"},
                           dir.path(),
                           {{"HOME", dir.path()}, {"ORNVALE_TEST_MESSAGES", "1"}, {"GDK_BACKEND", "x11"},
                            {"NO_AT_BRIDGE", "1"}, {"LANG", "C.UTF-8"}},
                           "", 540);
    const std::string report = r.out + "\nprogram's errors:\n" + dir.read("stderr.txt");
    ASSERT_NE(r.out.find("ready\n"), std::string::npos) << report;
    EXPECT_EQ(r.out.find("not ready"), std::string::npos) << report;
    // Keep the screenshot beside the build's other test output, for a person to look at.
    std::error_code ec;
    fs::path kept = fs::path(SUITE_BUILD_DIR) / "tests" / "gui" / "artifacts";
    fs::create_directories(kept, ec);
    fs::copy_file(dir.at("screenshot.png"), kept / "trace_and_watch.png", fs::copy_options::overwrite_existing, ec);

    picture pic;
    ASSERT_TRUE(pic.load(dir.at("screenshot.ppm")));
    // 200 ns of a 20 ns clock: ten rising and ten falling edges, all in one row.
    auto clock = best_row(pic, [&](int x, int y) { return level_edge(pic, x, y); });
    EXPECT_GE(clock.second, 15) << "clock edges";
    // The count changes at each rising edge: a crossing for each new value.
    auto count = best_row(pic, [&](int x, int y) { return crossing(pic, x, y); });
    EXPECT_GE(count.second, 8) << "count crossings";
    // The newest trace is the top row: the count was added after the clock.
    EXPECT_EQ(count.first + 20, clock.first);
    // The watch line is written in blue.
    int blue = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.blue(x, y)) ++blue;
    EXPECT_GT(blue, 30);
    EXPECT_EQ(dir.read("stderr.txt").find("Message:"), std::string::npos) << report;
}

}  // namespace
