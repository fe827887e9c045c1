#pragma once

#include <string>

namespace zorv::cli {

// Text from outside (arguments, process names, paths, reasons) is shown on a terminal only through
// this: ill-formed UTF-8 is repaired, and every control character (C0, DEL and the C1 controls, among
// them the escape and the single-byte escape introducer), every format character (Unicode's Cf: the
// bidirectional marks, embeddings, overrides and isolates, the zero-width space and joiners, the soft
// hyphen, the word joiner, the byte order mark, …) and the line and paragraph separators become a
// visible "?", so no name can set the title, move the cursor, clear the screen or show itself as
// another name. Line feeds and tabs go too: one item stays on its line
// and in its column.
std::string terminalSafe(const std::string& text);

// The same for a whole piece of the tool's output, which keeps its own line feeds and tabs: what the
// standard streams pass through when they are a terminal.
std::string terminalSafeKeepingLayout(const std::string& text);

} // namespace zorv::cli
