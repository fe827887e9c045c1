#include "ZorvKit/Utilities/ZorvLZFSE.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace zorv::lzfse {
namespace {

// Block magics: the four ASCII bytes "bvx?" read as a little-endian word.
constexpr std::uint32_t endOfStreamMagic = 0x24787662; // bvx$
constexpr std::uint32_t rawMagic = 0x2d787662;         // bvx-
constexpr std::uint32_t lzvnMagic = 0x6e787662;        // bvxn
constexpr std::uint32_t lzfseV1Magic = 0x31787662;     // bvx1
constexpr std::uint32_t lzfseV2Magic = 0x32787662;     // bvx2

// LZFSE block limits. The encoders never exceed them, and decoders size their buffers by them.
constexpr std::uint32_t maximumLiteralsPerBlock = 40000;
constexpr std::uint32_t maximumMatchesPerBlock = 10000;

// Entropy coder sizes: states per stream and symbols per alphabet.
constexpr std::uint32_t lStates = 64, mStates = 64, dStates = 256, literalStates = 1024;
constexpr std::size_t lSymbols = 20, mSymbols = 20, dSymbols = 64, literalSymbols = 256;
constexpr std::size_t frequencyCount = lSymbols + mSymbols + dSymbols + literalSymbols;

// Fixed header sizes. The uncompressed-table header is 770 bytes of fields padded to 772.
constexpr std::size_t rawHeaderSize = 8;
constexpr std::size_t lzvnHeaderSize = 12;
constexpr std::size_t lzfseV1HeaderSize = 772;
constexpr std::size_t lzfseV2FixedHeaderSize = 32;

[[noreturn]] void fail(const std::string& reason) {
    throw ZorvLZFSEError("Damaged LZFSE data: " + reason + ".");
}

std::uint8_t byteAt(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint8_t>(bytes[offset]);
}

// Little-endian reads; callers have checked that the bytes are there.
std::uint16_t le16(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}

std::uint32_t le32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(le16(bytes, offset)) | static_cast<std::uint32_t>(le16(bytes, offset + 2)) << 16;
}

std::uint64_t le64(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint64_t>(le32(bytes, offset)) | static_cast<std::uint64_t>(le32(bytes, offset + 4)) << 32;
}

// The decoded bytes. Every block declares its decoded size up front; writes past it are refused, and a block that
// ends short of it is refused too. Matches may reach back into earlier blocks.
class Output {
public:
    void beginBlock(std::uint32_t declaredSize) {
        if (declaredSize > maximumDecompressedSize - bytes_.size()) {
            fail("the stream declares more than 512 MiB of content");
        }
        blockEnd_ = bytes_.size() + declaredSize;
    }

    void appendLiteral(const char* literal, std::size_t length) {
        requireRoom(length);
        bytes_.append(literal, length);
    }

    void copyMatch(std::size_t distance, std::size_t length) {
        if (distance == 0 || distance > bytes_.size()) {
            fail("a match distance is zero or reaches before the start of the output");
        }
        requireRoom(length);
        const std::size_t start = bytes_.size();
        bytes_.resize(start + length);
        char* data = bytes_.data();
        if (distance >= length) {
            std::memcpy(data + start, data + start - distance, length);
        } else {
            // Overlapping copies repeat the last `distance` bytes, so they go byte by byte.
            for (std::size_t i = 0; i < length; ++i) {
                data[start + i] = data[start + i - distance];
            }
        }
    }

    void endBlock() const {
        if (bytes_.size() != blockEnd_) {
            fail("a block holds fewer bytes than it declares");
        }
    }

    std::string take() { return std::move(bytes_); }

private:
    void requireRoom(std::size_t length) const {
        if (length > blockEnd_ - bytes_.size()) {
            fail("a block holds more bytes than it declares");
        }
    }

