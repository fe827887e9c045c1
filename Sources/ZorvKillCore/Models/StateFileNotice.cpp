/*
 * Builds the one-line message for a state file notice, fitting the free-text detail into a
 * sentence chosen by its kind.
 */
#include "ZorvKillCore/Models/StateFileNotice.hpp"

namespace zorv {

std::string StateFileNotice::message() const {
    const std::string name = file.string();
    switch (kind) {
    case Kind::unreadable:
        return "the state file " + name + " " + detail +
               "; until it is fixed or removed, nothing its guard list could forbid is done and nothing is saved to "
               "it";
    case Kind::recordsDropped:
        return "records of the state file " + name + " could not be read and were left out: " + detail;
    case Kind::setAside:
        return "the state file " + name + " could not be read whole; it was kept as " + detail;
    case Kind::notSaved:
        return "the state file " + name + " was not updated: " + detail;
    }
    // Reached only when kind holds a value outside the enumerators; the file and detail are still
    // reported.
    return name + ": " + detail;
}

} // namespace zorv
