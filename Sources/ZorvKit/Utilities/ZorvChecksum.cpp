/*
 * Hashes files with OpenSSL, either whole or as a fingerprint of the size plus samples from both
 * ends. Both public methods open the file, feed one hasher block by block and finish with its hex
 * digest. Reading goes through one helper that tells the end of the file from a failure, so a
 * broken read throws and cannot pass for a short file. The file handle and the hashing context are
 * owned by smart pointers, so they are released when an exception leaves a method halfway.
 */
#include "ZorvKit/Utilities/ZorvChecksum.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace zorv {
namespace {

// Error number 0 means success, so an exception carrying it would mislead the caller; EIO stands
// in when the failed call left `errno` unset.
[[noreturn]] void throwFileError(int error, const std::filesystem::path& file, const char* what) {
    throw std::system_error(error != 0 ? error : EIO, std::generic_category(), std::string(what) + " " + file.string());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); } // a failure to close changes nothing read
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const std::filesystem::path& file) {
    // Cleared first so that a number left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    File handle(std::fopen(file.c_str(), "rb"));
    if (!handle) {
        throwFileError(errno, file, "cannot open");
    }
    return handle;
}

// One digest per object: the constructor starts it, `update` may be called repeatedly, and
// `hexDigest` ends it. After that the context is finalized, so neither `update` nor `hexDigest`
// may be called again. How the data is split between updates does not affect the result.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 is not available");
        }
    }

    void update(const void* data, size_t size) {
        if (size > 0 && EVP_DigestUpdate(context_.get(), data, size) != 1) {
            throw std::runtime_error("SHA-256 update failed");
        }
    }

    std::string hexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) {
            throw std::runtime_error("SHA-256 digest failed");
        }
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            // High half first, so the byte 0x3f is written as "3f"; the 32 bytes of SHA-256 give
            // 64 digits.
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 0x0f];
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

// Reads up to `buffer.size()` bytes; fewer only at the end of the file. Throws on a read error.
size_t readSome(std::FILE* handle, std::vector<unsigned char>& buffer, const std::filesystem::path& file) {
    errno = 0;
    size_t count = std::fread(buffer.data(), 1, buffer.size(), handle);
    // `fread` returns a short count both at the end of the file and on an error; only `ferror`
    // tells them apart.
    if (count < buffer.size() && std::ferror(handle)) {
        throwFileError(errno, file, "cannot read");
    }
    return count;
}

// Feeds up to `limit` bytes from the current position, through a buffer of at most one block, so
// a large sample never sits in memory whole.
void hashUpTo(std::FILE* handle, std::int64_t limit, Sha256& hasher, const std::filesystem::path& file) {
    constexpr std::int64_t block = 1 << 20;
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min(limit, block)));
    std::int64_t remaining = limit;
    while (remaining > 0) {
        // Shrinks the last read so that it stops exactly at the limit: 2.5 MiB is read as 1, 1 and
        // 0.5 MiB. The size never exceeds the first one, so the buffer is not reallocated.
        buffer.resize(static_cast<size_t>(std::min(remaining, block)));
        size_t count = readSome(handle, buffer, file);
        hasher.update(buffer.data(), count);
        remaining -= static_cast<std::int64_t>(count);
        if (count < buffer.size()) {
            break; // end of file
        }
    }
}

} // namespace

std::string ZorvChecksum::sha256(const std::filesystem::path& file, std::int64_t chunkSize) {
    if (chunkSize < 1) {
        throw std::invalid_argument("chunk size must be at least 1 byte");
    }
    File handle = openForReading(file);
    Sha256 hasher;
    // The whole chunk is allocated up front, so `chunkSize` sets the memory used as well as the
    // read size, but not the digest.
    std::vector<unsigned char> buffer(static_cast<size_t>(chunkSize));
    while (true) {
        size_t count = readSome(handle.get(), buffer, file);
        // A short last chunk is hashed first, and the next read then returns 0. An empty file ends
        // here at once and gives the digest of no data.
        if (count == 0) {
            break;
        }
        hasher.update(buffer.data(), count);
    }
    return hasher.hexDigest();
}

std::string ZorvChecksum::partialFingerprint(const std::filesystem::path& file, std::int64_t sampleBytes) {
    if (sampleBytes < 1) {
        throw std::invalid_argument("sample size must be at least 1 byte");
    }
    std::error_code error;
    auto status = std::filesystem::status(file, error);
    // `status` can describe a missing file by its type alone, without an error, so that case is
    // turned into one here.
    if (!error && status.type() == std::filesystem::file_type::not_found) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (error) {
        throw std::system_error(error, "cannot read the attributes of " + file.string());
    }
    // Only regular files carry a size; anything else counts as 0 and fails when it is read.
    std::int64_t size = 0;
    if (std::filesystem::is_regular_file(status)) {
        auto bytes = std::filesystem::file_size(file, error);
        if (error) {
            throw std::system_error(error, "cannot read the size of " + file.string());
        }
        size = static_cast<std::int64_t>(bytes);
    }

    File handle = openForReading(file);
    Sha256 hasher;
    unsigned char sizeBytes[8];
    for (int i = 0; i < 8; ++i) {
        // Shifting the bytes out by hand fixes their order whatever the machine's own: a size of
        // 258 gives 2, 1 and six zeros.
        sizeBytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(size) >> (8 * i));
    }
    // With the size hashed first, files that match in their samples but differ in length get
    // different input.
    hasher.update(sizeBytes, sizeof sizeBytes);

    hashUpTo(handle.get(), sampleBytes, hasher, file);
    // A file no longer than the sample has already been hashed whole, so it gets no tail.
    if (sampleBytes < size) {
        errno = 0;
        // The offset counts from the start, wherever the head sample stopped. With a sample of
        // 65,536 and a size of 100,000 the tail begins at 34,464, so the bytes from there to
        // 65,535 are hashed twice.
        if (std::fseek(handle.get(), static_cast<long>(size - sampleBytes), SEEK_SET) != 0) {
            throwFileError(errno, file, "cannot seek in");
        }
        hashUpTo(handle.get(), sampleBytes, hasher, file);
    }
    return hasher.hexDigest();
}

} // namespace zorv
