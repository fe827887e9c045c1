#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small LZFSE encoder for the decoder's tests: greedy matching, frequencies normalised from counts. It favours
// being easy to check over compressing well, and it will also write streams that are deliberately wrong.
namespace zorv::lzfse::testing {

enum class LzfseHeaderKind { uncompressedTables, compressedTables }; // bvx1, bvx2

enum class BlockKind { raw, lzfseV1, lzfseV2 };

// One step of an LZFSE block: copy `literalLength` literals, then `matchLength` bytes from `distance` back.
// A distance of 0 repeats the previous one.
struct Sequence {
    std::uint32_t literalLength = 0;
    std::uint32_t matchLength = 0;
    std::uint32_t distance = 0;
};

struct LzfseBlockContent {
    std::uint32_t rawSize = 0; // the size the header declares, taken as given
    std::string literals;      // padded with zero bytes to a multiple of four when written
    std::vector<Sequence> sequences;
};

// `data` cut into blocks of at most `blockSize` bytes, each written as `kind`, then the end-of-stream marker.
// Matches may reach back into earlier blocks.
std::string encodeStream(std::string_view data, BlockKind kind, std::size_t blockSize = 16384);

// The greedy parse of `data[start, end)`, with matches allowed back to the start of `data`.
LzfseBlockContent parseBlock(std::string_view data, std::size_t start, std::size_t end);

// Writes one LZFSE block exactly as described, valid or not.
std::string lzfseBlock(const LzfseBlockContent& content, LzfseHeaderKind kind);

std::string rawBlock(std::string_view bytes);
std::string lzvnBlock(std::uint32_t rawSize, std::string_view payload);
std::string endOfStream();

} // namespace zorv::lzfse::testing
