// The state file both programs share. What decodes must encode, and read back the same.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Store = zorv::KillHistoryAndGuardStore;
    auto state = Store::decodeState(zorv::fuzz::text(data, size));
    if (!state) {
        return 0;
    }
    auto text = Store::encodeState(*state);
    zorv::fuzz::require(text.has_value(), "a decoded state encodes");
    auto again = Store::decodeState(*text);
    zorv::fuzz::require(again.has_value(), "an encoded state decodes");
    zorv::fuzz::require(*again == *state, "a state reads back as it was written");
    return 0;
}
