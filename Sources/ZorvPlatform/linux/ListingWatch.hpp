#pragma once

#include "ZorvPlatform/linux/Descriptors.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv::platform::procfs {

// Tells a pass whether the listing of /proc an earlier pass read still names every process, so the pass
// can walk the ids that listing named instead of listing /proc again (a listing looks up each process's
// entry, the costliest part of a pass on a calm machine). A process can come only with a new id: where
// /proc shows the namespace of ids the reader is in, the kernel's last id given out there (the last
// figure of /proc/loadavg, which the kernel reads for the reader's own namespace) stands still while
// no process comes. Processes that end are found by the pass itself, as their files read nothing.
// A listing is read anew at least every `passesOnOneListing` passes all the same, so a process whose
// id was given out just before the id was read but who was not in /proc yet when it was listed, or an
// id given out again after the last id was set back by hand, is found within that many passes.
// Its owner guards it with its own lock.
class ListingWatch {
public:
    static constexpr unsigned passesOnOneListing = 5;

    // Watches the ids of the namespace `procFolder` (an open /proc) shows, when it is the caller's own.
    explicit ListingWatch(int procFolder);

    // Asked at the start of a pass, before any listing: true when the pass may walk the ids the last
    // listing named, false when it lists /proc and then says so with `listed`.
    bool listingHolds();

    // The pass that was told to list has listed /proc (`whole`), or a pass could not be completed (not
    // whole: the next pass lists /proc).
    void listed(bool whole);

    // The last figure of a /proc/loadavg text; none when the text does not end in one.
    static std::optional<int64_t> lastIssuedId(std::string_view loadText);

private:
    std::optional<int64_t> readLastIssuedId() const;

    descriptors::KeptDescriptor loadFile_; // /proc/loadavg, when /proc shows the caller's own namespace
    std::optional<int64_t> seenNow_;       // the last id given out, as this pass read it
    std::optional<int64_t> seenAtListing_; // the same, as the pass that last listed /proc read it
    unsigned passesSinceListing_ = 0;
};

} // namespace zorv::platform::procfs
