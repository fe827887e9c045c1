#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The privacy permissions the kit knows.
enum class ZorvSystemPermissionKind { accessibility, screenRecording, systemAudio };

inline constexpr std::array<ZorvSystemPermissionKind, 3> allSystemPermissionKinds{
    ZorvSystemPermissionKind::accessibility, ZorvSystemPermissionKind::screenRecording,
    ZorvSystemPermissionKind::systemAudio};

std::string_view rawValue(ZorvSystemPermissionKind kind);
bool fromRawValue(std::string_view text, ZorvSystemPermissionKind& out);

// The identity in lists: the raw value.
inline std::string_view id(ZorvSystemPermissionKind kind) {
    return rawValue(kind);
}

// The address of the permission's settings page.
std::optional<std::string> settingsURL(ZorvSystemPermissionKind kind);

} // namespace zorv
