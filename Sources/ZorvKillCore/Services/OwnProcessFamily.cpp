/*
 * Places other processes relative to this one by following parent ids through the lineage lookup
 * it was given. family() collects the chain above this process on first use, and isAncestor and
 * reasonToSpare compare against that stored result. isSelfOrDescendant walks the other way, up
 * from the process asked about, and needs only this process's id. Copies share one family through
 * a shared pointer, and call_once makes threads that ask together wait for a single read.
 */
#include "ZorvKillCore/Services/OwnProcessFamily.hpp"

#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <utility>
#include <vector>

namespace zorv {
namespace {

// Deeper than any real chain of parents; ends the walk should a lookup ever go round in a circle.
constexpr int deepestLineage = 4096;

} // namespace

std::string rawValue(SparedHolderReason reason) {
    switch (reason) {
    case SparedHolderReason::ancestor:
        return "ancestor";
    case SparedHolderReason::processGroup:
        return "processGroup";
    case SparedHolderReason::session:
        return "session";
    case SparedHolderReason::unknownLineage:
        return "unknownLineage";
    }
    return "unknownLineage";
}

std::optional<SparedHolderReason> sparedHolderReasonFromRawValue(const std::string& raw) {
    // Comparing with rawValue keeps both directions on the same spellings; a new reason must be
    // added to this list as well, or its text reads back as none.
    for (auto reason : {SparedHolderReason::ancestor, SparedHolderReason::processGroup, SparedHolderReason::session,
                        SparedHolderReason::unknownLineage}) {
        if (rawValue(reason) == raw) {
            return reason;
        }
    }
    return std::nullopt;
}

OwnProcessFamily OwnProcessFamily::current(Reach reach) {
    return OwnProcessFamily(platform::host::ownProcessID(), platform::process::lineageOf, reach,
                            [](std::int32_t pid) { return platform::processStartTime(pid); });
}

OwnProcessFamily::OwnProcessFamily(std::int32_t pid, LineageLookup lineage, Reach reach, StartTimeLookup startTime)
    : pid_(pid), lineage_(std::move(lineage)), reach_(reach), startTime_(std::move(startTime)) {}

const OwnProcessFamily::Family& OwnProcessFamily::family() const {
    std::call_once(family_->read, [this] {
        Family& family = family_->family;
        // With no lineage of its own the family stays empty, and reasonToSpare then answers
        // unknownLineage for every process.
        family.own = pid_ > 0 ? lineage_(pid_) : std::nullopt;
        if (!family.own) {
            return;
        }
        // A group or session that reads 0 lies outside the process namespace and is no number to compare.
        const auto addGroup = [&family](std::int32_t pid, const platform::process::Lineage& lineage) {
            if (lineage.processGroup != 0) {
                family.groups.insert(lineage.processGroup);
            } else {
                family.outsideGroups.insert(pid);
            }
        };
        addGroup(pid_, *family.own);
        bool sessionOutside = family.own->session == 0;
        if (sessionOutside) {
            family.outsideSession.insert(pid_);
        }
        std::int32_t parent = family.own->parentID;
        // The parent is inserted before it is looked up, so one whose lineage cannot be read still
        // counts as an ancestor; an id already in the set ends the walk.
        for (int step = 0; step < deepestLineage && parent > 0 && family.ancestors.insert(parent).second; ++step) {
            const auto above = lineage_(parent);
            if (startTime_) {
                // An ancestor without a readable start time gets no entry, and isAncestor then
                // goes by its id alone.
                if (const auto started = startTime_(parent)) {
                    family.ancestorStarts.emplace(parent, *started);
                }
            }
            if (above) {
                addGroup(parent, *above);
            }
            // Once false this stays false, so the set holds an unbroken run upwards from this
            // process. With sessions 0, 0, 7, 0 going up, only the first two are in it.
            sessionOutside = sessionOutside && above && above->session == 0;
            if (sessionOutside) {
                family.outsideSession.insert(parent);
            }
            parent = above ? above->parentID : 0;
        }
    });
    return family_->family;
}

// Expects the caller to have seen that the field of pid reads 0. If 90 has parent 80, whose parent
// 70 is in line, the answer is true while 80 and 70 both read 0; should 80 read 12, the walk stops
// there with false.
bool OwnProcessFamily::inheritedFrom(std::int32_t pid, platform::process::Lineage theirs,
                                     std::int32_t platform::process::Lineage::*field,
                                     const std::set<std::int32_t>& line) const {
    for (int step = 0; step < deepestLineage; ++step) {
        if (line.contains(pid)) {
            return true;
        }
        pid = theirs.parentID;
        const auto above = pid > 0 ? lineage_(pid) : std::nullopt;
        if (!above || (*above).*field != 0) {
            return false;
        }
        theirs = *above;
    }
    return false;
}

bool OwnProcessFamily::isSelfOrDescendant(std::int32_t pid,
                                          const std::unordered_map<std::int32_t, std::int32_t>& listedParents,
                                          std::unordered_map<std::int32_t, bool>* answered) const {
    if (pid_ <= 0) {
        return false;
    }
    std::vector<std::int32_t> walked;
    bool found = false;
    std::int32_t current = pid;
    for (int step = 0; step < deepestLineage && current > 0; ++step) {
        // Tested before the stored answers, so this process's own id is recognised without being
        // stored.
        if (current == pid_) {
            found = true;
            break;
        }
        if (answered != nullptr) {
            if (auto known = answered->find(current); known != answered->end()) {
                found = known->second;
                break;
            }
        }
        walked.push_back(current);
        // A listed parent wins over the system's, which keeps the chain intact for processes that
        // have ended since the listing.
        if (auto listed = listedParents.find(current); listed != listedParents.end()) {
            current = listed->second;
        } else if (auto lineage = lineage_(current)) {
            current = lineage->parentID;
        } else {
            break; // gone, and no listing said where it came from
        }
    }
    if (answered != nullptr) {
        // All ids walked lead to the same end and share its answer: with this process 50 and the
        // chain 72, 61, 50, both 72 and 61 are stored as true.
        for (auto step : walked) {
            answered->emplace(step, found);
        }
    }
    return found;
}

bool OwnProcessFamily::isAncestor(std::int32_t pid, std::uint64_t startTime) const {
    const Family& own = family();
    if (!own.ancestors.contains(pid)) {
        return false;
    }
    const auto started = own.ancestorStarts.find(pid);
    // Without a start time on either side the id decides alone; otherwise the two must be equal,
    // so a later process that reuses an ancestor's id is not taken for it.
    return startTime == 0 || started == own.ancestorStarts.end() || started->second == startTime;
}

std::optional<SparedHolderReason> OwnProcessFamily::reasonToSpare(std::int32_t pid) const {
    const Family& own = family();
    if (!own.own) {
        return SparedHolderReason::unknownLineage;
    }
    // Comes before the lookup of pid, so an ancestor is spared under either reach even when its
    // lineage cannot be read.
    if (own.ancestors.contains(pid)) {
        return SparedHolderReason::ancestor;
    }
    if (reach_ == Reach::ancestors) {
        return std::nullopt;
    }
    const auto theirs = lineage_(pid);
    if (!theirs) {
        return SparedHolderReason::unknownLineage;
    }
    using platform::process::Lineage;
    // Groups are compared with those of the ancestors too, whereas the session below is compared
    // only with this process's own.
    const bool sharesGroup = theirs->processGroup != 0
                                 ? own.groups.contains(theirs->processGroup)
                                 : inheritedFrom(pid, *theirs, &Lineage::processGroup, own.outsideGroups);
    if (sharesGroup) {
        return SparedHolderReason::processGroup;
    }
    const bool sharesSession = theirs->session != 0
                                   ? theirs->session == own.own->session
                                   : inheritedFrom(pid, *theirs, &Lineage::session, own.outsideSession);
    if (sharesSession) {
        return SparedHolderReason::session;
    }
    return std::nullopt;
}

} // namespace zorv