    std::string bytes_;
    std::size_t blockEnd_ = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Raw and LZVN blocks

std::size_t decodeRawBlock(std::string_view block, Output& output) {
    if (block.size() < rawHeaderSize) {
        fail("truncated raw block header");
    }
    const std::uint32_t size = le32(block, 4);
    if (size > block.size() - rawHeaderSize) {
        fail("truncated raw block");
    }
    output.beginBlock(size);
    output.appendLiteral(block.data() + rawHeaderSize, size);
    output.endBlock();
    return rawHeaderSize + size;
}

// LZVN is a byte-oriented LZ code. Each instruction copies up to three literal bytes (or a longer literal run)
// and then a match; a match without a distance of its own repeats the previous one.
void decodeLzvnPayload(std::string_view payload, Output& output) {
    std::size_t at = 0;
    std::size_t distance = 0; // none yet in this block, so repeating it is refused as a bad distance
    const auto need = [&](std::size_t count) {
        if (count > payload.size() - at) {
            fail("truncated LZVN instruction");
        }
    };
    for (;;) {
        need(1);
        const std::uint8_t op = byteAt(payload, at);
        std::size_t literal = 0;
        std::size_t match = 0;
        if (op == 0x06) {
            // End of stream: the opcode and seven bytes of padding.
            need(8);
            at += 8;
            break;
        }
        if (op == 0x0e || op == 0x16) {
            ++at; // no operation
            continue;
        }
        if (op >= 0xf0) {
            // Match only, with the previous distance: 1111MMMM, or 11110000 MMMMMMMM for 16 and up.
            if (op == 0xf0) {
                need(2);
                match = std::size_t{byteAt(payload, at + 1)} + 16;
                at += 2;
            } else {
                match = op & 0x0f;
                at += 1;
            }
            output.copyMatch(distance, match);
            continue;
        }
        if (op >= 0xe0) {
            // Literal only: 1110LLLL, or 11100000 LLLLLLLL for 16 and up.
            if (op == 0xe0) {
                need(2);
                literal = std::size_t{byteAt(payload, at + 1)} + 16;
                at += 2;
            } else {
                literal = op & 0x0f;
                at += 1;
            }
            need(literal);
            output.appendLiteral(payload.data() + at, literal);
            at += literal;
            continue;
        }
        if (op >= 0xa0 && op < 0xc0) {
            // Medium distance: 101LLMMM DDDDDDMM DDDDDDDD.
            need(3);
            const std::uint16_t rest = le16(payload, at + 1);
            literal = (op >> 3) & 0x03;
            match = ((std::size_t{op & 0x07u} << 2) | (rest & 0x03u)) + 3;
            distance = rest >> 2;
            at += 3;
        } else if ((op >= 0x70 && op < 0x80) || (op >= 0xd0 && op < 0xe0) || ((op & 0x07) == 0x06 && op < 0x40)) {
            fail("undefined LZVN instruction");
        } else {
            // LLMMMxxx: two bits of literal length, three of match length less three, then the distance kind.
            literal = op >> 6;
            match = ((op >> 3) & 0x07u) + 3;
            switch (op & 0x07) {
            case 0x07: // large distance: two more bytes
                need(3);
                distance = le16(payload, at + 1);
                at += 3;
                break;
            case 0x06: // previous distance
                at += 1;
                break;
            default: // small distance: three bits here and one more byte
                need(2);
                distance = (std::size_t{op & 0x07u} << 8) | byteAt(payload, at + 1);
                at += 2;
                break;
            }
        }
        need(literal);
        output.appendLiteral(payload.data() + at, literal);
        at += literal;
        output.copyMatch(distance, match);
    }
    if (at != payload.size()) {
        fail("an LZVN block has bytes after its end marker");
    }
}

std::size_t decodeLzvnBlock(std::string_view block, Output& output) {
    if (block.size() < lzvnHeaderSize) {
        fail("truncated LZVN block header");
    }
    const std::uint32_t rawSize = le32(block, 4);
    const std::uint32_t payloadSize = le32(block, 8);
    if (payloadSize > block.size() - lzvnHeaderSize) {
        fail("truncated LZVN block");
    }
    output.beginBlock(rawSize);
    decodeLzvnPayload(block.substr(lzvnHeaderSize, payloadSize), output);
    output.endBlock();
    return lzvnHeaderSize + payloadSize;
}

// ---------------------------------------------------------------------------------------------------------------
// LZFSE blocks: literals and (literal length, match length, distance) triples, each stream coded with
// finite-state entropy (tANS) tables built from normalised symbol frequencies stored in the block header.

struct LzfseHeader {
    std::uint32_t rawSize = 0;
    std::uint32_t literalCount = 0; // decoded literal bytes, a multiple of four (four interleaved streams)
    std::uint32_t matchCount = 0;
    std::uint32_t literalPayloadSize = 0;
    std::uint32_t lmdPayloadSize = 0;
    int literalFinalBits = 0; // 0, or minus the number of unused high bits in the stream's last byte
    int lmdFinalBits = 0;
    std::array<std::uint32_t, 4> literalStates{};
    std::uint32_t lState = 0, mState = 0, dState = 0;
    std::array<std::uint16_t, frequencyCount> frequencies{}; // L, M, D, then literal tables
    std::size_t headerSize = 0;
};

LzfseHeader parseV1Header(std::string_view block) {
    if (block.size() < lzfseV1HeaderSize) {
        fail("truncated LZFSE block header");
    }
    LzfseHeader header;
    header.rawSize = le32(block, 4);
    const std::uint32_t payloadSize = le32(block, 8);
    header.literalCount = le32(block, 12);
    header.matchCount = le32(block, 16);
    header.literalPayloadSize = le32(block, 20);
    header.lmdPayloadSize = le32(block, 24);
    header.literalFinalBits = static_cast<std::int32_t>(le32(block, 28));
    for (std::size_t i = 0; i < 4; ++i) {
        header.literalStates[i] = le16(block, 32 + 2 * i);
    }
    header.lmdFinalBits = static_cast<std::int32_t>(le32(block, 40));
    header.lState = le16(block, 44);
    header.mState = le16(block, 46);
    header.dState = le16(block, 48);
    for (std::size_t i = 0; i < frequencyCount; ++i) {
        header.frequencies[i] = le16(block, 50 + 2 * i);
    }
    header.headerSize = lzfseV1HeaderSize;
    if (std::uint64_t{payloadSize} != std::uint64_t{header.literalPayloadSize} + header.lmdPayloadSize) {
        fail("an LZFSE block's payload sizes disagree");
    }
    if (header.literalFinalBits < -7 || header.literalFinalBits > 0 || header.lmdFinalBits < -7 ||
        header.lmdFinalBits > 0) {
        fail("bad bit count in an LZFSE block header");
    }
    return header;
}

// The compressed header stores each frequency with a fixed prefix code, read from the least significant bit:
//   x0 -> 0..1 (2 bits), x01 -> 2..3 (3 bits), xx011 -> 4..7 (5 bits),
//   xxxx0111 -> 8..23 (8 bits), xxxxxxxxxx1111 -> 24..1047 (14 bits).
void decodeFrequencies(std::string_view coded, std::array<std::uint16_t, frequencyCount>& frequencies) {
    if (coded.empty()) {
        frequencies.fill(0); // tables left out: a block without literals or matches
        return;
    }
    const std::size_t totalBits = coded.size() * 8;
    std::size_t position = 0;
    for (auto& frequency : frequencies) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 14 && position + i < totalBits; ++i) {
            const std::size_t bit = position + i;
            bits |= static_cast<std::uint32_t>((byteAt(coded, bit / 8) >> (bit % 8)) & 1u) << i;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        if ((bits & 0x1) == 0) {
            value = (bits >> 1) & 0x1;
            length = 2;
        } else if ((bits & 0x3) == 0x1) {
            value = 2 + ((bits >> 2) & 0x1);
            length = 3;
        } else if ((bits & 0x7) == 0x3) {
            value = 4 + ((bits >> 3) & 0x3);
            length = 5;
        } else if ((bits & 0xf) == 0x7) {
            value = 8 + ((bits >> 4) & 0xf);
            length = 8;
        } else {
            value = 24 + ((bits >> 4) & 0x3ff);
            length = 14;
        }
        if (length > totalBits - position) {
            fail("truncated frequency table");
        }
        frequency = static_cast<std::uint16_t>(value);
        position += length;
    }
    if (totalBits - position >= 8) {
        fail("an LZFSE block header is longer than its frequency tables");
    }
}

