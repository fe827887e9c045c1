#pragma once

#include "ZorvKit/DesignData/ZorvAppInfo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The maker's suite apps that have a drawn emblem, in their fixed row order (the emblem artwork is
// grouped by row: 0 to 27 productivity, 28 to 45 media and creative, 46 to 78 system and network).
// The id of each is its case name lower-cased. This list is apart from the catalogue of addressable
// apps (`ZorvSuiteApp`); nothing converts one into the other.
class ZorvAppIdentity {
public:
    // Declaration order is the row order and the order of `allCases`.
    enum class Case : std::uint8_t {
        zorvDesk,
        snipwell,
        tagscrub,
        neatboard,
        titlesmith,
        stashrail,
        zorvLaunch,
        zorvClip,
        zorvPad,
        zorvNotePlus,
        zorvFind,
        zorvFlow,
        zorvStage,
        zorvTab,
        zorvPop,
        zorvNotch,
        zorvFocus,
        zorvTask,
        zorvWake,
        zorvTweak,
        zorvTools,
        zorvUpdate,
        zorvZip,
        zorvMind,
        zorvMail,
        zorvSheet,
        zorvFinder,
        zorvOmni,
        zorvView,
        zorvShot,
        zorvCam,
        zorvStudio,
        zorvCut,
        zorvPlay,
        zorvConvert,
        zorvPDF,
        zorvRead,
        zorvMixer,
        zorvMusic,
        zorvVoice,
        zorvWave,
        zorvCanvas,
        zorvDesign,
        zorvPhoto,
        zorvGameStudio,
        zorvTV,
        zorvClean,
        zorvRAM,
        zorvPulse,
        zorvKill,
        zorvVolt,
        zorvDisplay,
        zorvInput,
        zorvAgentBrowser,
        zorvRemote,
        zorvLink,
        zorvBeam,
        zorvNet,
        zorvDNS,
        zorvProxy,
        zorvTor,
        zorvDownloader,
        zorvTorrent,
        zorvMan,
        zorvTerm,
        zorvDB,
        zorvServe,
        zorvPass,
        zorvContainer,
        zorvDisk,
        zorvGit,
        zorvWall,
        zorvVM,
        zorvPhone,
        zorvRescue,
        zorvSMART,
        zorvVPN,
        zorvBackup,
        zorvShield,
    };
    static constexpr std::size_t caseCount = 79;

    static const ZorvAppIdentity zorvDesk, snipwell, tagscrub, neatboard, titlesmith, stashrail, zorvLaunch, zorvClip,
        zorvPad, zorvNotePlus, zorvFind, zorvFlow, zorvStage, zorvTab, zorvPop, zorvNotch, zorvFocus, zorvTask,
        zorvWake, zorvTweak, zorvTools, zorvUpdate, zorvZip, zorvMind, zorvMail, zorvSheet, zorvFinder, zorvOmni,
        zorvView, zorvShot, zorvCam, zorvStudio, zorvCut, zorvPlay, zorvConvert, zorvPDF, zorvRead, zorvMixer,
        zorvMusic, zorvVoice, zorvWave, zorvCanvas, zorvDesign, zorvPhoto, zorvGameStudio, zorvTV, zorvClean, zorvRAM,
        zorvPulse, zorvKill, zorvVolt, zorvDisplay, zorvInput, zorvAgentBrowser, zorvRemote, zorvLink, zorvBeam,
        zorvNet, zorvDNS, zorvProxy, zorvTor, zorvDownloader, zorvTorrent, zorvMan, zorvTerm, zorvDB, zorvServe,
        zorvPass, zorvContainer, zorvDisk, zorvGit, zorvWall, zorvVM, zorvPhone, zorvRescue, zorvSMART, zorvVPN,
        zorvBackup, zorvShield;
    // A second name of `zorvAgentBrowser`, not a case of its own.
    static const ZorvAppIdentity zorvBrowser;

    constexpr ZorvAppIdentity(Case value) : value_(value) {}
    constexpr Case value() const { return value_; }
    bool operator==(const ZorvAppIdentity&) const = default;

    static const std::array<ZorvAppIdentity, caseCount>& allCases();

    // The row, 0 to 78.
    constexpr std::size_t row() const { return static_cast<std::size_t>(value_); }
    // The id ("zorvkill", "zorvnoteplus"), which is also the raw value.
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    // Exact: every character counts, letter case included; none for anything that is no id.
    static std::optional<ZorvAppIdentity> fromRawValue(std::string_view text);

