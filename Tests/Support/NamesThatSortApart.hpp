#pragma once

#include <string>
#include <vector>

namespace zorv::testing {

// Names a locale orders in its own way: case, accents, the Turkish dotted and dotless i, Greek capitals
// and small letters, other scripts, an emoji, numbers inside names, blanks, a tab and text that is not
// valid UTF-8.
inline std::vector<std::string> namesThatSortApart() {
    return {"alpha",
            "Alpha",
            "ALPHA",
            "Zebra",
            "zebra",
            "cafe",
            "café",
            "Café",
            "cafes",
            "7zip",
            "_init",
            "kworker/0:1",
            "kworker/0:10",
            "kworker/u8:2",
            "İzmir",
            "izmir",
            "ılık",
            "Ilık",
            "ılık2",
            "ΣΟΦΙΑ",
            "σοφια",
            "日本語",
            "😀 face",
            "",
            " ",
            "bad\xff"
            "byte",
            "bad\xEF\xBF\xBD"
            "byte",
            "a\tb",
            "ab"};
}

} // namespace zorv::testing
