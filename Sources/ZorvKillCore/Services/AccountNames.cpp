/*
 * Answers user ids with account names from a table whose entries expire, asking the lookup
 * function when an entry is absent or too old.
 */
#include "ZorvKillCore/Services/AccountNames.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Host.hpp"

namespace zorv {

AccountNames::AccountNames()
    : AccountNames(&platform::host::accountName, [] { return std::chrono::steady_clock::now(); }) {}

AccountNames::AccountNames(Lookup lookup, Clock now, std::chrono::steady_clock::duration lifetime)
    : lookup_(std::move(lookup)), now_(std::move(now)), lifetime_(lifetime) {}

std::string AccountNames::nameOf(std::uint32_t uid) {
    const auto now = now_();
    // Held during the lookup too, so callers asking for the same new id cause one lookup, while a
    // slow one makes the others wait.
    std::lock_guard guard(lock_);
    if (auto found = known_.find(uid); found != known_.end() && now - found->second.lookedUpAt < lifetime_) {
        return found->second.name;
    }
    std::string name;
    if (auto looked = lookup_(uid); looked && !looked->empty()) {
        name = text::repairUtf8(*looked);
    } else {
        // The substitute is stored like a real name, so a failed lookup is not repeated until the
        // lifetime has passed.
        name = uid == 0 ? "root" : "uid:" + std::to_string(uid);
    }
    // Ids no process has shown for a lifetime go, so the table holds the accounts that run something.
    std::erase_if(known_, [&](const auto& item) { return now - item.second.lookedUpAt >= lifetime_; });
    known_.insert_or_assign(uid, Known{name, now});
    return name;
}

} // namespace zorv
