/*
 * Joins recognised lines, finding the first by address, so repeated texts still get separators.
 */
#include "ZorvKit/Vision/ZorvOCRResult.hpp"

namespace zorv {

std::string ZorvOCRResult::fullText() const {
    std::string text;
    for (const auto& line : lines) {
        if (&line != &lines.front()) {
            text += '\n';
        }
        text += line.text;
    }
    return text;
}

} // namespace zorv
