#pragma once

#include "ZorvKillCore/Services/OwnProcessFamily.hpp"

#include <cstdint>
#include <map>

namespace zorv::testing {

// A process table of lineages only: a process is where the table says it stands, and a process the
// table lacks is gone.
struct FakeLineage {
    std::map<std::int32_t, platform::process::Lineage> table;

    OwnProcessFamily::LineageLookup lookup() const {
        return [table = table](std::int32_t pid) -> std::optional<platform::process::Lineage> {
            auto found = table.find(pid);
            if (found == table.end()) {
                return std::nullopt;
            }
            return found->second;
        };
    }

    OwnProcessFamily familyOf(std::int32_t pid) const { return OwnProcessFamily(pid, lookup()); }
};

} // namespace zorv::testing
