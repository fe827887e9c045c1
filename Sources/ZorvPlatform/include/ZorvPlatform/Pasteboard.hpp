#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zorv::platform {

// The desktop's clipboard, as far as the kit reads images from it. The core and the tool have no
// clipboard of their own: the windowed app installs one (over its toolkit's clipboard) at start-up,
// and until then `general()` is none and nothing is read.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The PNG bytes the clipboard offers as they are (image/png); none or empty when it offers none.
    virtual std::optional<std::string> pngData() = 0;

    // Any other image the clipboard holds (TIFF first, then whatever image form it offers), decoded
    // and encoded as PNG; none when it holds no image that can be decoded.
    virtual std::optional<std::string> imageAsPNG() = 0;

    // The program's clipboard; none until one is installed.
    static std::shared_ptr<Pasteboard> general();
    static void setGeneral(std::shared_ptr<Pasteboard> pasteboard);
};

} // namespace zorv::platform
