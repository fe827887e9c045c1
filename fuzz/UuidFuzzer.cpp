// The identifier reader: what reads writes back as the same text in upper case.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    auto id = zorv::ZorvUUID::parse(input);
    if (!id) {
        return 0;
    }
    std::string upper(input);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    zorv::fuzz::require(id->string() == upper, "an identifier writes back as read, in upper case");
    return 0;
}
