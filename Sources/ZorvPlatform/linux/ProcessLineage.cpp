/*
 * Finds the parent, process group and session of a process by parsing its /proc stat record.
 */
#include "ZorvPlatform/ProcessLineage.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <string>

namespace zorv::platform::process {

std::optional<Lineage> lineageOf(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto text = files::read("/proc/" + std::to_string(pid) + "/stat");
    if (!text) {
        return std::nullopt;
    }
    const auto stat = procfs::parseStat(*text);
    // A record that parses but carries another pid counts as no answer.
    if (!stat || stat->pid != pid) {
        return std::nullopt;
    }
    return Lineage{stat->ppid, stat->pgrp, stat->session};
}

} // namespace zorv::platform::process
