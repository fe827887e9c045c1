#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKillCore/Services/TreeKillRun.hpp"
#include "ZorvKillCore/Services/TreeSparing.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zorv {

// One change of the CPU priority of a process tree, as it goes. The tree the caller saw takes the value
// first; then the children each of its processes has now are read, and those the caller did not see take
// it too, down the tree: a process started before its parent took the value keeps the old one, while one
// started after inherits the new. Last, where a process id was given out since the act began
// (`ProcessControl::lastIssuedProcessID`, read before anything else), what started below the tree since
// takes the value, and what started below one of the target's ancestors in the target's process group
// (where a process of the tree goes once its parent has ended) and lacks the value is named: it may be
// the tree's. Processes below the target that `TreeSparing` spares keep their priority, with everything
// below them. Not for sharing between threads.
class TreePriorityRun {
public:
    struct Tally {
        std::vector<std::int32_t> changed;
        std::vector<std::int32_t> kept; // a throttle leaves a process alone that is already at the value or nicer
        bool permissionDenied = false;
        std::vector<SparedDescendant> spared; // found below the tree as the act went on
        // Started below an ancestor of the target while the act went on, in the target's process group,
        // and left with a priority other than the value: the id and name of each.
        std::vector<std::pair<std::int32_t, std::string>> startedMeanwhile;
        // What appeared below the tree could not all be read (descriptors or memory short, or a tree
        // that kept starting processes round after round): some may have kept their priority.
        bool unchecked = false;
    };

    // `niceValue` is the value to give, within the system's range; a value above 0 is a throttle.
    // `tree` is what the caller saw, with the target in it; `describe` names processes it does not list.
    TreePriorityRun(platform::ProcessControl& control, int niceValue, bool throttle, const ProcessEntry& target,
                    const ProcessTreeIndex& tree, const TreeSparing* sparing, ProcessDescriber describe);

    // Gives `order` (the target first, then what the caller chose of its descendants) the value; with
    // `followTree`, then what the tree has started meanwhile, as the class says.
    Tally run(const std::vector<std::int32_t>& order, bool followTree);

private:
    // Whether the process already has what the act gives.
    bool hasValue(std::int32_t pid) const;
    // Gives the process the value and, when that worked or it had it already, makes it part of the tree.
    void apply(const platform::SeenProcess& process);
    // Reads the children of the tree's processes from the `from`th on, and takes in those not seen yet.
    void followChildren(std::size_t from);
    // Judges processes newly found below the tree and gives those it may reach the value; one that already
    // has it joins the tree without a call (what it starts inherits the value).
    void adopt(const std::vector<platform::SeenProcess>& found);
    // The processes started since `lastBefore`, round after round until a round finds nothing to change.
    void followStarted(std::int64_t lastBefore);
    void adoptStarted(const std::vector<platform::StartedProcess>& started);
    void nameIfPossiblyOurs(const std::vector<platform::StartedProcess>& started, const std::vector<bool>& adopted);

    platform::ProcessControl& control_;
    int value_;
    bool throttle_;
    const ProcessTreeIndex& tree_;
    const TreeSparing* sparing_;
    ProcessDescriber describe_;
    std::int32_t targetPID_;
    std::unordered_map<std::int32_t, std::uint64_t> listedStart_; // what the caller saw, by id
    std::unordered_map<std::int32_t, std::uint64_t> known_;       // every process judged, by id
    std::unordered_set<std::int32_t> members_;                    // ids of the processes of the tree
    std::vector<platform::SeenProcess> reached_;                  // the processes the act gave the value, in that order
    Tally tally_;
};

} // namespace zorv
