// The tool's stand-ins for libraries it opens on first use, linked here as the tool links them: each
// call must reach the real library and give its answers.

#include "ZorvPlatform/linux/lazy/LazyLibrary.hpp"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <plist/plist.h>
#include <string>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each byte gives two digits, high half first, so 0xba becomes "ba"; a length of 0 gives an empty
// text.
std::string hex(const unsigned char* bytes, unsigned int length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 0x0F];
    }
    return text;
}

// A temporary directory that lasts as long as the object. When it cannot be made, the path stays
// empty, so a test checks that before writing below it.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zorv-lazy-XXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself, so it needs a writable string, and the
        // pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~Folder() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from a destructor.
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
    EXPECT_EQ(missing.resolve(self, "zorv_missing_call"), nullptr);
    // It is opened once: a second call answers the same without trying again.
    EXPECT_EQ(missing.resolve(self, "zorv_missing_call"), nullptr);
}

TEST(LazyLibraryTests, Sha256AndRandomBytesComeFromLibcrypto) {
    // Room for the longest digest libcrypto makes; SHA-256 fills 32 bytes, which hex turns into 64
    // digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest("abc", 3, digest, &length, EVP_sha256(), nullptr), 1);
    EXPECT_EQ(hex(digest, length), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The same message in two pieces, "a" and "bc", must give the one-shot digest, which takes the
    // calls that carry a context between them through the library.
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

    // Both buffers start as zeros, so calls that report success without writing anything would
    // leave them equal and fail the comparison. Two real draws of 32 bytes practically cannot
    // match.
    unsigned char first[32] = {};
    unsigned char second[32] = {};
    ASSERT_EQ(RAND_bytes(first, sizeof first), 1);
    ASSERT_EQ(RAND_bytes(second, sizeof second), 1);
    EXPECT_NE(CRYPTO_memcmp(first, second, sizeof first), 0);
    EXPECT_EQ(CRYPTO_memcmp(first, first, sizeof first), 0);
}

TEST(LazyLibraryTests, PropertyListsRoundTripThroughLibplist) {
    // Appending to an array or setting a dictionary item hands the node over to its container, so
    // freeing the root releases the whole tree.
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
    // A binary property list opens with these eight bytes; the buffer is no C string, so the
    // length is given.
    EXPECT_EQ(std::string(binary, 8), "bplist00");
    // The XML and binary forms are buffers of their own and outlive the tree.
    plist_free(root);

    plist_t read = nullptr;
    // The tree is rebuilt from the XML form; of the binary form just the header is checked.
    plist_from_memory(xml, xmlLength, &read);
    plist_to_xml_free(xml);
    plist_to_bin_free(binary);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(plist_get_node_type(read), PLIST_DICT);

    int entries = 0;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(read, &iterator);
    ASSERT_NE(iterator, nullptr);
    // A null item marks the end of the dictionary. Each key is a copy the caller must free, and
    // entries are told apart by name, so their order does not matter.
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
            // The string value is a copy to free, while the node it is read from still belongs to
            // the array.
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
    // The loop checks the values it meets, so a lost entry would pass unnoticed without this
    // count.
    EXPECT_EQ(entries, 3);
    plist_free(read);
}

TEST(LazyLibraryTests, MathCallsComeFromLibm) {
    // Read through volatile, so the compiler cannot work the answers out itself.
    volatile double two = 2.0, ten = 10.0, half = 2.5, e = std::exp(1.0), seven = 7.5;
    volatile float zero = 0.0f;
    EXPECT_DOUBLE_EQ(pow(two, ten), 1024.0);
    EXPECT_NEAR(log(e), 1.0, 1e-12);
    // 7.5 is three times 2 with 1.5 left over.
    EXPECT_DOUBLE_EQ(fmod(seven, two), 1.5);
    double whole = 0;
    EXPECT_DOUBLE_EQ(modf(seven, &whole), 0.5);
    EXPECT_DOUBLE_EQ(whole, 7.0);
    // round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, where rounding halves to
    // even would give 2 and -2.
    EXPECT_DOUBLE_EQ(round(half), 3.0);
    EXPECT_DOUBLE_EQ(round(-half), -3.0);
    EXPECT_FLOAT_EQ(expf(zero), 1.0f);
    EXPECT_FLOAT_EQ(tanhf(zero), 0.0f);
    // The rounding mode belongs to the thread and outlasts the test, so it is put back to nearest
    // before later tests compute with it.
    EXPECT_EQ(fegetround(), FE_TONEAREST);
    ASSERT_EQ(fesetround(FE_UPWARD), 0);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    ASSERT_EQ(fesetround(FE_TONEAREST), 0);
}

TEST(LazyLibraryTests, CollationCaseMappingAndCharactersComeFromIcu) {
    // Without the libraries these calls fail, or answer for ASCII alone: every check needs ICU's answer.
    UErrorCode status = U_ZERO_ERROR;
    // The one status runs through the ICU calls below. Those that take it return at once when it
    // already holds a failure, so an early error would spoil the later answers.
    UCollator* collator = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status)) << status;
    // Secondary strength compares letters and accents but not case, hence "ZEBRA" equals "zebra"
    // while "café" still sorts after "cafe".
    ucol_setStrength(collator, UCOL_SECONDARY);
    const auto order = [&](const std::string& left, const std::string& right) {
        return ucol_strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()), right.data(),
                                static_cast<int32_t>(right.size()), &status);
    };
    // Byte order would say the opposite, as "Z" (0x5A) comes before "a" (0x61).
    EXPECT_EQ(order("alpha", "Zebra"), UCOL_LESS);
    EXPECT_EQ(order("ZEBRA", "zebra"), UCOL_EQUAL);
    EXPECT_EQ(order("café", "cafe"), UCOL_GREATER);
    EXPECT_TRUE(U_SUCCESS(status));
    ucol_close(collator);

    EXPECT_STRNE(uloc_getDefault(), ""); // en_US_POSIX where the environment names no locale
    char variant[16] = "";
    // The length returned leaves out the terminator.
    EXPECT_EQ(uloc_getVariant("en_US_POSIX", variant, sizeof variant, &status), 5);
    EXPECT_STREQ(variant, "POSIX");

    // Full case mapping may lengthen a text; a short buffer asks for the length it needs.
    UChar lowered[16] = {};
    // The dotted capital turns into i and a combining dot above, so 8 units become 9.
    const std::u16string istanbul = u"İSTANBUL";
    EXPECT_EQ(u_strToLower(lowered, 16, istanbul.data(), static_cast<int32_t>(istanbul.size()), "", &status), 9);
    EXPECT_EQ(std::u16string(lowered), u"i\u0307stanbul");
    UChar folded[4] = {};
    const std::u16string street = u"Straße";
    // The ß folds to "ss", so 6 units become 7. The buffer holds 4, and the call still returns 7,
    // together with the overflow error.
    EXPECT_EQ(
        u_strFoldCase(folded, 4, street.data(), static_cast<int32_t>(street.size()), U_FOLD_CASE_DEFAULT, &status), 7);
    EXPECT_EQ(status, U_BUFFER_OVERFLOW_ERROR);
    // An overflow counts as a failure, so the break iterator calls below would do nothing without
    // this reset.
    status = U_ZERO_ERROR;

    EXPECT_TRUE(u_isUWhiteSpace(0x3000)); // ideographic space
    EXPECT_FALSE(u_isalpha(0x2013));      // en dash
    // This maps one character to one, so the dot that the full mapping above keeps as U+0307 is
    // dropped.
    EXPECT_EQ(u_tolower(0x0130), U'i');
    EXPECT_EQ(u_totitle(0x01C6), 0x01C5); // the digraph dž has a title-case form of its own

    // User-perceived characters over UTF-8: e with a combining accent, a thumb with its skin tone, CR LF.
    const std::string text = "e\u0301\U0001F44D\U0001F3FD\r\n";
    // The UText reads the string's own bytes, so the string must stay alive and unchanged until it
    // is closed.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setUText(characters, utext, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << status;
    std::vector<int32_t> boundaries;
    // Iteration begins at 0 and reports the positions after it, as UTF-8 byte offsets: 1 + 2 bytes
    // end at 3, 4 + 4 more at 11, and CR LF at 13.
    for (int32_t position = ubrk_next(characters); position != UBRK_DONE; position = ubrk_next(characters)) {
        boundaries.push_back(position);
    }
    EXPECT_EQ(boundaries, (std::vector<int32_t>{3, 11, 13}));
    // Empty text replaces the UText, so the next step has no boundary left to report.
    ubrk_setText(characters, nullptr, 0, &status);
    EXPECT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(ubrk_next(characters), UBRK_DONE);
    ubrk_close(characters);
    utext_close(utext);
}

