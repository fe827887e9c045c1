#include "ZorvKit/Utilities/ZorvChecksum.hpp"

#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <system_error>

using zorv::ZorvChecksum;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

TEST(ZorvChecksum, Sha256MatchesKnownDigestsForAnyChunkSize) {
    TemporaryFolder folder;
    writeFile(folder / "empty", "");
    writeFile(folder / "abc", "abc");
    writeFile(folder / "million", std::string(1'000'000, 'a'));
    const struct {
        const char* name;
        const char* digest;
    } files[] = {
        {"empty", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"million", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& file : files) {
        for (std::int64_t chunk : {1, 7, 4096, 1 << 20}) {
            if (std::string(file.name) == "million" && chunk == 1) {
                continue; // a million single-byte reads prove nothing the 7-byte chunks do not
            }
            EXPECT_EQ(ZorvChecksum::sha256(folder / file.name, chunk), file.digest) << file.name << " " << chunk;
        }
    }
}

TEST(ZorvChecksum, PartialFingerprintHashesSizeHeadAndTail) {
    TemporaryFolder folder;
    writeFile(folder / "empty", "");
    writeFile(folder / "hello", "hello");
    writeFile(folder / "digits", "0123456789");
    // Expected digests are SHA-256 of: the size as 8 little-endian bytes, the head, then the tail.
    const struct {
        const char* name;
        std::int64_t sample;
        const char* digest;
    } cases[] = {
        // only the eight zero size bytes
        {"empty", 16, "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc"},
        // size + "hello": a file shorter than the sample is hashed once
        {"hello", 16, "fe745503750fdbf3e6ef676d16d85ee0d63626c594222f7e991908bdffef7ac9"},
        // size + "0123" + "6789"
        {"digits", 4, "3d1f4dd94dbba9de54959a57551235d760a43d54b7c623832f1a925ca435d244"},
        // size + "012345" + "456789": head and tail overlap and "45" is hashed twice
        {"digits", 6, "ec69ffccaf25753bfdac653326a8d1e31049a2bd0db81f5946a3e19c5f0442c8"},
        // size + the whole file, no tail when the sample equals the size
        {"digits", 10, "c7d01a8b8038ab4b29bd6078e72a0ad3b427445336f5deea1563bfda52e167b3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvChecksum::partialFingerprint(folder / c.name, c.sample), c.digest) << c.name << " " << c.sample;
    }
}

TEST(ZorvChecksum, FileErrorsAreThrownWithTheSystemErrorNumber) {
    TemporaryFolder folder;
    const auto missing = folder / "missing";
    for (auto hash : {+[](const std::filesystem::path& p) { return ZorvChecksum::sha256(p, 64); },
                      +[](const std::filesystem::path& p) { return ZorvChecksum::partialFingerprint(p, 64); }}) {
        try {
            hash(missing);
            ADD_FAILURE() << "a missing file gave a digest";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
        // A folder opens but cannot be read.
        try {
            hash(folder.path());
            ADD_FAILURE() << "a folder gave a digest";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::is_a_directory);
        }
    }
}

TEST(ZorvChecksum, RejectsSizesBelowOneByte) {
    TemporaryFolder folder;
    writeFile(folder / "file", "x");
    EXPECT_THROW(ZorvChecksum::sha256(folder / "file", 0), std::invalid_argument);
    EXPECT_THROW(ZorvChecksum::partialFingerprint(folder / "file", -1), std::invalid_argument);
}
