/*
 * Exercises the LZFSE stream decoder on streams built by hand or by the test encoder. A stream is
 * a run of raw, LZVN and LZFSE blocks closed by an end marker. Most refusal cases go through
 * decodeError, which turns ZorvLZFSEError into its text and a finished decode into an empty
 * string, so one comparison tells the two apart. The later tests take a valid stream and damage
 * single fields, cut it at each length, or flip bits in each byte.
 */
#include "ZorvKit/Utilities/ZorvLZFSE.hpp"

#include "ZorvKit/Support/LZFSETestEncoder.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace zorv::lzfse;
using namespace zorv::lzfse::testing;

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// The LZVN end instruction is eight bytes long, 0x06 and seven zeros. Payloads append it
// themselves, which lets a case leave it out or cut it short.
const std::string lzvnEnd = bytes({0x06, 0, 0, 0, 0, 0, 0, 0});

// The mt19937 sequence is fixed by the C++ standard, so a seed gives the same bytes on each run
// and two calls with the same seed and size give equal strings.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    for (auto& c : out) {
        c = static_cast<char>(generator() & 0xff);
    }
    return out;
}

std::string sampleJson() {
    std::string json = "{\n";
    for (int i = 0; i < 400; ++i) {
        json += "  \"process." + std::to_string(i) + ".title\": \"İşlemi sonlandır ✓ — çıkış kodu " +
                std::to_string(i * 7 % 13) + "\",\n";
    }
    return json + "  \"end\": true\n}\n";
}

// The error text, or "" when the stream decodes to `expected`; anything else fails the test.
std::string decodeError(const std::string& stream, const std::string& expected = {}) {
    // Only the decoder's own error type is caught; any other exception leaves the helper and fails
    // the test. Wrong output is recorded as a failure here, although the return value is still
    // empty.
    try {
        const std::string decoded = decompress(stream);
        EXPECT_EQ(decoded, expected);
        return "";
    } catch (const ZorvLZFSEError& error) {
        return error.what();
    }
}

} // namespace

TEST(ZorvLZFSE, DecodesRawBlocksAndTheEndMarker) {
    EXPECT_EQ(decompress("bvx$"), "");
    EXPECT_EQ(decompress(rawBlock("hello") + endOfStream()), "hello");
    EXPECT_EQ(decompress(rawBlock("ab") + rawBlock("") + rawBlock("cd") + endOfStream()), "abcd");
    EXPECT_EQ(decompress(rawBlock("x") + endOfStream() + "trailing bytes are not read"), "x");
    EXPECT_EQ(decompress(rawBlock(bytes({0, 0xff, 0x80})) + endOfStream()), bytes({0, 0xff, 0x80}));
}

TEST(ZorvLZFSE, DecodesEveryLzvnInstruction) {
    // 271 is the longest run the two-byte literal form can hold: 0xe0 adds 16 to its count byte,
    // so 0xff gives 255 + 16.
    const std::string long271 = randomBytes(271, 7);
    struct Case {
        const char* name;
        std::string payload; // the end-of-stream instruction is added
        std::string expected;
    };
    // In the overlapping case 0x28 is 00 101 000, so 3 + 5 = 8 bytes are copied from one back,
    // each reading the byte just written, and one 'x' grows to nine. In the last case 0xf2 copies
    // 2 bytes and 0xf0 0x01 copies 16 + 1 = 17, so 6 + 2 + 17 = 25 bytes come out.
    const std::vector<Case> cases = {
        {"small literal", bytes({0xe3, 'a', 'b', 'c'}), "abc"},
        {"large literal", bytes({0xe0, 0x04}) + "twenty bytes of text", "twenty bytes of text"},
        {"largest literal", bytes({0xe0, 0xff}) + long271, long271},
        {"nops", bytes({0x0e, 0xe1, 'q', 0x16}), "q"},
        // LLMMMDDD DDDDDDDD: one literal 'd', then three bytes from three back.
        {"small distance", bytes({0xe3, 'a', 'b', 'c', 0x40, 0x03, 'd'}), "abcdbcd"},
        {"overlapping match", bytes({0xe1, 'x', 0x28, 0x01}), std::string(9, 'x')},
        // LLMMM111 then a 16-bit distance: 258 back, four bytes.
        {"large distance", bytes({0xe0, 0xff}) + long271 + bytes({0x0f, 0x02, 0x01}),
         long271 + long271.substr(271 - 258, 4)},
        // 101LLMMM DDDDDDMM DDDDDDDD: match length 3 + 0b10001 = 20, distance 3.
        {"medium distance", bytes({0xe3, 'a', 'b', 'c', 0xa4, 0x0d, 0x00}), "abcabcabcabcabcabcabcab"},
        // Match length 3 + 0b01011 = 14, distance 3, after one literal.
        {"medium distance with literal", bytes({0xe3, 'a', 'b', 'c', 0xaa, 0x0f, 0x00, 'd'}), "abcdbcdbcdbcdbcdbc"},
        // LLMMM110: one literal, then three bytes at the previous distance.
        {"previous distance", bytes({0xe3, 'a', 'b', 'c', 0x00, 0x03, 0x46, 'z'}), "abcabczbcz"},
        {"match only, small and large", bytes({0xe3, 'a', 'b', 'c', 0x00, 0x03, 0xf2, 0xf0, 0x01}),
         "abcabcabcabcabcabcabcabca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            decodeError(lzvnBlock(static_cast<std::uint32_t>(c.expected.size()), c.payload + lzvnEnd) + endOfStream(),
                        c.expected),
            "");
    }
}

