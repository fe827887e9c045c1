/*
 * Builds tightly packed bitmaps and checks that a bitmap's buffer matches its stated size.
 */
#include "ZorvKit/Vision/ZorvImage.hpp"

namespace zorv {

ZorvImage ZorvImage::make(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels) {
    ZorvImage image{width, height, format, 0, std::move(pixels)};
    // Set after construction because channels() reads the image's format. Nothing is checked here;
    // isValid() later turns down a width of zero or less.
    image.bytesPerRow = width > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(image.channels()) : 0;
    return image;
}

int ZorvImage::channels() const {
    switch (format) {
    case PixelFormat::gray8:
        return 1;
    case PixelFormat::rgb8:
        return 3;
    case PixelFormat::rgba8:
        return 4;
    }
    // Reached only by a value outside the enumeration.
    return 1;
}

bool ZorvImage::isValid() const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    // Widened before multiplying, so a large width cannot overflow int.
    const auto rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels());
    if (bytesPerRow < rowBytes) {
        return false;
    }
    // The last row needs only its pixels, not its padding.
    return pixels.size() >= bytesPerRow * static_cast<std::size_t>(height - 1) + rowBytes;
}

} // namespace zorv
