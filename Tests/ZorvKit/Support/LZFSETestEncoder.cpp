/*
 * Cuts bytes into blocks, writes each one raw or as LZFSE, and closes with an end marker. For
 * LZFSE, parseBlockWithIndex turns a block into literals and sequences, using an index of earlier
 * positions that passes from block to block, so blocks are parsed in order. lzfseBlock then counts
 * symbols, scales the counts into state tables and runs both streams backwards through FseEncoder
 * into BitWriter. The header is put together after that, because it needs the final states and the
 * payload sizes. Values that a symbol alphabet or a packed header field cannot hold end in
 * std::logic_error.
 */
#include "ZorvKit/Support/LZFSETestEncoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <unordered_map>

namespace zorv::lzfse::testing {
namespace {

// These three limits are the tops of the last symbol ranges below: 60 + 2^8 - 1 = 315, 312 + 2^11
// - 1 = 2359 and 229372 + 2^15 - 1 = 262139. Raise one without its table and symbolFor throws on
// values the parser lets through.
constexpr std::uint32_t maximumLiteralLength = 315;
constexpr std::uint32_t maximumMatchLength = 2359;
constexpr std::uint32_t maximumDistance = 262139;
constexpr std::size_t maximumBlockSize = 39996; // literals, padded to a multiple of four, stay within 40000

// Value ranges of the L, M and D symbols: symbol s covers base[s] up to base[s] + 2^extra[s] - 1.
constexpr std::array<std::uint32_t, 20> lBases{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr std::array<std::uint32_t, 20> lExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint32_t, 20> mBases{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 56, 312};
constexpr std::array<std::uint32_t, 20> mExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint32_t, 64> dBases{
    0,     1,     2,     3,     4,     6,     8,     10,     12,     16,     20,     24,    28,
    36,    44,    52,    60,    76,    92,    108,   124,    156,    188,    220,    252,   316,
    380,   444,   508,   636,   764,   892,   1020,  1276,   1532,   1788,   2044,   2556,  3068,
    3580,  4092,  5116,  6140,  7164,  8188,  10236, 12284,  14332,  16380,  20476,  24572, 28668,
    32764, 40956, 49148, 57340, 65532, 81916, 98300, 114684, 131068, 163836, 196604, 229372};
constexpr std::array<std::uint32_t, 64> dExtra{0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,
                                               4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,  7,
                                               8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11,
                                               12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};

template <std::size_t N>
std::size_t symbolFor(std::uint32_t value, const std::array<std::uint32_t, N>& bases,
                      const std::array<std::uint32_t, N>& extra) {
    // Searching from the top makes the first base not above the value the right one: an L of 30
    // stops at base 28, symbol 18, and leaves 2 for the extra bits. The ranges join without gaps,
    // so the check below fails only past the last symbol, as for an L of 316.
    for (std::size_t s = N; s-- > 0;) {
        if (bases[s] <= value) {
            if (value - bases[s] >= (std::uint32_t{1} << extra[s])) {
                throw std::logic_error("value too large for its alphabet");
            }
            return s;
        }
    }
    throw std::logic_error("unreachable");
}

// Higher bits are dropped without a check: 0x1234 in two bytes gives 34 12, and in one byte only
// 34.
void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Bits go in least significant first, bytes in order.
class BitWriter {
public:
    void push(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            // A byte is added only when a bit needs it, so the string never ends in an unused byte
            // and back() below is valid.
            if (bitCount_ % 8 == 0) {
                bytes_.push_back(0);
            }
            if ((value >> i) & 1u) {
                bytes_.back() = static_cast<char>(bytes_.back() | (1 << (bitCount_ % 8)));
            }
            ++bitCount_;
        }
    }
    const std::string& bytes() const { return bytes_; }
    // 0, or minus the unused bits at the top of the last byte.
    int finalBits() const { return bitCount_ % 8 == 0 ? 0 : static_cast<int>(bitCount_ % 8) - 8; }

private:
    std::string bytes_;
    // Counts the bits of the whole stream: after 13 there are two bytes, and finalBits() gives 5 -
    // 8 = -3.
    std::size_t bitCount_ = 0;
};

// Spreads `stateCount` states over the symbols in proportion to their counts; every symbol seen keeps at least one.
std::vector<std::uint16_t> normalise(const std::vector<std::uint32_t>& counts, std::uint32_t stateCount) {
    std::vector<std::uint16_t> frequencies(counts.size(), 0);
    std::uint64_t total = 0;
    for (const auto count : counts) {
        total += count;
    }
    // Without any counts there is no most common symbol to take the states, so the table stays all
    // zero. A block without literals gets such a table.
    if (total == 0) {
        return frequencies;
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) {
            // Rounds down but lifts rare symbols to 1, because stepBack throws on a frequency of
            // 0. Counts of 1000, 1 and 1 over 64 states give 63, 1 and 1, which is one too many.
            frequencies[i] = static_cast<std::uint16_t>(std::max<std::uint64_t>(1, counts[i] * stateCount / total));
            sum += frequencies[i];
        }
    }
    // Takes the excess from the largest entry, so the 63 becomes 62. No alphabet here has more
    // symbols than its table has states, so the largest is above 1 while the sum is too high, and
    // no symbol falls back to 0.
    while (sum > stateCount) {
        const auto largest = std::max_element(frequencies.begin(), frequencies.end());
        --*largest;
        --sum;
    }
    // What rounding down left over goes to the most common symbol. The frequencies then add up to
    // exactly stateCount, which the state layout in FseEncoder relies on.
    const auto mostCommon = std::max_element(counts.begin(), counts.end()) - counts.begin();
    frequencies[mostCommon] = static_cast<std::uint16_t>(frequencies[mostCommon] + (stateCount - sum));
    return frequencies;
}

// The encoding side of one table. Encoding runs backwards over the symbols: given the state the decoder is to
// reach next, it finds the state of this symbol that leads there and the bits the decoder will read on the way.
class FseEncoder {
public:
    // Gives each symbol a run of consecutive states as long as its frequency, in symbol order. The
    // arithmetic relies on stateCount being a power of two.
    FseEncoder(const std::vector<std::uint16_t>& frequencies, std::uint32_t stateCount) : stateCount_(stateCount) {
        std::uint32_t offset = 0;
        for (const std::uint32_t frequency : frequencies) {
            Coder coder;
            coder.offset = offset;
            coder.frequency = frequency;
            if (frequency > 0) {
                // Some states of a symbol read `shift` bits and the others one bit less, so that
                // together they reach every next state once. For frequency 3 of 64, shift is 7 - 2
                // = 5 and longCount is 128 / 32 - 3 = 1: one state covers 32 next states, the
                // other two 16 each.
                coder.shift = std::bit_width(stateCount) - std::bit_width(frequency);
                coder.longCount = ((2 * stateCount) >> coder.shift) - frequency;
            }
            coders_.push_back(coder);
            offset += frequency;
        }
    }

