/*
 * Maps each suite app to its display name, symbol, stem, bundle identifier and tool names. Names
 * and symbols come from two tables indexed by the enumerator's numeric value, while the stem, the
 * identifier and most tool names are derived from the display name. Changing a display name
 * therefore changes all of those as well.
 */
#include "ZorvKit/System/ZorvSuiteApp.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// Entries stand in enum order. A new app needs its enumerator, a higher suiteAppCount and an entry
// at the same position in both tables; a table left too short still compiles and gives an empty
// text for the last app.
constexpr std::array<std::string_view, suiteAppCount> names{
    "ZorvKill",   "ZorvRAM",  "ZorvPulse",   "ZorvNet",        "ZorvClean",     "ZorvWake",  "ZorvFocus", "ZorvTask",
    "ZorvMan",    "ZorvBeam", "ZorvTorrent", "ZorvDownloader", "ZorvCam",       "ZorvVolt",  "ZorvNotch", "ZorvTweak",
    "ZorvVoice",  "ZorvPlay", "ZorvProxy",   "ZorvTerm",       "ZorvTor",       "ZorvDNS",   "ZorvFlow",  "ZorvFind",
    "ZorvRead",   "ZorvWave", "ZorvCanvas",  "ZorvDesign",     "ZorvMusic",     "ZorvLink",  "ZorvMixer", "ZorvMind",
    "ZorvMail",   "ZorvDB",   "ZorvServe",   "ZorvPass",       "ZorvContainer", "ZorvGit",   "ZorvDisk",  "ZorvSheet",
    "ZorvWall",   "ZorvVM",   "ZorvPhoto",   "ZorvPhone",      "ZorvRescue",    "ZorvSMART", "ZorvVPN",   "ZorvFinder",
    "ZorvBackup", "ZorvOmni"};

// Same order as the names: zorvRAM has value 1 and so gets the second entry, "memorychip.fill".
constexpr std::array<std::string_view, suiteAppCount> symbols{
    "xmark.octagon.fill",
    "memorychip.fill",
    "waveform.path.ecg",
    "antenna.radiowaves.left.and.right",
    "sparkles",
    "cup.and.saucer.fill",
    "timer",
    "checklist.checked",
    "paperplane.fill",
    "arrow.left.arrow.right.circle.fill",
    "arrow.down.circle.fill",
    "arrow.down.to.line.circle.fill",
    "camera.aperture",
    "bolt.batteryblock.fill",
    "rectangle.topthird.inset.filled",
    "slider.horizontal.2.square.on.square",
    "waveform.and.mic",
    "play.rectangle.on.rectangle.fill",
    "network.badge.shield.half.filled",
    "terminal.fill",
    "shield.lefthalf.filled",
    "lock.shield.fill",
    "point.3.connected.trianglepath.dotted",
    "magnifyingglass.circle.fill",
    "book.pages.fill",
    "waveform.path",
    "scribble.variable",
    "ruler.fill",
    "music.note.list",
    "iphone.and.arrow.forward",
    "slider.horizontal.3",
    "brain.head.profile",
    "envelope.badge.shield.half.filled.fill",
    "cylinder.split.1x2.fill",
    "server.rack",
    "key.viewfinder",
    "shippingbox.fill",
    "arrow.triangle.branch",
    "externaldrive.fill.badge.checkmark",
    "tablecells.fill",
    "checkerboard.shield",
    "desktopcomputer.and.macbook",
    "camera.filters",
    "iphone.gen3.radiowaves.left.and.right",
    "externaldrive.badge.timemachine",
    "stethoscope",
    "checkmark.shield.fill",
    "folder.fill.badge.gearshape",
    "externaldrive.badge.checkmark",
    "bubble.left.and.bubble.right.fill",
};

std::array<ZorvSuiteApp, suiteAppCount> makeAllApps() {
    std::array<ZorvSuiteApp, suiteAppCount> apps{};
    // Relies on the enumerators counting up from 0 without gaps, so none may be given an explicit
    // value.
    for (std::size_t index = 0; index < suiteAppCount; ++index) {
        apps[index] = static_cast<ZorvSuiteApp>(index);
    }
    return apps;
}

} // namespace

const std::array<ZorvSuiteApp, suiteAppCount>& allSuiteApps() {
    // Built once, on the first call; C++ makes that initialisation safe when several threads
    // arrive together.
    static const auto apps = makeAllApps();
    return apps;
}

std::string_view rawValue(ZorvSuiteApp app) {
    return rawValueIn(names, app);
}

bool fromRawValue(std::string_view text, ZorvSuiteApp& out) {
    return fromRawValueIn(names, text, out);
}

std::string suiteStem(ZorvSuiteApp app) {
    // Raw values are plain ASCII; lower-casing by hand keeps the process locale (Turkish dotless i) out.
    std::string stem(rawValue(app));
    for (char& character : stem) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        }
    }
    return stem;
}

std::string bundleIdentifier(ZorvSuiteApp app) {
    return "com.vantorel." + suiteStem(app);
}

std::string_view symbolName(ZorvSuiteApp app) {
    // The index is not checked, so app must be one of the declared enumerators.
    return symbols[static_cast<std::size_t>(app)];
}

// Callers try the names from first to last. By default the "-cli" form leads, so zorvRAM gives
// "zorvram-cli" and then "zorvram"; zorvVM has the plain stem first, and zorvDownloader puts a
// short name before both forms.
std::vector<std::string> cliBinaryNames(ZorvSuiteApp app) {
    switch (app) {
    case ZorvSuiteApp::zorvDownloader:
        return {"zorvdl", "zorvdownloader-cli", "zorvdownloader"};
    case ZorvSuiteApp::zorvVM:
        return {"zorvvm", "zorvvm-cli"};
    default: {
        auto stem = suiteStem(app);
        return {stem + "-cli", stem};
    }
    }
}

} // namespace zorv
