/*
 * Replaces one fixed grey in the colour lines of an XPM image with a given background colour,
 * working on a copy that comes back unchanged when the header does not hold four numbers.
 */
#include "pixmap_colours.h"

#include <cstdio>

std::vector<std::string> fix_pixmap_colours(const std::vector<std::string>& xpm, rgb background) {
    std::vector<std::string> fixed = xpm;
    int width, height, colours, chars_per_pixel;
    if (fixed.empty() ||
        std::sscanf(fixed[0].c_str(), "%d %d %d %d", &width, &height, &colours, &chars_per_pixel) != 4)
        return fixed;
    char replacement[8];
    std::snprintf(replacement, sizeof replacement, "#%02x%02x%02x", background.red, background.green,
                  background.blue);
    for (int i = 1; i <= colours && i < static_cast<int>(fixed.size()); ++i) {
        std::string& line = fixed[i];
        // The last '#' is taken because '#' may also be the pixel character, as in "# c #c0c0c0".
        size_t at = line.rfind('#');
        if (at == std::string::npos) continue;
        std::string colour = line.substr(at);
        if (colour == "#c0c0c0" || colour == "#C0C0C0") line.replace(at, 7, replacement);
    }
    return fixed;
}