    // Moves `state` back over `symbol`; returns the state bits the decoder reads and how many there are.
    std::pair<std::uint32_t, unsigned> stepBack(std::uint32_t& state, std::size_t symbol) const {
        const Coder& coder = coders_.at(symbol);
        if (coder.frequency == 0) {
            throw std::logic_error("symbol missing from its table");
        }
        // States that read the longer count cover the next states from here up. For frequency 3 of
        // 64 this is 96 - 64 = 32: state 40 gives j = 0 and 5 bits holding 8, state 20 gives j = 1
        // + 1 = 2 and 4 bits holding 4.
        const std::uint32_t longStart = (coder.frequency << coder.shift) - stateCount_;
        std::uint32_t j = 0;
        unsigned bits = 0;
        if (state >= longStart) {
            j = ((state + stateCount_) >> coder.shift) - coder.frequency;
            bits = static_cast<unsigned>(coder.shift);
        } else {
            // Reached only if longStart is above 0, so the frequency is no power of two and shift
            // is at least 1; shift - 1 cannot go negative.
            j = coder.longCount + (state >> (coder.shift - 1));
            bits = static_cast<unsigned>(coder.shift - 1);
        }
        const std::uint32_t value = state & ((std::uint32_t{1} << bits) - 1);
        state = coder.offset + j;
        return {value, bits};
    }

private:
    struct Coder {
        std::uint32_t offset = 0;
        std::uint32_t frequency = 0;
        int shift = 0;
        std::uint32_t longCount = 0;
    };
    std::uint32_t stateCount_;
    std::vector<Coder> coders_;
};

// The prefix sits in the low bits because BitWriter sends those first: 10 becomes (10 - 8) << 4 |
// 7 = 39 in 8 bits. The longest form reaches 24 + 1023 = 1047, enough for the 1024 of a table with
// a single literal value.
std::uint32_t frequencyCode(std::uint32_t value, unsigned& length) {
    if (value < 2) {
        length = 2;
        return value << 1;
    }
    if (value < 4) {
        length = 3;
        return (value - 2) << 2 | 0x1;
    }
    if (value < 8) {
        length = 5;
        return (value - 4) << 3 | 0x3;
    }
    if (value < 24) {
        length = 8;
        return (value - 8) << 4 | 0x7;
    }
    length = 14;
    return (value - 24) << 4 | 0xf;
}

// Places a value for OR-ing into a packed 64-bit word, and throws where it would spill into the
// neighbouring field.
std::uint64_t field(std::uint64_t value, unsigned offset, unsigned width) {
    if (value >= (std::uint64_t{1} << width)) {
        throw std::logic_error("value does not fit its header field");
    }
    return value << offset;
}

} // namespace

