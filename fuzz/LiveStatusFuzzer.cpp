// The live-status files of the suite's apps: what decodes must encode and read back the same.
#include "FuzzInput.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"

namespace {

template <class Status> void readsBackWhatItWrites(std::string_view input) {
    auto status = Status::decode(input);
    if (!status) {
        return;
    }
    auto text = status->encoded();
    if (!text) {
        return; // a figure JSON cannot hold writes nothing
    }
    auto again = Status::decode(*text);
    zorv::fuzz::require(again && *again == *status, "a live status reads back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    readsBackWhatItWrites<zorv::ZorvKillLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvPulseLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvRAMLiveStatus>(input);
    if (auto ram = zorv::ZorvRAMLiveStatus::decode(input)) {
        (void)ram->totalVirtualPoolCapacityBytes();
        (void)ram->totalVirtualDiskActualBytes();
    }
    if (auto pulse = zorv::ZorvPulseLiveStatus::decode(input)) {
        (void)pulse->headlineTempCelsius();
    }
    return 0;
}
