#pragma once

#include <cstdint>
#include <optional>

// Where a process stands among the others: the process that started it, its process group and its
// session. What a caller needs to tell its own shell, pipeline and helpers from everything else.
namespace zorv::platform::process {

struct Lineage {
    std::int32_t parentID = 0;     // 0 when the parent lies outside this program's view of the processes
    std::int32_t processGroup = 0; // 0 likewise
    std::int32_t session = 0;      // 0 likewise

    bool operator==(const Lineage&) const = default;
};

// None when the process is gone or closed to us.
std::optional<Lineage> lineageOf(std::int32_t pid);

} // namespace zorv::platform::process
