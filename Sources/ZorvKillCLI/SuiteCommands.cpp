/*
 * Collects memory, sibling and process figures from a telemetry bus and lays them out as one JSON
 * object or a text panel, and turns a RAM command into one call on a command bus whose result
 * becomes output and an exit status. The work sits in `suiteStatusFrom` and `suiteCommandThrough`,
 * which get their buses, and for the dashboard also the clock and the fallbacks, as arguments. The
 * two `ZorvKillCLI` handlers at the end only fill in the shared ones. The helpers in the unnamed
 * namespace return strings and print nothing.
 */
#include "ZorvKillCLI/SuiteCommands.hpp"

#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <charconv>

// The suite commands: the live dashboard of memory, the sibling apps and this app, and the two
// commands that ask the sibling RAM app to offload or to thaw what it froze.
namespace zorv::cli {
namespace {

std::string bytes(std::int64_t count) {
    return ZorvByteFormatter::format(count);
}

// Rounds to the nearest whole number without using a locale: 97.6 gives "98". An exact half goes
// to the even neighbour, so 2.5 gives "2".
std::string wholeNumber(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

// Shifts only the ASCII letters, so the bytes of a multi-byte UTF-8 character pass through
// unchanged and no locale has a say.
std::string upperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Each name is cleaned by itself before it is added, and the comma goes in only once there is text
// before it: "a" and "b" give "a, b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += (text.empty() ? "" : ", ") + terminalSafe(name);
    }
    return text;
}

// The line character takes three bytes in UTF-8, so the string constructor that repeats a single
// char cannot build this; 62 rounds give 62 characters in 186 bytes.
std::string rule() {
    std::string line;
    for (int i = 0; i < 62; ++i) {
        line += "\u2500";
    }
    return line;
}

// The process counts in one shape, whether they come from the app's own status or from a snapshot,
// so the JSON and the text below need not know the source.
struct ProcessFigures {
    std::int64_t total = 0;
    std::int64_t troubled = 0;
    std::int64_t leakAlerts = 0;
};

// `isInstalled` is asked only when there is no status to show. With a status, a missing reading
// keeps its place in the line: "--" for temperature or power, "Passive" for the fan speed.
std::string pulseLine(const std::optional<ZorvPulseLiveStatus>& pulse, const std::function<bool()>& isInstalled) {
    if (!pulse) {
        return std::string("ZorvPulse    : ") + (isInstalled() ? "Installed (Standby)" : "Not installed");
    }
    const auto temperature = pulse->headlineTempCelsius();
    return "ZorvPulse    : CPU " + oneDecimal(pulse->cpuTotalPercent) + "% • GPU " +
           wholeNumber(pulse->gpuTotalPercent) + "% • " + (temperature ? oneDecimal(*temperature) + "°C" : "--") +
           " • " + (pulse->fanMaxRPM ? std::to_string(*pulse->fanMaxRPM) + " RPM" : "Passive") + " • " +
           (pulse->systemWatts ? oneDecimal(*pulse->systemWatts) + "W" : "--") + " • Score " +
           std::to_string(pulse->healthScore);
}

} // namespace

