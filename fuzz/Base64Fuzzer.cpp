// Strict base64: what decodes encodes to text that decodes to the same bytes.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvBase64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    if (auto bytes = zorv::base64::decode(input)) {
        auto again = zorv::base64::decode(zorv::base64::encode(*bytes));
        zorv::fuzz::require(again && *again == *bytes, "encoded bytes decode back");
    }
    auto again = zorv::base64::decode(zorv::base64::encode(input));
    zorv::fuzz::require(again && *again == input, "any bytes survive encoding");
    return 0;
}