    // The identity a free-form name denotes (a bundle identifier, a display name, a process name):
    // its last non-empty piece between full stops, lower-cased with full Unicode case mapping, with
    // everything but letters, marks and digits dropped, then looked up in the alias table and among
    // the ids. None when nothing matches.
    static std::optional<ZorvAppIdentity> resolve(std::string_view name);

    // The running program's identity: the first of its bundle identifier, display name, name and
    // process name that resolves; none when none does. Read afresh at every call.
    static std::optional<ZorvAppIdentity> current();
    static std::optional<ZorvAppIdentity> current(const ZorvAppInfo& info, std::string_view processName);

private:
    Case value_;
};

inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDesk{Case::zorvDesk};
inline constexpr ZorvAppIdentity ZorvAppIdentity::snipwell{Case::snipwell};
inline constexpr ZorvAppIdentity ZorvAppIdentity::tagscrub{Case::tagscrub};
inline constexpr ZorvAppIdentity ZorvAppIdentity::neatboard{Case::neatboard};
inline constexpr ZorvAppIdentity ZorvAppIdentity::titlesmith{Case::titlesmith};
inline constexpr ZorvAppIdentity ZorvAppIdentity::stashrail{Case::stashrail};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvLaunch{Case::zorvLaunch};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvClip{Case::zorvClip};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPad{Case::zorvPad};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvNotePlus{Case::zorvNotePlus};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvFind{Case::zorvFind};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvFlow{Case::zorvFlow};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvStage{Case::zorvStage};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTab{Case::zorvTab};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPop{Case::zorvPop};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvNotch{Case::zorvNotch};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvFocus{Case::zorvFocus};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTask{Case::zorvTask};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvWake{Case::zorvWake};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTweak{Case::zorvTweak};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTools{Case::zorvTools};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvUpdate{Case::zorvUpdate};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvZip{Case::zorvZip};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvMind{Case::zorvMind};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvMail{Case::zorvMail};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvSheet{Case::zorvSheet};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvFinder{Case::zorvFinder};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvOmni{Case::zorvOmni};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvView{Case::zorvView};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvShot{Case::zorvShot};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvCam{Case::zorvCam};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvStudio{Case::zorvStudio};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvCut{Case::zorvCut};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPlay{Case::zorvPlay};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvConvert{Case::zorvConvert};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPDF{Case::zorvPDF};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvRead{Case::zorvRead};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvMixer{Case::zorvMixer};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvMusic{Case::zorvMusic};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvVoice{Case::zorvVoice};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvWave{Case::zorvWave};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvCanvas{Case::zorvCanvas};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDesign{Case::zorvDesign};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPhoto{Case::zorvPhoto};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvGameStudio{Case::zorvGameStudio};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTV{Case::zorvTV};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvClean{Case::zorvClean};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvRAM{Case::zorvRAM};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPulse{Case::zorvPulse};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvKill{Case::zorvKill};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvVolt{Case::zorvVolt};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDisplay{Case::zorvDisplay};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvInput{Case::zorvInput};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvAgentBrowser{Case::zorvAgentBrowser};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvRemote{Case::zorvRemote};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvLink{Case::zorvLink};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvBeam{Case::zorvBeam};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvNet{Case::zorvNet};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDNS{Case::zorvDNS};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvProxy{Case::zorvProxy};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTor{Case::zorvTor};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDownloader{Case::zorvDownloader};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTorrent{Case::zorvTorrent};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvMan{Case::zorvMan};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvTerm{Case::zorvTerm};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDB{Case::zorvDB};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvServe{Case::zorvServe};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPass{Case::zorvPass};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvContainer{Case::zorvContainer};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvDisk{Case::zorvDisk};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvGit{Case::zorvGit};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvWall{Case::zorvWall};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvVM{Case::zorvVM};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvPhone{Case::zorvPhone};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvRescue{Case::zorvRescue};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvSMART{Case::zorvSMART};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvVPN{Case::zorvVPN};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvBackup{Case::zorvBackup};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvShield{Case::zorvShield};
inline constexpr ZorvAppIdentity ZorvAppIdentity::zorvBrowser{Case::zorvAgentBrowser};

// An identity is written and read as its id; reading any other value throws `json::JsonReadError`.
nlohmann::json appIdentityToJson(const ZorvAppIdentity& identity);
ZorvAppIdentity appIdentityFromJson(const nlohmann::json& json);

} // namespace zorv

// An identity has no default value, so JSON reads it through a serializer that returns it.
template <> struct nlohmann::adl_serializer<zorv::ZorvAppIdentity> {
    static void to_json(json& json, const zorv::ZorvAppIdentity& identity) { json = zorv::appIdentityToJson(identity); }
    static zorv::ZorvAppIdentity from_json(const json& json) { return zorv::appIdentityFromJson(json); }
};
