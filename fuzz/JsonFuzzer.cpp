// Our JSON reading and writing: what parses and encodes must parse back equal, and the strict typed
// readers refuse what does not fit without throwing anything but their own error.
#include "FuzzInput.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvLogEntry.hpp"
#include "ZorvKit/Utilities/ZorvSemVer.hpp"

namespace {

// Parses one input as JSON and, if that works, sends the value down two paths: encoding and
// parsing again in both styles, then typed decoding. Two record types must also survive being
// written and decoded a second time. The list and member reads have their results dropped, so they
// only have to return.
template <class T> void readsBackWhatItWrites(const zorv::json::Json& value) {
    auto record = zorv::json::decode<T>(value);
    if (!record) {
        return;
    }
    zorv::json::Json written = *record;
    // The first record is compared with the second, not with the input value, so input that
    // differs from what the record writes is no failure in itself.
    auto again = zorv::json::decode<T>(written);
    zorv::fuzz::require(again && *again == *record, "a record reads back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace json = zorv::json;
    auto value = json::parse(zorv::fuzz::text(data, size));
    if (!value) {
        return 0;
    }
    for (auto style : {json::JsonStyle::compact, json::JsonStyle::pretty}) {
        // A style that yields no text is passed over, so the equality check covers only values
        // that encode.
        if (auto text = json::encode(*value, style)) {
            auto again = json::parse(*text);
            zorv::fuzz::require(again && *again == *value, "encoded JSON parses back equal");
        }
    }

    readsBackWhatItWrites<zorv::ZorvLogEntry>(*value);
    readsBackWhatItWrites<zorv::ZorvSemVer>(*value);
    (void)zorv::ZorvLanguage::decodeStored(*value);
    (void)json::decode<std::vector<std::int32_t>>(*value);
    (void)json::decode<std::vector<std::uint8_t>>(*value);
    (void)json::decode<std::vector<std::uint64_t>>(*value);
    (void)json::decode<std::vector<std::int64_t>>(*value);
    (void)json::decode<std::vector<zorv::Date>>(*value);
    (void)json::decode<std::vector<zorv::ZorvUUID>>(*value);
    (void)json::decode<std::vector<bool>>(*value);
    if (value->is_object()) {
        for (const auto& [key, member] : value->items()) {
            (void)json::decode<double>(member);
            (void)json::decode<std::string>(member);
            // A JsonReadError counts as a normal refusal and the loop moves on to the next member;
            // an exception of an unrelated type leaves the function.
            try {
                (void)json::valueOr<std::int16_t>(*value, key, 0);
            } catch (const json::JsonReadError&) {
            }
        }
    }
    return 0;
}