LzfseHeader parseV2Header(std::string_view block) {
    if (block.size() < lzfseV2FixedHeaderSize) {
        fail("truncated LZFSE block header");
    }
    LzfseHeader header;
    header.rawSize = le32(block, 4);
    const std::uint64_t packed0 = le64(block, 8);
    const std::uint64_t packed1 = le64(block, 16);
    const std::uint64_t packed2 = le64(block, 24);
    const auto field = [](std::uint64_t word, unsigned offset, unsigned width) {
        return static_cast<std::uint32_t>((word >> offset) & ((std::uint64_t{1} << width) - 1));
    };
    header.literalCount = field(packed0, 0, 20);
    header.literalPayloadSize = field(packed0, 20, 20);
    header.matchCount = field(packed0, 40, 20);
    header.literalFinalBits = static_cast<int>(field(packed0, 60, 3)) - 7;
    for (unsigned i = 0; i < 4; ++i) {
        header.literalStates[i] = field(packed1, 10 * i, 10);
    }
    header.lmdPayloadSize = field(packed1, 40, 20);
    header.lmdFinalBits = static_cast<int>(field(packed1, 60, 3)) - 7;
    const std::uint32_t headerSize = field(packed2, 0, 32);
    header.lState = field(packed2, 32, 10);
    header.mState = field(packed2, 42, 10);
    header.dState = field(packed2, 52, 10);
    if (headerSize < lzfseV2FixedHeaderSize) {
        fail("bad LZFSE block header size");
    }
    if (headerSize > block.size()) {
        fail("truncated LZFSE block header");
    }
    decodeFrequencies(block.substr(lzfseV2FixedHeaderSize, headerSize - lzfseV2FixedHeaderSize), header.frequencies);
    header.headerSize = headerSize;
    return header;
}

