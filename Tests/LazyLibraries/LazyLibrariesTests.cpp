// The tool's stand-ins for libraries it opens on first use, linked here as the tool links them: each
// call must reach the real library and give its answers.

#include "ZorvPlatform/linux/lazy/LazyLibrary.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libmount/libmount.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <plist/plist.h>
#include <selinux/selinux.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string hex(const unsigned char* bytes, unsigned int length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 0x0F];
    }
    return text;
}

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zorv-lazy-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(LazyLibraryTests, ALibraryThatCannotBeOpenedResolvesNothing) {
    zorv::platform::lazy::LazyLibrary missing{"libzorv-no-such-library.so.0"};
    int (*self)(void) = nullptr;
    EXPECT_EQ(missing.resolve(self, "is_selinux_enabled"), nullptr);
    // It is opened once: a second call answers the same without trying again.
    EXPECT_EQ(missing.resolve(self, "is_selinux_enabled"), nullptr);
}

TEST(LazyLibraryTests, Sha256AndRandomBytesComeFromLibcrypto) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest("abc", 3, digest, &length, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(hex(digest, length), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(EVP_DigestInit_ex(context, EVP_sha256(), nullptr), 1);
    ASSERT_EQ(EVP_DigestUpdate(context, "a", 1), 1);
    ASSERT_EQ(EVP_DigestUpdate(context, "bc", 2), 1);
    unsigned char pieces[EVP_MAX_MD_SIZE];
    unsigned int piecesLength = 0;
    ASSERT_EQ(EVP_DigestFinal_ex(context, pieces, &piecesLength), 1);
    EVP_MD_CTX_free(context);
    EXPECT_EQ(hex(pieces, piecesLength), hex(digest, length));

    unsigned char first[32] = {};
    unsigned char second[32] = {};
    ASSERT_EQ(RAND_bytes(first, sizeof first), 1);
    ASSERT_EQ(RAND_bytes(second, sizeof second), 1);
    EXPECT_NE(CRYPTO_memcmp(first, second, sizeof first), 0);
    EXPECT_EQ(CRYPTO_memcmp(first, first, sizeof first), 0);
}

TEST(LazyLibraryTests, PropertyListsRoundTripThroughLibplist) {
    plist_t root = plist_new_dict();
    ASSERT_NE(root, nullptr);
    plist_t items = plist_new_array();
    plist_array_append_item(items, plist_new_string("zorv"));
    plist_array_append_item(items, plist_new_uint(42));
    plist_dict_set_item(root, "Items", items);
    plist_dict_set_item(root, "Flag", plist_new_bool(1));
    plist_dict_set_item(root, "Ratio", plist_new_real(0.5));

    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(root, &xml, &xmlLength);
    ASSERT_NE(xml, nullptr);
    char* binary = nullptr;
    uint32_t binaryLength = 0;
    plist_to_bin(root, &binary, &binaryLength);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(std::string(binary, 8), "bplist00");
    plist_free(root);

    plist_t read = nullptr;
    plist_from_memory(xml, xmlLength, &read);
    plist_to_xml_free(xml);
    plist_to_bin_free(binary);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(plist_get_node_type(read), PLIST_DICT);

    int entries = 0;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(read, &iterator);
    ASSERT_NE(iterator, nullptr);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(read, iterator, &key, &item);
        if (item == nullptr) {
            std::free(key);
            break;
        }
        ++entries;
        const std::string name = key;
        std::free(key);
        if (name == "Items") {
            ASSERT_EQ(plist_array_get_size(item), 2u);
            char* text = nullptr;
            plist_get_string_val(plist_array_get_item(item, 0), &text);
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, "zorv");
            std::free(text);
            uint64_t number = 0;
            plist_get_uint_val(plist_array_get_item(item, 1), &number);
            EXPECT_EQ(number, 42u);
        } else if (name == "Flag") {
            uint8_t flag = 0;
            plist_get_bool_val(item, &flag);
            EXPECT_EQ(flag, 1);
        } else if (name == "Ratio") {
            double ratio = 0;
            plist_get_real_val(item, &ratio);
            EXPECT_DOUBLE_EQ(ratio, 0.5);
        }
    }
    std::free(iterator);
    EXPECT_EQ(entries, 3);
    plist_free(read);
}

TEST(LazyLibraryTests, MountTablesAreReadByLibmount) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path fstab = folder.path() / "fstab";
    std::ofstream(fstab) << "# comment\n/dev/sda1 / ext4 ro,nosuid 0 1\ntmpfs /tmp tmpfs defaults 0 0\n";

    libmnt_table* table = mnt_new_table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(mnt_table_parse_fstab(table, fstab.c_str()), 0);
    libmnt_iter* iterator = mnt_new_iter(MNT_ITER_FORWARD);
    ASSERT_NE(iterator, nullptr);
    std::string seen;
    libmnt_fs* entry = nullptr;
    while (mnt_table_next_fs(table, iterator, &entry) == 0) {
        seen += std::string(mnt_fs_get_source(entry)) + " " + mnt_fs_get_target(entry) + " " +
                mnt_fs_get_fstype(entry) + " " + mnt_fs_get_options(entry) + "\n";
        char* options = mnt_fs_strdup_options(entry);
        ASSERT_NE(options, nullptr);
        EXPECT_STREQ(options, mnt_fs_get_options(entry));
        std::free(options);
    }
    mnt_free_iter(iterator);
    mnt_free_table(table);
    EXPECT_EQ(seen, "/dev/sda1 / ext4 ro,nosuid\ntmpfs /tmp tmpfs defaults\n");

    unsigned long flags = 0;
    ASSERT_EQ(mnt_optstr_get_flags("ro,nosuid", &flags, mnt_get_builtin_optmap(MNT_LINUX_MAP)), 0);
    EXPECT_EQ(flags, static_cast<unsigned long>(MS_RDONLY | MS_NOSUID));
    ASSERT_NE(mnt_get_fstab_path(), nullptr);
}

TEST(LazyLibraryTests, SecurityContextsComeFromLibselinux) {
    Folder folder;
    const fs::path file = folder.path() / "file";
    std::ofstream(file) << "x";
    char* context = nullptr;
    const int status = getfilecon_raw(file.c_str(), &context);
    const int error = errno;
    if (is_selinux_enabled() == 1) {
        ASSERT_GT(status, 0);
        ASSERT_NE(context, nullptr);
        freecon(context);
    } else {
        // Without SELinux the kernel has no context to give, and libselinux says so.
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP) << std::strerror(error);
    }
}

} // namespace
