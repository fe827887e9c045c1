#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zorv {

// SHA-256 of files, as 64 lower-case hexadecimal digits. File errors (missing file, no permission,
// read or seek failure) are thrown as `std::system_error` carrying the system's error number; no
// partial result is ever returned. A chunk or sample size below 1 throws `std::invalid_argument`.
class ZorvChecksum {
public:
    ZorvChecksum() = delete;

    static constexpr std::int64_t defaultChunkSize = 1 << 20;
    static constexpr std::int64_t defaultSampleBytes = 64 << 10;

    // The digest of the whole file, streamed in chunks of at most `chunkSize` bytes.
    static std::string sha256(const std::filesystem::path& file, std::int64_t chunkSize = defaultChunkSize);

    // A quick fingerprint: the digest of the file size (8 bytes, least significant first), the first
    // `sampleBytes` bytes and, when the file is longer than the sample, its last `sampleBytes` bytes.
    // Head and tail overlap, and are both hashed, when the file is shorter than two samples.
    static std::string partialFingerprint(const std::filesystem::path& file,
                                          std::int64_t sampleBytes = defaultSampleBytes);
};

} // namespace zorv