// One decoder state: the symbol it emits, and where the next state starts before `bits` more bits are added.
struct FseEntry {
    std::uint16_t nextBase = 0;
    std::uint8_t bits = 0;
    std::uint8_t symbol = 0;
};

// Symbol s with normalised frequency f owns f consecutive states. With k the smallest shift that takes f to at
// least the state count N, the first (2N >> k) - f of them read k bits and the rest k - 1, so that together they
// reach every state exactly once. A table whose frequencies sum to less than N leaves the states past the sum
// unused; reaching one is a damaged stream.
std::vector<FseEntry> buildDecoderTable(std::span<const std::uint16_t> frequencies, std::uint32_t stateCount) {
    std::uint32_t sum = 0;
    for (const std::uint16_t frequency : frequencies) {
        sum += frequency;
    }
    if (sum > stateCount) {
        fail("a frequency table has more entries than states");
    }
    std::vector<FseEntry> table;
    table.reserve(sum);
    const int stateWidth = std::bit_width(stateCount);
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        const std::uint32_t frequency = frequencies[symbol];
        if (frequency == 0) {
            continue;
        }
        const int shift = stateWidth - std::bit_width(frequency);
        const std::uint32_t longCount = ((2 * stateCount) >> shift) - frequency;
        for (std::uint32_t j = 0; j < frequency; ++j) {
            FseEntry entry;
            entry.symbol = static_cast<std::uint8_t>(symbol);
            if (j < longCount) {
                entry.bits = static_cast<std::uint8_t>(shift);
                entry.nextBase = static_cast<std::uint16_t>(((frequency + j) << shift) - stateCount);
            } else {
                entry.bits = static_cast<std::uint8_t>(shift - 1);
                entry.nextBase = static_cast<std::uint16_t>((j - longCount) << (shift - 1));
            }
            table.push_back(entry);
        }
    }
    return table;
}

