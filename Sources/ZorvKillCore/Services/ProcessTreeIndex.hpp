#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zorv {

// A process list's entries by id and children by parent, built once so that acting on many processes
// of one list does not walk the whole list for each. It points into the list it was built from, which
// must outlive it unchanged.
class ProcessTreeIndex {
public:
    explicit ProcessTreeIndex(const std::vector<ProcessEntry>& processes);

    // Whether this index was built from that very list.
    bool isFor(const std::vector<ProcessEntry>& processes) const {
        return &processes == source_ && processes.data() == data_ && processes.size() == size_;
    }

    // The first entry with this id; none when the list has none.
    const ProcessEntry* entry(std::int32_t pid) const;

    // All descendants of `pid`, each after its own descendants and siblings in list order, `pid`
    // itself excluded: the order `ProcessSnapshotService::descendantPIDsLeafFirst` gives.
    std::vector<std::int32_t> descendantsLeafFirst(std::int32_t pid) const;

private:
    const std::vector<ProcessEntry>* source_;
    const ProcessEntry* data_;
    std::size_t size_;
    std::unordered_map<std::int32_t, const ProcessEntry*> entries_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> children_;
};

} // namespace zorv