TEST(LazyLibraryTests, VariantsWithFormatsAndValuesGoThroughGio) {
    // The values travel as variable arguments and must arrive with the types the format names.
    GVariant* pair = g_variant_new("(su)", "zorv", 42u);
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(g_variant_is_of_type(pair, G_VARIANT_TYPE("(su)")));
    const gchar* text = nullptr;
    guint32 number = 0;
    // The & borrows the string from the variant, so the text is valid until the pair is released.
    g_variant_get(pair, "(&su)", &text, &number);
    EXPECT_STREQ(text, "zorv");
    EXPECT_EQ(number, 42u);
    // A child comes with a reference of its own, released apart from its parent's.
    GVariant* first = g_variant_get_child_value(pair, 0);
    EXPECT_TRUE(g_variant_is_of_type(first, G_VARIANT_TYPE_STRING));
    g_variant_unref(first);
    g_variant_unref(pair);

    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&builder, "s", "one");
    g_variant_builder_add(&builder, "s", "two");
    // Building the tuple uses up the builder, so it needs no clearing afterwards.
    GVariant* wrapped = g_variant_new("(as)", &builder);
    GVariant* list = g_variant_get_child_value(wrapped, 0);
    gsize length = 0;
    // Just the array is the caller's to free; the strings belong to the list, which therefore has
    // to outlast the comparisons.
    const gchar** items = g_variant_get_strv(list, &length);
    ASSERT_EQ(length, 2u);
    EXPECT_STREQ(items[0], "one");
    EXPECT_STREQ(items[1], "two");
    g_free(items);
    g_variant_unref(list);
    g_variant_unref(wrapped);

    // A bus name needs at least two elements parted by dots, and no spaces.
    EXPECT_TRUE(g_dbus_is_name("org.example.Zorv"));
    EXPECT_FALSE(g_dbus_is_name("not a name"));
}