// Magic and length take eight bytes, so three bytes of input make a block of eleven.
std::string rawBlock(std::string_view bytes) {
    std::string out = "bvx-";
    putLe(out, bytes.size(), 4);
    out.append(bytes);
    return out;
}

// The payload is copied in as it stands, and rawSize is not compared with it.
std::string lzvnBlock(std::uint32_t rawSize, std::string_view payload) {
    std::string out = "bvxn";
    putLe(out, rawSize, 4);
    putLe(out, payload.size(), 4);
    out.append(payload);
    return out;
}

std::string endOfStream() {
    return "bvx$";
}

namespace {

// Callers keep at + 4 within the data, as operator[] does not check. The casts through unsigned
// char stop bytes above 127 from being sign-extended over the others.
std::uint32_t fourBytesAt(std::string_view data, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
}

// `lastSeen` maps four bytes to where they last started, for every position before `start`.
LzfseBlockContent parseBlockWithIndex(std::string_view data, std::size_t start, std::size_t end,
                                      std::unordered_map<std::uint32_t, std::size_t>& lastSeen) {
    LzfseBlockContent content;
    content.rawSize = static_cast<std::uint32_t>(end - start);
    const auto key = [&](std::size_t at) { return fourBytesAt(data, at); };

    std::uint32_t currentDistance = 0; // what the decoder will repeat for a distance of 0
    const auto emit = [&](std::uint32_t literalLength, std::uint32_t matchLength, std::uint32_t distance) {
        Sequence sequence{literalLength, matchLength, distance};
        if (matchLength == 0) {
            // A literal-only step still carries a distance the decoder checks; reuse or start one.
            sequence.distance = currentDistance == 0 ? 1 : 0;
            // Distance 1 is within reach here, because a literal-only step puts out at least one
            // byte first.
            currentDistance = currentDistance == 0 ? 1 : currentDistance;
        } else if (distance == currentDistance) {
            sequence.distance = 0;
        } else {
            currentDistance = distance;
        }
        content.sequences.push_back(sequence);
    };
    const auto emitLiterals = [&](std::size_t from, std::size_t to, std::uint32_t matchLength, std::uint32_t distance) {
        content.literals.append(data.substr(from, to - from));
        std::size_t run = to - from;
        // A run of exactly 315 stays with its match; 700 becomes 315, 315 and a last 70 that goes
        // with the match.
        while (run > maximumLiteralLength) {
            emit(maximumLiteralLength, 0, 0);
            run -= maximumLiteralLength;
        }
        std::uint32_t first = std::min(matchLength, maximumMatchLength);
        // Nothing is left to emit when the closing call finds a block that ended in a match.
        if (run > 0 || matchLength > 0) {
            emit(static_cast<std::uint32_t>(run), first, distance);
        }
        // A match of 5000 goes out as 2359, 2359 and 282; emit turns the repeated distance of the
        // later pieces into 0.
        for (std::uint32_t left = matchLength - first; left > 0;) {
            const std::uint32_t chunk = std::min(left, maximumMatchLength);
            emit(0, chunk, distance);
            left -= chunk;
        }
    };

    std::size_t literalStart = start;
    std::size_t at = start;
    while (at + 4 <= end) {
        const auto found = lastSeen.find(key(at));
        // The index holds the latest position of these four bytes, so if that one is too far back,
        // the earlier ones are too.
        const bool usable = found != lastSeen.end() && at - found->second <= maximumDistance;
        // Has to be read before the index is updated, since the assignment below overwrites the
        // found entry with `at`.
        const std::size_t candidate = usable ? found->second : 0;
        lastSeen[key(at)] = at;
        if (!usable) {
            ++at;
            continue;
        }
        // Equal keys already mean four equal bytes. The candidate may run into the match itself,
        // as an LZ copy goes byte by byte: in eight equal bytes, the second position matches the
        // first for 7 bytes at distance 1.
        std::size_t length = 4;
        while (at + length < end && data[candidate + length] == data[at + length]) {
            ++length;
        }
        emitLiterals(literalStart, at, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(at - candidate));
        // Positions inside the match are indexed too, so that later data can match from the middle
        // of it.
        for (std::size_t i = at + 1; i < at + length && i + 4 <= end; ++i) {
            lastSeen[key(i)] = i;
        }
        at += length;
        literalStart = at;
    }
    emitLiterals(literalStart, end, 0, 0);
    // Keep the index whole for the next block: the positions whose four bytes run past this block's end.
    for (std::size_t i = end >= 3 ? std::max(start, end - 3) : start; i < end && i + 4 <= data.size(); ++i) {
        lastSeen[key(i)] = i;
    }
    return content;
}

} // namespace

