#pragma once

#include <filesystem>
#include <string>

namespace zorv {

// Something a store could not do with its file that the user should hear of: the store goes on with
// what it holds, so nothing else would tell.
struct StateFileNotice {
    enum class Kind {
        unreadable,     // the file (or its folder) cannot be read; protection fails closed until it is mended
        recordsDropped, // some records could not be read and were left out; the rest is in force
        setAside,       // the file that could not be read whole was kept under another name
        notSaved,       // a change could not be written; it is held in memory only
    };

    Kind kind = Kind::notSaved;
    std::filesystem::path file; // the store's file
    std::string detail;         // why, the records left out, or where the file was kept

    // One English line for the terminal.
    std::string message() const;

    bool operator==(const StateFileNotice&) const = default;
};

} // namespace zorv