// The entropy-coded streams are written forwards and read backwards: the last bits written come out first.
class BackwardBitReader {
public:
    BackwardBitReader(std::string_view bytes, int finalBits) : bytes_(bytes) {
        if (bytes.empty()) {
            if (finalBits != 0) {
                fail("bad bit count in an LZFSE block header");
            }
            return;
        }
        remaining_ = bytes.size() * 8 - static_cast<std::size_t>(-finalBits);
        // The encoder leaves the unused top bits of the last byte clear.
        if ((byteAt(bytes, bytes.size() - 1) >> (8 + finalBits)) != 0) {
            fail("an entropy-coded stream has stray bits");
        }
    }

    std::uint32_t read(unsigned count) {
        if (count > remaining_) {
            fail("an entropy-coded stream ends early");
        }
        remaining_ -= count;
        if (count == 0) {
            return 0;
        }
        const std::size_t first = remaining_ / 8;
        std::uint64_t window = 0;
        for (std::size_t i = 0; i < 5 && first + i < bytes_.size(); ++i) {
            window |= std::uint64_t{byteAt(bytes_, first + i)} << (8 * i);
        }
        return static_cast<std::uint32_t>((window >> (remaining_ % 8)) & ((std::uint64_t{1} << count) - 1));
    }

private:
    std::string_view bytes_;
    std::size_t remaining_ = 0;
};

void checkState(std::uint32_t state, const std::vector<FseEntry>& table) {
    if (state >= table.size()) {
        fail("bad entropy decoder state");
    }
}

// L, M and D values are coded as a symbol (a range of values) plus extra low bits giving the value inside it.
struct ValueCoding {
    std::span<const std::uint8_t> extraBits;
    std::span<const std::uint32_t> bases;
};

template <std::size_t N> constexpr std::array<std::uint32_t, N> basesFor(const std::array<std::uint8_t, N>& extraBits) {
    std::array<std::uint32_t, N> bases{};
    for (std::size_t i = 1; i < N; ++i) {
        bases[i] = bases[i - 1] + (std::uint32_t{1} << extraBits[i - 1]);
    }
    return bases;
}

constexpr std::array<std::uint8_t, lSymbols> lExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint8_t, mSymbols> mExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint8_t, dSymbols> dExtraBits = [] {
    std::array<std::uint8_t, dSymbols> bits{};
    for (std::size_t i = 0; i < dSymbols; ++i) {
        bits[i] = static_cast<std::uint8_t>(i / 4); // four symbols per width, from 0 to 15 extra bits
    }
    return bits;
}();
constexpr auto lBases = basesFor(lExtraBits);
constexpr auto mBases = basesFor(mExtraBits);
constexpr auto dBases = basesFor(dExtraBits);

std::uint32_t decodeValue(std::uint32_t& state, const std::vector<FseEntry>& table, const ValueCoding& coding,
                          BackwardBitReader& reader) {
    const FseEntry& entry = table[state];
    const unsigned extra = coding.extraBits[entry.symbol];
    const std::uint32_t bits = reader.read(entry.bits + extra);
    state = entry.nextBase + (bits >> extra);
    checkState(state, table);
    return coding.bases[entry.symbol] + (bits & ((std::uint32_t{1} << extra) - 1));
}

