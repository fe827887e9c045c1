#pragma once

#include <QImage>
#include <string>
#include <vector>

class QWidget;

namespace zorv::testing {

// What a user could not read in a drawn screen: a text whose strongest pixel barely stands out from
// the ground behind it (dark text on the dark glass, light text in a white field), or an input field
// drawn as a light box on the dark screens. `picture` is `root` as drawn; each fault names the widget.
std::vector<std::string> colourFaults(const QWidget& root, const QImage& picture);

// The same for `root` and for every dialog inside it that the screen shows as a sheet of its own.
std::vector<std::string> colourFaultsWithSheets(QWidget& root, const QImage& picture);

} // namespace zorv::testing
