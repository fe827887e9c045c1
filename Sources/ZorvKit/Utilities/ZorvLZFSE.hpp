#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// LZFSE decompression for the compressed language packs (`.json.lzfse`).
namespace zorv::lzfse {

// Thrown for any stream that is not a complete, well-formed LZFSE stream.
class ZorvLZFSEError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most a stream may declare it holds, summed over its blocks. Language packs are a few hundred
// kilobytes; anything near this is damage or an attack, and is refused before it is allocated.
inline constexpr std::size_t maximumDecompressedSize = std::size_t{512} << 20;

// Decodes a whole stream: any sequence of raw (`bvx-`), LZVN (`bvxn`) and LZFSE (`bvx1`, `bvx2`) blocks
// closed by the end-of-stream block (`bvx$`). Bytes after the end-of-stream block are ignored.
// Throws ZorvLZFSEError on a truncated or damaged stream.
std::string decompress(std::string_view compressed);

} // namespace zorv::lzfse
