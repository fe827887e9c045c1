/*
 * Extracts mount points from the kernel's mount list and turns octal escapes in its paths back
 * into bytes. Lines are split at the raw spaces first and unescaped afterwards, since an unescaped
 * space would split a path.
 */
#include "ZorvPlatform/linux/MountInfo.hpp"

#include "ZorvPlatform/InputText.hpp"

namespace zorv::platform::mountinfo {

std::string unescapeOctal(std::string_view text) {
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte takes at most three octal digits, the first of them 0 to 3.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            // For "\040" this is 0 + 32 + 0, a space; the index then skips the three digits.
            out += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> parseMountPoints(std::string_view text) {
    std::vector<std::string> points;
    inputtext::forEachLine(text, [&](std::string_view line) {
        // Fields are separated by single spaces; the mount point is the fifth.
        std::string_view rest = line;
        std::string_view field;
        int index = 0;
        while (index < 5 && !rest.empty()) {
            size_t space = rest.find(' ');
            field = rest.substr(0, space);
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
            ++index;
        }
        // Fewer than five fields, or an empty fifth one from doubled spaces, gives no mount point.
        if (index == 5 && !field.empty()) {
            points.push_back(unescapeOctal(field));
        }
    });
    return points;
}

} // namespace zorv::platform::mountinfo
