/*
 * Draws the watches as lines of text in list order, from y = 0 down, so the third starts at 34.
 */
#include "watch_view.h"

#include "value_history.h"

std::string watch_line(const display_entry& entry) {
    return entry.name + "=" + format_value(entry, entry.first_value());
}

void draw_watches(draw_context& dc, const display_list& watches, int width) {
    dc.set_text_colour(draw_text_colour::blue);
    int k = 0;
    for (const auto& entry : watches) dc.text(watch_line(*entry), 5, watch_line_height * k++, width);
}