TEST(LazyLibraryTests, KeyFilesTimeoutsAndTheTrashComeFromGio) {
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path entry = folder.path() / "zorv.desktop";
    // The temporary stream closes at the end of the statement, so the entry is on disk before it
    // is loaded.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Zorv\nName[tr]=Zorv TR\nExec=true\n";
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    // Without the translations flag GLib may drop languages other than the current ones, and the
    // Turkish lookup would fall back to "Zorv".
    ASSERT_TRUE(g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, &error));
    gchar* name = g_key_file_get_locale_string(file, "Desktop Entry", "Name", "tr", nullptr);
    EXPECT_STREQ(name, "Zorv TR");
    g_free(name);
    g_key_file_unref(file);
    GKeyFile* missing = g_key_file_new();
    EXPECT_FALSE(g_key_file_load_from_file(missing, (folder.path() / "none").c_str(), G_KEY_FILE_NONE, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->message, nullptr);
    // Clearing frees the error and sets the pointer to null, which the trash call needs, as GLib
    // expects no earlier error there.
    g_clear_error(&error);
    EXPECT_EQ(error, nullptr);
    g_key_file_free(missing);

    // A timeout on the default context, the one the app's loop runs.
    GSource* timeout = g_timeout_source_new(60'000);
    EXPECT_GT(g_source_attach(timeout, g_main_context_default()), 0u);
    g_source_destroy(timeout);
    g_source_unref(timeout);

    // The trash of a home of the test's own.
    const fs::path data = folder.path() / "data";
    // GLib looks up the data folder once and remembers it, so the variable has to be set before
    // the trash is first used.
    ASSERT_EQ(::setenv("XDG_DATA_HOME", data.c_str(), 1), 0);
    const fs::path doomed = folder.path() / "doomed.txt";
    std::ofstream(doomed) << "x";
    GFile* item = g_file_new_for_path(doomed.c_str());
    EXPECT_TRUE(g_file_trash(item, nullptr, &error)) << (error != nullptr ? error->message : "");
    g_clear_error(&error);
    g_object_unref(item);
    // Both checks are needed: the file must be gone from its place and kept in the trash, not
    // deleted.
    EXPECT_FALSE(fs::exists(doomed));
    EXPECT_TRUE(fs::exists(data / "Trash" / "files" / "doomed.txt"));
}

} // namespace