TEST(ZorvLZFSE, LzfseBlocksRoundTrip) {
    std::string repetitive;
    for (int i = 0; i < 3000; ++i) {
        repetitive += "abc";
    }
    repetitive += std::string(10000, 'z') + "tail";
    struct Input {
        const char* name;
        std::string data;
    };
    const std::vector<Input> inputs = {
        {"empty", ""},
        {"one byte", "a"},
        {"short text", "hello, hello, hello world"},
        {"repetitive", repetitive},
        {"random", randomBytes(20000, 1)},
        {"distant repeat", randomBytes(70000, 2) + randomBytes(70000, 2)},
        {"json", sampleJson()},
    };
    for (const auto& input : inputs) {
        for (const auto kind : {BlockKind::lzfseV1, BlockKind::lzfseV2}) {
            for (const std::size_t blockSize : {std::size_t{16384}, std::size_t{1000}, std::size_t{5}}) {
                if (blockSize == 5 && input.data.size() > 4096) {
                    continue; // tiny blocks only where they stay quick
                }
                SCOPED_TRACE(std::string(input.name) + (kind == BlockKind::lzfseV1 ? " bvx1 " : " bvx2 ") +
                             std::to_string(blockSize));
                EXPECT_EQ(decompress(encodeStream(input.data, kind, blockSize)), input.data);
            }
        }
    }
}

