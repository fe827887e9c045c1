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

ZORV_LAZY_CALL(libcrypto, int, RAND_bytes, 0, (unsigned char* buffer, int count), (buffer, count))
ZORV_LAZY_CALL(libcrypto, const EVP_MD*, EVP_sha256, nullptr, (void), ())
ZORV_LAZY_CALL(libcrypto, EVP_MD_CTX*, EVP_MD_CTX_new, nullptr, (void), ())
ZORV_LAZY_CALL(libcrypto, void, EVP_MD_CTX_free, void(), (EVP_MD_CTX * context), (context))
ZORV_LAZY_CALL(libcrypto, int, EVP_DigestInit_ex, 0, (EVP_MD_CTX * context, const EVP_MD* type, ENGINE* engine),
               (context, type, engine))
ZORV_LAZY_CALL(libcrypto, int, EVP_DigestUpdate, 0, (EVP_MD_CTX * context, const void* data, size_t count),
               (context, data, count))
ZORV_LAZY_CALL(libcrypto, int, EVP_DigestFinal_ex, 0, (EVP_MD_CTX * context, unsigned char* digest, unsigned int* size),
               (context, digest, size))
ZORV_LAZY_CALL(libcrypto, int, EVP_Digest, 0,
               (const void* data, size_t count, unsigned char* digest, unsigned int* size, const EVP_MD* type,
                ENGINE* engine),
               (data, count, digest, size, type, engine))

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
