// The 24-hour usage-history file. A decoded history that encodes must read back the same.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Store = zorv::ResourceUsageHistoryStore;
    // An hour start of 0 keeps every hour from a day before 1970 on, so old seeds stay useful.
    auto buckets = Store::decodeHistory(zorv::fuzz::text(data, size), 0);
    if (buckets.empty()) {
        return 0;
    }
    auto text = Store::encodeHistory(buckets);
    if (!text) {
        return 0; // refused figures (NaN, infinity) write nothing, which is the rule
    }
    zorv::fuzz::require(Store::decodeHistory(*text, 0) == buckets, "a history reads back as it was written");
    return 0;
}