LzfseBlockContent parseBlock(std::string_view data, std::size_t start, std::size_t end) {
    std::unordered_map<std::uint32_t, std::size_t> lastSeen;
    // Rebuilds the index that encodeStream carries along, with later positions replacing earlier
    // ones. `start` must not exceed `end`, nor `end` the size of the data.
    for (std::size_t at = 0; at < start && at + 4 <= data.size(); ++at) {
        lastSeen[fourBytesAt(data, at)] = at;
    }
    return parseBlockWithIndex(data, start, end, lastSeen);
}

std::string lzfseBlock(const LzfseBlockContent& content, LzfseHeaderKind kind) {
    // Padding comes before counting, so that the added zero bytes have a frequency when stepBack
    // meets them.
    std::string literals = content.literals;
    while (literals.size() % 4 != 0) {
        literals.push_back('\0');
    }

    // Symbol counts, normalised to the table sizes.
    std::vector<std::uint32_t> lCounts(20), mCounts(20), dCounts(64), literalCounts(256);
    for (const auto& sequence : content.sequences) {
        ++lCounts[symbolFor(sequence.literalLength, lBases, lExtra)];
        ++mCounts[symbolFor(sequence.matchLength, mBases, mExtra)];
        ++dCounts[symbolFor(sequence.distance, dBases, dExtra)];
    }
    for (const char c : literals) {
        ++literalCounts[static_cast<unsigned char>(c)];
    }
    const auto lFrequencies = normalise(lCounts, 64);
    const auto mFrequencies = normalise(mCounts, 64);
    const auto dFrequencies = normalise(dCounts, 256);
    const auto literalFrequencies = normalise(literalCounts, 1024);

    // Literals, last to first, so that the decoder reads them first to last; lane i takes every fourth one.
    BitWriter literalBits;
    // Each lane is encoded from state 0, so that is where its decoder ends. The values left after
    // the loop are the decoder's starting states and go into the header.
    std::array<std::uint32_t, 4> literalStates{};
    {
        const FseEncoder encoder(literalFrequencies, 1024);
        for (std::size_t i = literals.size(); i > 0; i -= 4) {
            for (std::size_t lane = 4; lane-- > 0;) {
                const auto [bits, count] =
                    encoder.stepBack(literalStates[lane], static_cast<unsigned char>(literals[i - 4 + lane]));
                literalBits.push(bits, count);
            }
        }
    }

    // Triples, last to first, and inside each D, M, L, so that the decoder reads L, M, D. Eight zero bytes lead the
    // stream, as the usual encoder writes them.
    BitWriter lmdBits;
    lmdBits.push(0, 32);
    lmdBits.push(0, 32);
    std::uint32_t lState = 0, mState = 0, dState = 0;
    {
        const FseEncoder lEncoder(lFrequencies, 64), mEncoder(mFrequencies, 64), dEncoder(dFrequencies, 256);
        const auto pushValue = [](BitWriter& writer, const FseEncoder& encoder, std::uint32_t& state,
                                  std::uint32_t value, const auto& bases, const auto& extra) {
            const std::size_t symbol = symbolFor(value, bases, extra);
            const auto [bits, count] = encoder.stepBack(state, symbol);
            // State bits go above the extra bits, so a decoder reading from the end meets them
            // first. An L of 30 with state bits 3 in a count of 2 gives 3 << 5 | 2 = 98 in 7 bits.
            writer.push(bits << extra[symbol] | (value - bases[symbol]), count + extra[symbol]);
        };
        for (auto sequence = content.sequences.rbegin(); sequence != content.sequences.rend(); ++sequence) {
            pushValue(lmdBits, dEncoder, dState, sequence->distance, dBases, dExtra);
            pushValue(lmdBits, mEncoder, mState, sequence->matchLength, mBases, mExtra);
            pushValue(lmdBits, lEncoder, lState, sequence->literalLength, lBases, lExtra);
        }
    }

    const auto literalCount = static_cast<std::uint32_t>(literals.size());
    const auto matchCount = static_cast<std::uint32_t>(content.sequences.size());
    const auto literalPayloadSize = static_cast<std::uint32_t>(literalBits.bytes().size());
    const auto lmdPayloadSize = static_cast<std::uint32_t>(lmdBits.bytes().size());

    std::string out;
    if (kind == LzfseHeaderKind::uncompressedTables) {
        out = "bvx1";
        putLe(out, content.rawSize, 4);
        putLe(out, literalPayloadSize + lmdPayloadSize, 4);
        putLe(out, literalCount, 4);
        putLe(out, matchCount, 4);
        putLe(out, literalPayloadSize, 4);
        putLe(out, lmdPayloadSize, 4);
        // The count is zero or negative and is stored as two's complement: -3 becomes FD FF FF FF.
        putLe(out, static_cast<std::uint32_t>(literalBits.finalBits()), 4);
        for (const auto state : literalStates) {
            putLe(out, state, 2);
        }
        putLe(out, static_cast<std::uint32_t>(lmdBits.finalBits()), 4);
        putLe(out, lState, 2);
        putLe(out, mState, 2);
        putLe(out, dState, 2);
        for (const auto* table : {&lFrequencies, &mFrequencies, &dFrequencies, &literalFrequencies}) {
            for (const auto frequency : *table) {
                putLe(out, frequency, 2);
            }
        }
        // The fields before the tables take 50 bytes and the 360 frequencies 720, which makes 770
        // so far.
        putLe(out, 0, 2); // padding to 772 bytes
    } else {
        BitWriter tables;
        for (const auto* table : {&lFrequencies, &mFrequencies, &dFrequencies, &literalFrequencies}) {
            for (const auto frequency : *table) {
                unsigned length = 0;
                const std::uint32_t code = frequencyCode(frequency, length);
                tables.push(code, length);
            }
        }
        out = "bvx2";
        putLe(out, content.rawSize, 4);
        // finalBits() lies between -7 and 0, so adding 7 makes it fit three bits.
        putLe(out,
              field(literalCount, 0, 20) | field(literalPayloadSize, 20, 20) | field(matchCount, 40, 20) |
                  field(static_cast<std::uint64_t>(literalBits.finalBits() + 7), 60, 3),
              8);
        putLe(out,
              field(literalStates[0], 0, 10) | field(literalStates[1], 10, 10) | field(literalStates[2], 20, 10) |
                  field(literalStates[3], 30, 10) | field(lmdPayloadSize, 40, 20) |
                  field(static_cast<std::uint64_t>(lmdBits.finalBits() + 7), 60, 3),
              8);
        // The first field is the whole header size: 4 + 4 + 3 * 8 = 32 fixed bytes plus the packed
        // tables.
        putLe(out,
              field(32 + tables.bytes().size(), 0, 32) | field(lState, 32, 10) | field(mState, 42, 10) |
                  field(dState, 52, 10),
              8);
        out += tables.bytes();
    }
    out += literalBits.bytes();
    out += lmdBits.bytes();
    return out;
}

std::string encodeStream(std::string_view data, BlockKind kind, std::size_t blockSize) {
    // A size of 0 would never move `start` on. The upper limit holds for raw blocks as well.
    if (blockSize == 0 || blockSize > maximumBlockSize) {
        throw std::logic_error("block size out of range");
    }
    std::string out;
    // One index serves all blocks, and each parse leaves it complete up to its own end, ready for
    // the next.
    std::unordered_map<std::uint32_t, std::size_t> lastSeen;
    for (std::size_t start = 0; start < data.size(); start += blockSize) {
        const std::size_t end = std::min(data.size(), start + blockSize);
        switch (kind) {
        case BlockKind::raw:
            out += rawBlock(data.substr(start, end - start));
            break;
        case BlockKind::lzfseV1:
            out += lzfseBlock(parseBlockWithIndex(data, start, end, lastSeen), LzfseHeaderKind::uncompressedTables);
            break;
        case BlockKind::lzfseV2:
            out += lzfseBlock(parseBlockWithIndex(data, start, end, lastSeen), LzfseHeaderKind::compressedTables);
            break;
        }
    }
    // Empty data skips the loop and gives the marker alone.
    return out + endOfStream();
}

} // namespace zorv::lzfse::testing
