// The libcrypto calls of the kit (SHA-256 and random bytes), through libcrypto.so.3 opened at the
// first of them. Linked into the image, libcrypto's provider tables were relocated at every start
// (a third of a megabyte written before `main`) although only the commands that hash or log an
// action with a new identifier use it.

#include "LazyLibrary.hpp"

#include <cstddef>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
zorv::platform::lazy::LazyLibrary libcrypto{"libcrypto.so.3"};
} // namespace

extern "C" {

int RAND_bytes(unsigned char* buffer, int count) {
    static const auto real = libcrypto.resolve(&RAND_bytes, "RAND_bytes");
    return real != nullptr ? real(buffer, count) : 0;
}

const EVP_MD* EVP_sha256(void) {
    static const auto real = libcrypto.resolve(&EVP_sha256, "EVP_sha256");
    return real != nullptr ? real() : nullptr;
}

EVP_MD_CTX* EVP_MD_CTX_new(void) {
    static const auto real = libcrypto.resolve(&EVP_MD_CTX_new, "EVP_MD_CTX_new");
    return real != nullptr ? real() : nullptr;
}

void EVP_MD_CTX_free(EVP_MD_CTX* context) {
    static const auto real = libcrypto.resolve(&EVP_MD_CTX_free, "EVP_MD_CTX_free");
    if (real != nullptr) {
        real(context);
    }
}

int EVP_DigestInit_ex(EVP_MD_CTX* context, const EVP_MD* type, ENGINE* engine) {
    static const auto real = libcrypto.resolve(&EVP_DigestInit_ex, "EVP_DigestInit_ex");
    return real != nullptr ? real(context, type, engine) : 0;
}

int EVP_DigestUpdate(EVP_MD_CTX* context, const void* data, size_t count) {
    static const auto real = libcrypto.resolve(&EVP_DigestUpdate, "EVP_DigestUpdate");
    return real != nullptr ? real(context, data, count) : 0;
}

int EVP_DigestFinal_ex(EVP_MD_CTX* context, unsigned char* digest, unsigned int* size) {
    static const auto real = libcrypto.resolve(&EVP_DigestFinal_ex, "EVP_DigestFinal_ex");
    return real != nullptr ? real(context, digest, size) : 0;
}

int EVP_Digest(const void* data, size_t count, unsigned char* digest, unsigned int* size, const EVP_MD* type,
               ENGINE* engine) {
    static const auto real = libcrypto.resolve(&EVP_Digest, "EVP_Digest");
    return real != nullptr ? real(data, count, digest, size, type, engine) : 0;
}

// The comparison still answers without the library, in the same constant time.
int CRYPTO_memcmp(const void* left, const void* right, size_t length) {
    static const auto real = libcrypto.resolve(&CRYPTO_memcmp, "CRYPTO_memcmp");
    if (real != nullptr) {
        return real(left, right, length);
    }
    const auto* a = static_cast<const volatile unsigned char*>(left);
    const auto* b = static_cast<const volatile unsigned char*>(right);
    unsigned char difference = 0;
    for (size_t index = 0; index < length; ++index) {
        difference |= a[index] ^ b[index];
    }
    return difference;
}

} // extern "C"
