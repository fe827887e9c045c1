#pragma once

#include "ZorvPlatform/ProcessLineage.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace zorv {

// Why ending the holders of a file leaves one of them running.
enum class SparedHolderReason {
    ancestor,       // it started this program, directly or further up
    processGroup,   // it shares a process group with this program or one above it (the other side of a pipe)
    session,        // it shares this program's session (the terminal or login it runs in)
    unknownLineage, // where it, or this program, stands could not be read, so it is left alone
};

std::string rawValue(SparedHolderReason reason);
std::optional<SparedHolderReason> sparedHolderReasonFromRawValue(const std::string& raw);

// Where one process (this program, unless a test names another) stands among the others: its
// ancestors, their process groups and its own, and its session. The holder scan leaves the process
// itself and what it started out of every listing, and `unlock` never ends what started it, what
// shares a process group with it or with one of its ancestors (a command run through `sudo` leads a
// group and session of its own, while the pipe it writes into stays in the shell's job), or what shares
// its session. The family is read at the first question that needs more than the process's id (a
// listing that only leaves the process's own descendants out never reads it), once, for every copy;
// the lookup it holds is asked again for other processes. Safe to share between threads.
class OwnProcessFamily {
public:
    using LineageLookup = std::function<std::optional<platform::process::Lineage>(std::int32_t)>;
    // When a process started (clock ticks after boot); none when it is gone.
    using StartTimeLookup = std::function<std::optional<std::uint64_t>(std::int32_t)>;

    // What a holder must share with this program to be spared. A program run from a shell spares its
    // shell's job and terminal (`shellAndTerminal`); the windowed app, whose process group and session
    // are the desktop's (every app started from a menu shares them), spares only what started it
    // (`ancestors`), or it would spare every holder of the desktop.
    enum class Reach { shellAndTerminal, ancestors };

    // The family of this program, read from the system.
    static OwnProcessFamily current(Reach reach = Reach::shellAndTerminal);

    // The family of `pid` as `lineage` tells it. A `pid` below 1 names no process: nothing is its own,
    // and since its group and session cannot be read, every holder is spared.
    // `startTime`, when given, tells an ancestor from a later process that took its id.
    OwnProcessFamily(std::int32_t pid, LineageLookup lineage, Reach reach = Reach::shellAndTerminal,
                     StartTimeLookup startTime = {});

    std::int32_t pid() const { return pid_; }

    // The processes above this one, its parent first.
    const std::set<std::int32_t>& ancestors() const { return family().ancestors; }

    // Whether `pid` is this process or one it started, directly or further down. `listedParents`
    // gives parent ids a listing already showed (its processes may have ended since) and is asked
    // before the system. `answered`, when given, keeps every answer found on the way, so a caller
    // asking about many processes walks each chain of parents once.
    bool isSelfOrDescendant(std::int32_t pid, const std::unordered_map<std::int32_t, std::int32_t>& listedParents = {},
                            std::unordered_map<std::int32_t, bool>* answered = nullptr) const;

    // Whether `pid`, as a listing showed it started at `startTime`, is one of the processes above this
    // one: the id is an ancestor's and, where start times can be read, that ancestor started then (0:
    // the listing did not say). What an act by name spares, as pkill spares only itself.
    bool isAncestor(std::int32_t pid, std::uint64_t startTime) const;

    // Why `pid` must be left running, none when ending it cannot reach this program's own shell,
    // pipeline or terminal. This process itself and its descendants are for the caller to leave out.
    //
    // In a process namespace, a group or session that lies outside it reads as 0, whoever leads it, so
    // two such zeros prove nothing: a holder whose group (or session) reads 0 shares it with this
    // process only where it inherited it, that is where its parents, each with the same 0, lead to this
    // process or to an ancestor whose group (session) reads 0 too. A group cannot be joined from
    // inside once left, so that chain is the one way to the same group; a holder placed in the
    // namespace from outside (its parent reads 0) proves nothing and is not spared for its group or
    // session alone.
    std::optional<SparedHolderReason> reasonToSpare(std::int32_t pid) const;

private:
    struct Family {
        std::optional<platform::process::Lineage> own;
        std::set<std::int32_t> ancestors;
        std::unordered_map<std::int32_t, std::uint64_t> ancestorStarts; // where a start time could be read
        std::set<std::int32_t> groups; // the process groups of this process and of its ancestors, where they read
        // The process itself and its ancestors whose process group lies outside the process namespace.
        std::set<std::int32_t> outsideGroups;
        // The process itself and its ancestors up to the first whose session reads, where its own session
        // lies outside the process namespace; empty where its session reads.
        std::set<std::int32_t> outsideSession;
    };
    struct LazyFamily {
        std::once_flag read;
        Family family;
    };

    const Family& family() const;
    // Whether `pid` (standing as `theirs`), whose `field` reads 0, reaches one of `line` through parents
    // whose `field` reads 0 as well.
    bool inheritedFrom(std::int32_t pid, platform::process::Lineage theirs,
                       std::int32_t platform::process::Lineage::*field, const std::set<std::int32_t>& line) const;

    std::int32_t pid_;
    LineageLookup lineage_;
    Reach reach_;
    StartTimeLookup startTime_;
    std::shared_ptr<LazyFamily> family_ = std::make_shared<LazyFamily>();
};

} // namespace zorv
