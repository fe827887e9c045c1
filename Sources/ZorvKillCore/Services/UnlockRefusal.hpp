#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <optional>
#include <string>
#include <system_error>

namespace zorv {

// Why an unlock looked for no holder of its path: the path leads to no item (`unresolved`, as the
// kernel said why) or to one whose holders are never ended all at once (`sharedItem`). The tool and
// the app each frame the reason in a sentence of their own.
struct UnlockRefusal {
    std::error_code unresolved;
    std::optional<platform::host::SharedItem> sharedItem;

    // The reason as a clause ("a part of the path is not a folder", "it is a device, …").
    std::string reason(ZorvLanguage language) const;
    bool operator==(const UnlockRefusal&) const = default;
};

// Why a path leads to no item (see `platform::files::whyUnresolved`), as a clause.
std::string unresolvedPathReason(std::error_code why, ZorvLanguage language);

// Why the holders of an item of `kind` are not ended all at once, as a clause ("it is a device, …").
std::string sharedItemReason(platform::host::SharedItem kind, ZorvLanguage language);

} // namespace zorv
