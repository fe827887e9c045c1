#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

// A bitmap in memory for the recognition services: 8 bits per channel, rows from the top, each row
// `bytesPerRow` bytes long (at least width × channels). Positions the services report use their own
// conventions (normalised boxes and offsets with the origin at the lower left), not these rows.
struct ZorvImage {
    enum class PixelFormat { gray8, rgb8, rgba8 };

    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::gray8;
    std::size_t bytesPerRow = 0;
    std::vector<std::uint8_t> pixels;

    // Rows packed without padding.
    static ZorvImage make(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels);

    int channels() const;
    // Whether the image has pixels and holds every byte its size and format call for.
    bool isValid() const;

    bool operator==(const ZorvImage&) const = default;
};

} // namespace zorv
