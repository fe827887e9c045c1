// The decompressor of compressed language packs: a damaged stream is refused, never overrun.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvLZFSE.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto output = zorv::lzfse::decompress(zorv::fuzz::text(data, size));
        zorv::fuzz::require(output.size() <= zorv::lzfse::maximumDecompressedSize, "output stays within the limit");
    } catch (const zorv::lzfse::ZorvLZFSEError&) {
    }
    return 0;
}
