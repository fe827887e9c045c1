// A command envelope from another suite app: what decodes must encode and read back the same.
#include "FuzzInput.hpp"
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto envelope = zorv::ZorvSuiteCommandEnvelope::decode(zorv::fuzz::text(data, size));
    if (!envelope) {
        return 0;
    }
    auto text = envelope->encoded();
    zorv::fuzz::require(text.has_value(), "a decoded envelope encodes");
    auto again = zorv::ZorvSuiteCommandEnvelope::decode(*text);
    zorv::fuzz::require(again && *again == *envelope, "an envelope reads back as written");
    return 0;
}