// The same `sources.now` goes into all three reads, so both live statuses are judged for age
// against one moment. A sibling without a fresh status is no failure: both output forms return 0.
int suiteStatusFrom(Console& console, bool jsonMode, const SuiteStatusSources& sources) {
    const auto memory = sources.bus.readVirtualMemorySummary(sources.now);
    const auto pulse = sources.bus.readPulseStatus(sources.now, statusMaxAgeSeconds);
    const auto app = sources.bus.readKillStatus(sources.now, statusMaxAgeSeconds);

    ProcessFigures figures;
    if (app) {
        figures = {app->totalProcessCount, app->problematicCount, app->memoryLeakCount};
    } else {
        // The snapshot is taken only on this path, since the app's fresh status already holds the
        // counts. It supplies no leak count here, so that figure is 0.
        const auto snapshot = sources.takeSnapshot();
        figures = {static_cast<std::int64_t>(snapshot.processes.size()), snapshot.problematicCount, 0};
    }
    const double physicalPercent = memory.physicalUsedPercent();

    if (jsonMode) {
        // Amounts of memory go out as plain byte counts, not the formatted sizes of the text
        // panel; only `summary` holds a sentence for people.
        json::Json payload{
            {"ok", true},
            {"summary", "ZorvKill: " + std::to_string(figures.total) + " procs, " + std::to_string(figures.troubled) +
                            " frozen/troubled • RAM " + oneDecimal(physicalPercent) + "% (" + memory.pressureLevel +
                            ")"},
            {"totalProcessCount", figures.total},
            {"problematicCount", figures.troubled},
            {"memoryLeakCount", figures.leakAlerts},
            {"physicalUsedBytes", memory.physicalUsedBytes},
            {"physicalTotalBytes", memory.physicalTotalBytes},
            {"physicalUsedPercent", physicalPercent},
            {"pressureLevel", memory.pressureLevel},
            {"swapUsedBytes", memory.swapUsedBytes},
            {"zorvRAMRunning", memory.isZorvRAMRunning},
        };
        // The key is present only when there is a pulse status and that status has a temperature,
        // so a reader of the JSON has to allow for its absence.
        if (auto temperature = pulse ? pulse->headlineTempCelsius() : std::nullopt) {
            payload["pulseTempCelsius"] = *temperature;
        }
        ZorvKillCLI::printJSON(console, payload);
        return 0;
    }

    auto& out = console.out;
    out << "Vantorel Live Suite Telemetry\n";
    out << rule() << '\n';
    out << "Physical RAM : " << bytes(memory.physicalUsedBytes) << " / " << bytes(memory.physicalTotalBytes) << " ("
        << oneDecimal(physicalPercent) << "%) • Compressed: " << bytes(memory.compressedBytes)
        << " • Pressure: " << upperCased(terminalSafe(memory.pressureLevel)) << '\n';
    out << "Virtual RAM  : " << memory.virtualSpaceUsageText() << " (" << oneDecimal(memory.virtualUsedPercent())
        << "%) • Effective Total: " << bytes(memory.totalEffectiveMemoryCapacityBytes()) << '\n';
    out << "  • Swap             : " << bytes(memory.swapUsedBytes) << " / " << bytes(memory.swapTotalBytes) << " ("
        << memory.swapFileCount << " files, " << (memory.swapEncrypted ? "AES-XTS" : "Plain") << ")\n";
    // This line and the next two appear only when their count is above zero, so the number of
    // lines in the panel varies from run to run.
    if (memory.activeDiskPoolCount > 0) {
        out << "  • mmap Disk Pools  : " << bytes(memory.diskPoolActualDiskBytes) << " / "
            << bytes(memory.diskPoolVirtualBytes) << " [" << joined(memory.diskPoolNames) << "]\n";
    }
    if (memory.mountedSparseDiskCount > 0) {
        out << "  • Sparse Disk Image: " << bytes(memory.sparseDiskActualBytes) << " / "
            << bytes(memory.sparseDiskVirtualBytes) << " [" << joined(memory.sparseDiskNames) << "]\n";
    }
    if (memory.mountedRAMDiskCount > 0) {
        out << "  • RAM-Disk         : " << bytes(memory.ramDiskTotalBytes) << " [" << joined(memory.ramDiskNames)
            << "]\n";
    }
    out << "  • ZorvRAM Live     : " << (memory.isZorvRAMRunning ? "RUNNING" : "STANDBY")
        << " • Frozen Apps: " << memory.frozenAppCount << '\n';
    out << pulseLine(pulse, sources.isPulseInstalled) << '\n';
    out << "ZorvKill     : " << figures.total << " procs • " << figures.troubled << " frozen/troubled • "
        << figures.leakAlerts << " leak alerts\n";
    return 0;
}

int suiteCommandThrough(Console& console, CommandKind kind, bool jsonMode, const ZorvSuiteCommandBus& bus) {
    // Every kind other than `ramOffload` is taken as a thaw, so a caller must not pass any third
    // kind.
    const bool offload = kind == CommandKind::ramOffload;
    const auto commandKind = offload ? ZorvSuiteCommandKind::ramSmartOffload : ZorvSuiteCommandKind::ramThawAll;
    const std::string label = offload ? "ZorvRAM Smart RAM Offload" : "ZorvRAM Thaw All Frozen Apps";
    const auto target = ZorvSuiteApp::zorvRAM;
    const std::string targetName(rawValue(target));

    // The tool never starts the app: a RAM command that finds neither its tool nor a running app fails.
    const auto result = bus.execute(commandKind, ZorvSuiteApp::zorvKill, target, std::nullopt, std::nullopt,
                                    std::nullopt, false, false, {}, ramCommandTimeoutSeconds);
    if (result.succeeded) {
        // Passing the text through unparsed keeps whatever fields the sibling wrote; only a
        // successful run with some output gets here.
        if (jsonMode && !result.stdout.empty()) {
            console.out << result.stdout << '\n'; // the sibling tool's own JSON, passed through
            return 0;
        }
        console.out << (result.summary.empty() ? "Completed '" + label + "' via " + targetName + " CLI."
                                               : terminalSafe(result.summary))
                    << '\n';
        return 0;
    }
    // The bus's own summary wins when there is one; the built sentence covers a failure that came
    // back without words.
    const std::string message = result.summary.empty()
                                    ? "Could not run '" + label + "': " + targetName + " CLI is unavailable."
                                    : result.summary;
    // In text mode `emitError` cleans the message once more, which changes nothing, because the
    // "?" put in the first time passes as it is. JSON mode hands over the message unaltered.
    ZorvKillCLI::emitError(console, jsonMode ? message : terminalSafe(message), jsonMode);
    // A failure must not end with status 0, so 0 becomes 1, while a more specific code is kept: 0
    // and 1 both give 1, and 64 gives 64.
    return result.exitCode != 0 && result.exitCode != 1 ? result.exitCode : 1;
}

// The values follow the field order of `SuiteStatusSources`. The lambdas put off the snapshot and
// the installation check until the dashboard finds that it needs them.
int ZorvKillCLI::runSuiteStatus(Console& console, bool jsonMode) {
    return suiteStatusFrom(console, jsonMode,
                           {ZorvSuiteTelemetryBus::shared(), [] { return takeFreshSnapshot(); },
                            [] { return ZorvSuiteAppEnvironment::standard()->isInstalled(ZorvSuiteApp::zorvPulse); },
                            std::chrono::system_clock::now()});
}

int ZorvKillCLI::runSuiteCommand(Console& console, CommandKind kind, bool jsonMode) {
    return suiteCommandThrough(console, kind, jsonMode, ZorvSuiteCommandBus::shared());
}

} // namespace zorv::cli
