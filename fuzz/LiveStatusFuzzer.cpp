// The live-status files and tiles of the suite's apps: what decodes must encode and read back the
// same.
#include "FuzzInput.hpp"
#include "ZorvKit/System/ZorvFocusLiveStatus.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvLiveActivityTile.hpp"
#include "ZorvKit/System/ZorvMixerLiveStatus.hpp"
#include "ZorvKit/System/ZorvMusicLiveStatus.hpp"
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/System/ZorvTaskLiveStatus.hpp"

namespace {

// Tries one input as eight status types in turn, each through this template: decode, encode,
// decode again, compare. A type that refuses the input is skipped and the others still run. The
// decoded status is handed back so that the mixer, RAM and pulse branches can call its derived
// figures without decoding again.
template <class Status> std::optional<Status> readsBackWhatItWrites(std::string_view input) {
    auto status = Status::decode(input);
    if (!status) {
        return status;
    }
    auto text = status->encoded();
    if (!text) {
        return status; // a figure JSON cannot hold writes nothing
    }
    auto again = Status::decode(*text);
    // The test of again comes first, since an empty optional must not be dereferenced.
    zorv::fuzz::require(again && *again == *status, "a live status reads back as written");
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    readsBackWhatItWrites<zorv::ZorvKillLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvFocusLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvMusicLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvTaskLiveStatus>(input);
    readsBackWhatItWrites<zorv::ZorvLiveActivityTile>(input);
    // A status that decoded but would not encode is returned too, so these counts also run on
    // statuses that skipped the comparison.
    if (auto mixer = readsBackWhatItWrites<zorv::ZorvMixerLiveStatus>(input)) {
        (void)mixer->activePlayingCount();
        (void)mixer->mutedCount();
    }
    if (auto ram = readsBackWhatItWrites<zorv::ZorvRAMLiveStatus>(input)) {
        (void)ram->totalVirtualPoolCapacityBytes();
        (void)ram->totalVirtualDiskActualBytes();
    }
    if (auto pulse = readsBackWhatItWrites<zorv::ZorvPulseLiveStatus>(input)) {
        (void)pulse->headlineTempCelsius();
    }
    return 0;
}
