/*
 * Gives each privacy permission a fixed text, finds the permission again from that text, and names
 * its settings page. fromRawValue compares against rawValue itself, so the spellings stand in one
 * place.
 */
#include "ZorvKit/System/ZorvSystemPermissionKind.hpp"

namespace zorv {

std::string_view rawValue(ZorvSystemPermissionKind kind) {
    switch (kind) {
    case ZorvSystemPermissionKind::accessibility:
        return "accessibility";
    case ZorvSystemPermissionKind::screenRecording:
        return "screenRecording";
    case ZorvSystemPermissionKind::systemAudio:
        return "systemAudio";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, which then reads as
    // accessibility.
    return "accessibility";
}

// The match is exact, case included. Without one, `out` keeps its earlier value.
bool fromRawValue(std::string_view text, ZorvSystemPermissionKind& out) {
    for (auto kind : allSystemPermissionKinds) {
        if (rawValue(kind) == text) {
            out = kind;
            return true;
        }
    }
    return false;
}

std::optional<std::string> settingsURL(ZorvSystemPermissionKind kind) {
    switch (kind) {
    case ZorvSystemPermissionKind::accessibility:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
    case ZorvSystemPermissionKind::screenRecording:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";
    case ZorvSystemPermissionKind::systemAudio:
        return "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture";
    }
    return std::nullopt;
}

} // namespace zorv
