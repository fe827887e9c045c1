#pragma once

#include <string>
#include <vector>

class QWidget;

namespace zorv::testing {

// What a user could not reach or read whole in a laid-out screen, each fault naming the widget:
// - a child widget that reaches past its parent (what scrolls inside a scroll area may);
// - a widget squeezed below the least height it can be drawn in;
// - a text shown as "…" alone, or cut off without "…" (a label narrower or lower than its text);
// - a button narrower than its label (a button that fits its title may shorten it, never to "…"
//   alone, and shows the whole title on hover);
// - a shortened text whose whole is not in its tooltip;
// - a capsule (a title, a chip) shortened to "…" alone or, of several words, without its first whole;
// - in the analytics list, parts of a painted row that run into each other, and a figure cut into;
// - in painted rows and cards (analytics, compact process rows, process cards, lock owners), a text
//   shortened without "…" or without its whole on hover, and a state badge cut to its dot;
// - a label that keeps its whole text apart from the lines it shows is judged by that whole text.
std::vector<std::string> layoutFaults(const QWidget& root);

// The same for `root` and for every dialog inside it that the screen shows as a sheet of its own.
std::vector<std::string> layoutFaultsWithSheets(QWidget& root);

} // namespace zorv::testing