TEST(ZorvLZFSE, BlocksOfEveryKindShareOneHistory) {
    const std::string json = sampleJson();
    // A raw block, an LZVN block that copies from it, then LZFSE blocks that match back into both.
    std::string stream = rawBlock("hello ") + lzvnBlock(5, bytes({0x10, 0x06}) + lzvnEnd);
    // The first two blocks give 11 bytes: "hello " is six, and 0x10 0x06 is 00 010 000 with
    // distance 6, copying 3 + 2 = 5 bytes, "hello". This text must begin with that same output,
    // since parseBlock takes offsets into all of it and matches can reach before the block.
    const std::string text = "hello hello" + json;
    const LzfseBlockContent first = parseBlock(text, 11, 11 + json.size() / 2);
    const LzfseBlockContent second = parseBlock(text, 11 + json.size() / 2, text.size());
    stream += lzfseBlock(first, LzfseHeaderKind::uncompressedTables);
    stream += lzfseBlock(second, LzfseHeaderKind::compressedTables) + endOfStream();
    EXPECT_EQ(decompress(stream), text);

    // A compressed header that leaves the frequency tables out entirely: an empty block.
    std::string emptyBlock = "bvx2" + bytes({0, 0, 0, 0});
    // Both words carry 0x70 in their top byte, which puts 7 in the three-bit field at bit 60. That
    // field is stored plus seven, so it means zero.
    emptyBlock += bytes({0, 0, 0, 0, 0, 0, 0, 0x70}) + bytes({0, 0, 0, 0, 0, 0, 0, 0x70});
    // The low half of the third word is the header size: 8 bytes of magic and block size plus
    // three 8-byte words make 32.
    emptyBlock += bytes({32, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(decompress(rawBlock("a") + emptyBlock + rawBlock("b") + endOfStream()), "ab");
}

TEST(ZorvLZFSE, RefusesDamagedStreams) {
    struct Case {
        const char* name;
        std::string stream;
    };
    const std::string abc = bytes({0xe3, 'a', 'b', 'c'});
    // In the undefined cases the refusal must come from the code itself. Read like a neighbour,
    // 0x1e would copy 3 + 3 = 6 bytes after the four already written and reach the declared 10;
    // 0x70 would give 1 + 9 = 10, and 0xd0 would give 3 + 5 = 8. The cross-block case reaches
    // three bytes back when the raw block has written only two.
    const std::vector<Case> cases = {
        {"empty input", ""},
        {"short magic", "bvx"},
        {"no end marker", rawBlock("abc")},
        {"unknown block", "bvx9" + rawBlock("abc") + endOfStream()},
        {"not a stream", "{\"json\": true}"},
        {"raw block longer than the input", rawBlock("abcdef").substr(0, 10)},
        {"truncated LZVN header", "bvxn" + bytes({3, 0, 0})},
        {"LZVN payload past the input", lzvnBlock(3, abc + lzvnEnd).substr(0, 20)},
        {"LZVN match before the start", lzvnBlock(4, bytes({0xe1, 'a', 0x00, 0x02}) + lzvnEnd) + endOfStream()},
        {"LZVN distance zero", lzvnBlock(4, bytes({0xe1, 'a', 0x00, 0x00}) + lzvnEnd) + endOfStream()},
        {"LZVN repeat with no distance", lzvnBlock(3, bytes({0xf3}) + lzvnEnd) + endOfStream()},
        // Undefined codes, each followed by bytes that would fill the declared size if it were read like its
        // neighbours in the code table.
        {"LZVN undefined instruction 0x1e",
         lzvnBlock(10, bytes({0xe1, 'a', 0x00, 0x01, 0x1e}) + lzvnEnd) + endOfStream()},
        {"LZVN undefined instruction 0x70", lzvnBlock(10, bytes({0x70, 0x01, 'a'}) + lzvnEnd) + endOfStream()},
        {"LZVN undefined instruction 0xd0", lzvnBlock(8, bytes({0xd0, 0x01, 'a', 'b', 'c'}) + lzvnEnd) + endOfStream()},
        {"LZVN without end instruction", lzvnBlock(3, abc) + endOfStream()},
        {"LZVN end instruction cut short", lzvnBlock(3, abc + bytes({0x06, 0, 0})) + endOfStream()},
        {"LZVN bytes after the end instruction", lzvnBlock(3, abc + lzvnEnd + "x") + endOfStream()},
        {"LZVN literal past the payload", lzvnBlock(5, bytes({0xe5, 'a', 'b'})) + endOfStream()},
        {"LZVN output past the declared size", lzvnBlock(2, abc + lzvnEnd) + endOfStream()},
        {"LZVN output short of the declared size", lzvnBlock(5, abc + lzvnEnd) + endOfStream()},
        {"match before the stream start, across blocks",
         rawBlock("ab") + lzvnBlock(3, bytes({0x00, 0x03}) + lzvnEnd) + endOfStream()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(decodeError(c.stream), "");
    }
}

TEST(ZorvLZFSE, RefusesStreamsDeclaringMoreThanTheLimit) {
    // Refused from the block headers alone, before anything that size is allocated.
    EXPECT_NE(decodeError(lzvnBlock(0x20000001, lzvnEnd) + endOfStream()).find("512 MiB"), std::string::npos);
    // The limit holds for the whole stream, not for each block.
    const std::uint32_t rest = 0x20000000 - 4;
    // 4 + (0x20000000 - 4) + 1 is one byte over 512 MiB, though neither block alone exceeds it.
    EXPECT_NE(decodeError(rawBlock("abcd") + lzvnBlock(rest + 1, lzvnEnd) + endOfStream()).find("512 MiB"),
              std::string::npos);
    // Exactly at the limit the header is accepted; this block then fails only for holding nothing.
    const std::string atLimit = decodeError(rawBlock("abcd") + lzvnBlock(rest, lzvnEnd) + endOfStream());
    EXPECT_NE(atLimit, "");
    EXPECT_EQ(atLimit.find("512 MiB"), std::string::npos);
}

TEST(ZorvLZFSE, ChecksLzfseTriplesAgainstTheOutput) {
    struct Case {
        const char* name;
        LzfseBlockContent content;
        std::string expected; // empty: the block must be refused
    };
    // Content is the declared size, the stored literals, then triples of literal count, match
    // length and distance, where distance 0 repeats the last one. {3, 3, 3} takes abc and copies
    // three bytes from three back; {0, 3, 0} then copies three more at the same distance, for 9 in
    // all.
    const std::vector<Case> cases = {
        {"valid", {6, "abc", {{3, 3, 3}}}, "abcabc"},
        {"repeated distance", {9, "abc", {{3, 3, 3}, {0, 3, 0}}}, "abcabcabc"},
        {"distance before the start", {6, "abc", {{3, 3, 4}}}, ""},
        {"repeat with no distance", {6, "abc", {{3, 3, 0}}}, ""},
        {"more literals than stored", {5, "ab", {{5, 0, 1}}}, ""},
        {"past the declared size", {3, "abc", {{3, 3, 3}}}, ""},
        {"short of the declared size", {10, "abc", {{3, 3, 3}}}, ""},
        {"no triples for declared bytes", {4, "abcd", {}}, ""},
    };
    for (const auto& c : cases) {
        for (const auto kind : {LzfseHeaderKind::uncompressedTables, LzfseHeaderKind::compressedTables}) {
            SCOPED_TRACE(c.name);
            const std::string error = decodeError(lzfseBlock(c.content, kind) + endOfStream(), c.expected);
            EXPECT_EQ(error.empty(), !c.expected.empty()) << error;
        }
    }
}

TEST(ZorvLZFSE, RefusesDamagedLzfseHeaders) {
    const std::string data = "header fields under test, header fields under test";
    const std::string v1 = lzfseBlock(parseBlock(data, 0, data.size()), LzfseHeaderKind::uncompressedTables);
    const std::string v2 = lzfseBlock(parseBlock(data, 0, data.size()), LzfseHeaderKind::compressedTables);
    // Both blocks have to decode undamaged, or the refusals below would prove nothing about the
    // damaged field.
    ASSERT_EQ(decompress(v1 + endOfStream()), data);
    ASSERT_EQ(decompress(v2 + endOfStream()), data);

    // The block is passed by value, so each case damages its own copy. Bytes are overwritten in
    // place, so the length does not change and later offsets still hold.
    const auto patched = [](std::string block, std::size_t offset, std::initializer_list<int> values) {
        for (const int value : values) {
            block[offset++] = static_cast<char>(value);
        }
        return block + endOfStream();
    };
    // Reads a little-endian 64-bit header word, most significant byte first. Words start at offset
    // 8, after the magic and block size, so word 2 is at 24.
    const auto packedWord = [&](unsigned word) {
        std::uint64_t packed = 0;
        for (int i = 7; i >= 0; --i) {
            packed = packed << 8 | static_cast<unsigned char>(v2[8 + 8 * word + i]);
        }
        return packed;
    };
    // Replaces width bits at shift and leaves the neighbouring fields as they were. For (0, 40,
    // 20, 10001) the mask covers bits 40 to 59 of word 0. Width must stay below 64, since a shift
    // by 64 is undefined.
    const auto v2Field = [&](unsigned word, unsigned shift, unsigned width, std::uint64_t value) {
        std::string block = v2;
        const std::uint64_t mask = ((std::uint64_t{1} << width) - 1) << shift;
        const std::uint64_t packed = (packedWord(word) & ~mask) | (value << shift & mask);
        for (int i = 0; i < 8; ++i) {
            block[8 + 8 * word + i] = static_cast<char>(packed >> (8 * i));
        }
        return block + endOfStream();
    };
    const std::uint64_t v2HeaderSize = packedWord(2) & 0xffffffff;
    // The literal stream leaves unused bits at the top of its last byte; they must stay clear.
    const std::uint64_t literalPayloadSize = packedWord(0) >> 20 & 0xfffff;
    // The field less seven is the number of spare bits as a negative number, so a stored 4 means
    // three unused bits. At 0 the last byte would be full and setting its top bit would alter
    // data, so the stray-bit case needs this to hold.
    ASSERT_LT(static_cast<int>(packedWord(0) >> 60 & 0x7) - 7, 0);
    std::string strayBit = v2 + endOfStream();
    // A header one byte longer than its tables, the byte inserted after them.
    std::string longHeader = v2;
    longHeader.insert(v2HeaderSize, 1, '\0');
    // Byte 24 is the start of word 2, whose low half holds the header size. Only two bytes are
    // rewritten, enough for a size below 65536.
    longHeader[24] = static_cast<char>(v2HeaderSize + 1);
    longHeader[25] = static_cast<char>((v2HeaderSize + 1) >> 8);
    longHeader += endOfStream();
    strayBit[v2HeaderSize + literalPayloadSize - 1] |= static_cast<char>(0x80);
    struct Case {
        const char* name;
        std::string stream;
    };
    // 40004 is still a multiple of four, so the block limit has to catch it and not the
    // divisibility rule. The little-endian pairs 0x00 0x04 and 0x40 0x00 set the literal state to
    // 1024 and the L state to 64. A header size of 31 is one below the 32 bytes of fixed fields.
    const std::vector<Case> cases = {
        {"literal count not a multiple of four", patched(v1, 12, {static_cast<unsigned char>(v1[12]) - 1, 0, 0, 0})},
        {"literal count over the block limit", patched(v1, 12, {0x44, 0x9c, 0, 0})}, // 40004
        {"payload sizes disagree", patched(v1, 8, {0xff, 0xff, 0, 0})},
        {"bit count out of range", patched(v1, 28, {0x01, 0, 0, 0})},
        {"literal state out of range", patched(v1, 32, {0x00, 0x04})},
        {"L state out of range", patched(v1, 44, {0x40, 0x00})},
        {"frequency table over-full", patched(v1, 50, {0x40, 0x00})},
        {"truncated tables", v1.substr(0, 600) + endOfStream()},
        {"match count over the block limit", v2Field(0, 40, 20, 10001)},
        {"D state out of range", v2Field(2, 52, 10, 256)},
        {"M state out of range", v2Field(2, 42, 10, 1000)},
        {"header size below the fixed fields", v2Field(2, 0, 32, 31)},
        {"header longer than its tables", longHeader},
        {"header size past the input", v2Field(2, 0, 32, 0xffffff)},
        {"literal payload size too small", v2Field(0, 20, 20, 1)},
        {"stray bits past the end of a stream", strayBit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(decodeError(c.stream, data), "");
    }
}

// Every kind of block in one small stream, for the damage sweeps below.
std::string mixedStream(std::string& expected) {
    const std::string text = "Kill it? Kill it! Sonlandır, sonlandır: 12345 12345 12345.";
    // The offset 13 below is the raw block's 4 bytes plus the LZVN block's 9: abc, then 0x18 0x03
    // copying 3 + 3 = 6 bytes from three back.
    expected = "raw:" + std::string("abcabcabc") + text + text;
    std::string stream = rawBlock("raw:");
    stream += lzvnBlock(9, bytes({0xe3, 'a', 'b', 'c', 0x18, 0x03}) + lzvnEnd);
    stream += lzfseBlock(parseBlock(expected, 13, 13 + text.size()), LzfseHeaderKind::uncompressedTables);
    stream += lzfseBlock(parseBlock(expected, 13 + text.size(), expected.size()), LzfseHeaderKind::compressedTables);
    return stream + endOfStream();
}

TEST(ZorvLZFSE, EveryTruncationIsRefused) {
    std::string expected;
    const std::string stream = mixedStream(expected);
    ASSERT_EQ(decompress(stream), expected);
    // The full length is left out because the whole stream is valid; each shorter cut loses at
    // least part of the end marker.
    for (std::size_t length = 0; length < stream.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_NE(decodeError(stream.substr(0, length)), "");
    }
}

TEST(ZorvLZFSE, CorruptedBytesAreRefusedOrKeepTheDeclaredSize) {
    std::string expected;
    const std::string stream = mixedStream(expected);
    for (std::size_t at = 0; at < stream.size(); ++at) {
        for (const int flip : {0x01, 0x10, 0x80, 0xff}) {
            std::string damaged = stream;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            // Either outcome passes, but an exception of another type is not caught here and fails
            // the test.
            try {
                // The block headers fix the size; a damaged payload can only change the bytes.
                EXPECT_EQ(decompress(damaged).size(), expected.size()) << "byte " << at << " flip " << flip;
            } catch (const ZorvLZFSEError&) {
            }
        }
    }
}
