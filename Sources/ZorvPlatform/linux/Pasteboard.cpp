/*
 * Keeps one process-wide pasteboard behind a mutex. Callers get shared ownership, so a replaced
 * pasteboard lives on while someone still holds it.
 */
#include "ZorvPlatform/Pasteboard.hpp"

#include <mutex>

namespace zorv::platform {

namespace {

std::mutex generalLock; // guards the installed clipboard below
std::shared_ptr<Pasteboard> installed;

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::general() {
    std::lock_guard guard(generalLock);
    return installed;
}

void Pasteboard::setGeneral(std::shared_ptr<Pasteboard> pasteboard) {
    std::lock_guard guard(generalLock);
    installed = std::move(pasteboard);
}

} // namespace zorv::platform