std::size_t decodeLzfseBlock(std::string_view block, bool compressedHeader, Output& output) {
    const LzfseHeader header = compressedHeader ? parseV2Header(block) : parseV1Header(block);
    if (header.literalCount > maximumLiteralsPerBlock || header.literalCount % 4 != 0) {
        fail("bad literal count in an LZFSE block");
    }
    if (header.matchCount > maximumMatchesPerBlock) {
        fail("bad match count in an LZFSE block");
    }
    if (std::uint64_t{header.literalPayloadSize} + header.lmdPayloadSize > block.size() - header.headerSize) {
        fail("truncated LZFSE block");
    }
    const std::span<const std::uint16_t> frequencies(header.frequencies);
    const auto lTable = buildDecoderTable(frequencies.subspan(0, lSymbols), lStates);
    const auto mTable = buildDecoderTable(frequencies.subspan(lSymbols, mSymbols), mStates);
    const auto dTable = buildDecoderTable(frequencies.subspan(lSymbols + mSymbols, dSymbols), dStates);
    const auto literalTable = buildDecoderTable(frequencies.subspan(lSymbols + mSymbols + dSymbols), literalStates);

    output.beginBlock(header.rawSize);

    // Literals: four interleaved streams sharing one table and one bit stream.
    std::vector<char> literals(header.literalCount);
    {
        BackwardBitReader reader(block.substr(header.headerSize, header.literalPayloadSize), header.literalFinalBits);
        std::array<std::uint32_t, 4> states = header.literalStates;
        if (header.literalCount > 0) {
            for (const std::uint32_t state : states) {
                checkState(state, literalTable);
            }
        }
        for (std::size_t i = 0; i < literals.size(); i += 4) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                const FseEntry& entry = literalTable[states[lane]];
                literals[i + lane] = static_cast<char>(entry.symbol);
                states[lane] = entry.nextBase + reader.read(entry.bits);
                checkState(states[lane], literalTable);
            }
        }
    }

    // Triples: copy L literals, then M bytes from D back; a D of zero repeats the previous distance.
    BackwardBitReader reader(block.substr(header.headerSize + header.literalPayloadSize, header.lmdPayloadSize),
                             header.lmdFinalBits);
    std::uint32_t lState = header.lState, mState = header.mState, dState = header.dState;
    if (header.matchCount > 0) {
        checkState(lState, lTable);
        checkState(mState, mTable);
        checkState(dState, dTable);
    }
    std::size_t literalsUsed = 0;
    std::uint32_t distance = 0; // none yet in this block, so repeating it is refused as a bad distance
    for (std::uint32_t i = 0; i < header.matchCount; ++i) {
        const std::uint32_t literalLength = decodeValue(lState, lTable, {lExtraBits, lBases}, reader);
        const std::uint32_t matchLength = decodeValue(mState, mTable, {mExtraBits, mBases}, reader);
        const std::uint32_t newDistance = decodeValue(dState, dTable, {dExtraBits, dBases}, reader);
        if (newDistance != 0) {
            distance = newDistance;
        }
        if (literalLength > literals.size() - literalsUsed) {
            fail("an LZFSE block uses more literals than it holds");
        }
        output.appendLiteral(literals.data() + literalsUsed, literalLength);
        literalsUsed += literalLength;
        output.copyMatch(distance, matchLength);
    }
    output.endBlock();
    return header.headerSize + header.literalPayloadSize + header.lmdPayloadSize;
}

} // namespace

std::string decompress(std::string_view compressed) {
    Output output;
    std::size_t at = 0;
    for (;;) {
        if (compressed.size() - at < 4) {
            fail("the stream ends without an end-of-stream marker");
        }
        const std::string_view block = compressed.substr(at);
        switch (le32(block, 0)) {
        case endOfStreamMagic:
            return output.take();
        case rawMagic:
            at += decodeRawBlock(block, output);
            break;
        case lzvnMagic:
            at += decodeLzvnBlock(block, output);
            break;
        case lzfseV1Magic:
            at += decodeLzfseBlock(block, false, output);
            break;
        case lzfseV2Magic:
            at += decodeLzfseBlock(block, true, output);
            break;
        default:
            fail("unknown block type");
        }
    }
}

} // namespace zorv::lzfse
