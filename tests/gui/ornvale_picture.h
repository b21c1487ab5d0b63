// Screenshots of the interactive simulator read back for pixel probes: a
// binary PPM picture and the shapes the waveform painter leaves in it.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ornvale_picture {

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
inline std::pair<int, int> best_row(const picture& pic, const std::function<bool(int, int)>& found) {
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
inline bool level_edge(const picture& pic, int x, int y) {
    for (int k = 0; k <= 15; ++k)
        if (!pic.dark(x, y + k)) return false;
    if (pic.dark(x - 3, y + 7) || pic.dark(x + 3, y + 7)) return false;
    const bool rising = pic.dark_run(x - 5, x - 1, y + 15) && pic.dark_run(x + 1, x + 5, y);
    const bool falling = pic.dark_run(x - 5, x - 1, y) && pic.dark_run(x + 1, x + 5, y + 15);
    return rising || falling;
}

// A crossing between two labelled segments: both rails on either side,
// open at the top and bottom of x, the diagonals meeting in the middle.
inline bool crossing(const picture& pic, int x, int y) {
    return pic.dark_run(x - 6, x - 3, y) && pic.dark_run(x - 6, x - 3, y + 15) && pic.dark_run(x + 4, x + 6, y) &&
           pic.dark_run(x + 4, x + 6, y + 15) && !pic.dark(x, y) && !pic.dark(x, y + 15) &&
           (pic.dark(x, y + 7) || pic.dark(x, y + 8));
}

// The number of pixels that `found` accepts.
inline int count_pixels(const picture& pic, const std::function<bool(int, int)>& found) {
    int n = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (found(x, y)) ++n;
    return n;
}

}  // namespace ornvale_picture

namespace ornvale_picture {

// The distance from the first to the last place in row y that `found`
// accepts (0 with fewer than two).
inline int span_of_row(const picture& pic, int y, const std::function<bool(int, int)>& found) {
    int first = -1, last = -1;
    for (int x = 8; x + 8 < pic.width; ++x)
        if (found(x, y)) {
            if (first < 0) first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first;
}

}  // namespace ornvale_picture
