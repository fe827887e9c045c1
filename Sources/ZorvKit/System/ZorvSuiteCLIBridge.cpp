/*
 * Turns a suite command into a command-line call of the app it concerns, runs the tool and
 * condenses its output into one result. invocation only plans the app and arguments; runCLI then
 * finds the executable through the environment, checks that it is trusted and passes it to
 * runExecutable. runRawCLI takes the same path with arguments supplied by the caller.
 * runExecutable blocks until the tool ends, with a watchdog thread enforcing the time limit, and
 * extractSummary picks the line shown to the user. A separate announcement tells listeners that an
 * app's data changed.
 */
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace zorv {
namespace {

using Kind = ZorvSuiteCommandKind;
using App = ZorvSuiteApp;
using Arguments = std::vector<std::string>;

// A trimmed text, or none when nothing is left.
std::optional<std::string> present(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    auto value = text::trimmed(*text);
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

// A missing payload and an unknown word both give "toggle", so this never fails. "Enabled" becomes
// "on" and "0" becomes "off", while "maybe" becomes "toggle".
std::string normalizeToggleAction(const std::optional<std::string>& payload) {
    if (!payload) {
        return "toggle";
    }
    auto word = text::lowercased(*payload);
    for (const char* on : {"on", "enable", "enabled", "true", "1"}) {
        if (word == on) {
            return "on";
        }
    }
    for (const char* off : {"off", "disable", "disabled", "false", "0"}) {
        if (word == off) {
            return "off";
        }
    }
    return "toggle";
}

// The text value of `key`, or of `fallback` when `key` is missing or holds no text.
std::optional<std::string> textOf(const json::Json& object, const char* key, const char* fallback) {
    for (const char* name : {key, fallback}) {
        auto found = object.find(name);
        // An empty text still counts as found: with an empty "path" and a filled "file", the empty
        // one is returned and the caller rejects it.
        if (found != object.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return std::nullopt;
}

// A database path and an SQL text from the payload P: a JSON object with "path"/"file" and
// "sql"/"query", "path::sql", or the target name N as the path with P as the SQL.
std::optional<std::pair<std::string, std::string>> parsePathAndSQL(const std::optional<std::string>& payload,
                                                                   const std::optional<std::string>& targetName) {
    if (!payload) {
        return std::nullopt;
    }
    const std::string& p = *payload;
    // The three forms are tried in turn. A payload that begins with a brace but does not parse, or
    // lacks a usable path or SQL, is not refused here but goes on to the forms below.
    if (p.starts_with("{")) {
        if (auto parsed = json::parse(p); parsed && parsed->is_object()) {
            auto path = textOf(*parsed, "path", "file");
            auto sql = textOf(*parsed, "sql", "query");
            if (path && sql) {
                auto trimmedPath = text::trimmed(*path);
                auto trimmedSQL = text::trimmed(*sql);
                if (!trimmedPath.empty() && !trimmedSQL.empty()) {
                    return std::pair{trimmedPath, trimmedSQL};
                }
            }
        }
    }
    // Only the first "::" separates, so "a.db::SELECT 1" gives "a.db" and "SELECT 1", and any
    // later "::" stays in the SQL.
    if (auto separator = p.find("::"); separator != std::string::npos) {
        auto path = text::trimmed(std::string_view(p).substr(0, separator));
        auto sql = text::trimmed(std::string_view(p).substr(separator + 2));
        if (!path.empty() && !sql.empty()) {
            return std::pair{path, sql};
        }
    }
    if (targetName) {
        return std::pair{*targetName, p};
    }
    return std::nullopt;
}

// Splits at every Unicode line break, dropping empty lines.
std::vector<std::string_view> lines(std::string_view text) {
    // The pieces are views into the caller's text, which must outlive them.
    std::vector<std::string_view> result;
    size_t start = 0;
    size_t index = 0;
    // Stores the piece from start up to end unless it is empty, then moves both positions past the
    // break. For "a\r\nb" the first cut has end 1 and length 2, so the next piece starts at 3.
    auto cut = [&](size_t end, size_t breakLength) {
        if (end > start) {
            result.push_back(text.substr(start, end - start));
        }
        index = end + breakLength;
        start = index;
    };
    while (index < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[index]);
        std::string_view rest = text.substr(index);
        if (byte == '\r' && rest.starts_with("\r\n")) {
            cut(index, 2);
        } else if (byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f') {
            cut(index, 1);
        } else if (rest.starts_with("\xC2\x85")) { // next line
            cut(index, 2);
        } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) { // line, paragraph
            cut(index, 3);
        } else {
            // Stepping one byte at a time is fine in valid UTF-8: the lead bytes tested above, C2
            // and E2, do not occur inside another character.
            ++index;
        }
    }
    // Stores the last line when the text does not end in a break.
    cut(text.size(), 0);
    return result;
}

} // namespace

// Plans without running anything. None means that the kind has no tool command or that a value it
// needs is missing. The payload and target name are trimmed first, so blank ones count as missing,
// and each value becomes an argument of its own rather than part of a command string.
std::optional<ZorvSuiteCLIInvocation> ZorvSuiteCLIBridge::invocation(const ZorvSuiteCommandEnvelope& envelope) {
    const auto p = present(envelope.payload);
    const auto n = present(envelope.targetName);
    // The two fallbacks differ only when both texts are present: with payload "work" and target
    // name "home", pOrN is "work" and nOrP is "home". Each command below picks the one that fits
    // its meaning.
    const auto pOrN = p ? p : n;
    const auto nOrP = n ? n : p;
    const auto toggle = normalizeToggleAction(p);
    const auto pid = envelope.targetPID;
    // Rules out negative numbers and 0, which kill on Unix reads as process groups, and 1, the
    // system's first process, so a freeze or kill by number cannot be aimed at them.
    const bool usablePID = pid && *pid >= 2;
    auto make = [](App app, Arguments arguments) { return ZorvSuiteCLIInvocation{app, std::move(arguments)}; };
    // "verb [value] --json" where the value is left out when absent.
    auto optionalValue = [](std::string verb, const std::optional<std::string>& value) {
        // optionalValue("run", "nightly") gives run, nightly, --json; without a value it gives
        // run, --json.
        Arguments arguments{std::move(verb)};
        if (value) {
            arguments.push_back(*value);
        }
        arguments.push_back("--json");
        return arguments;
    };

    switch (envelope.kind) {
    case Kind::ramSmartOffload:
        return make(App::zorvRAM, {"offload", "--mode", "gentle", "--json"});
    case Kind::ramBalancedOffload:
        return make(App::zorvRAM, {"offload", "--mode", "balanced", "--json"});
    case Kind::ramThawAll:
        return make(App::zorvRAM, {"thaw", "--all", "--json"});
    case Kind::ramFreezePID: {
        // Freezing needs a process number; the target name is only an extra label and cannot stand
        // in for it.
        if (!usablePID) {
            return std::nullopt;
        }
        Arguments arguments{"freeze", std::to_string(*pid), "--json"};
        if (n) {
            arguments.insert(arguments.end(), {"--name", *n});
        }
        return make(App::zorvRAM, std::move(arguments));
    }
    case Kind::killAllFrozen:
        return make(App::zorvKill, {"kill-frozen", "--json"});
    case Kind::killProcessTree:
        // The number wins over the texts. When it is missing or below 2, the target name is used,
        // then the payload.
        if (usablePID) {
            return make(App::zorvKill, {"kill-tree", std::to_string(*pid), "--json"});
        }
        if (nOrP) {
            return make(App::zorvKill, {"kill-tree", *nOrP, "--json"});
        }
        return std::nullopt;
    case Kind::voltToggleTopUp:
        return make(App::zorvVolt, {"topup", toggle, "--json"});
    case Kind::torNewIdentity:
        return make(App::zorvTor, {"newnym", "--json"});
    case Kind::dnsToggleShield:
        return make(App::zorvDNS, {"shield", toggle, "--json"});
    case Kind::dnsSwitchProfile:
        // Refused rather than sent without a profile, as neither text names one.
        if (!pOrN) {
            return std::nullopt;
        }
        return make(App::zorvDNS, {"profile", *pOrN, "--json"});
    case Kind::flowRunWorkflow:
        return make(App::zorvFlow, optionalValue("run", nOrP));
    case Kind::findQuickSearch:
        if (!pOrN) {
            return std::nullopt;
        }
        return make(App::zorvFind, {"search", *pOrN, "--limit", "25", "--json"});
    case Kind::readSaveURL: {
        // No payload means saving from the clipboard, and then the target name is not used as a
        // title.
        if (!p) {
            return make(App::zorvRead, {"save", "--clipboard", "--json"});
        }
        Arguments arguments{"save", *p, "--json"};
        if (n) {
            arguments.insert(arguments.end(), {"--title", *n});
        }
        return make(App::zorvRead, std::move(arguments));
    }
    case Kind::mindAskPrompt:
        // Only the payload counts as the prompt; a target name alone does not start a question.
        if (!p) {
            return std::nullopt;
        }
        return make(App::zorvMind, {"ask", *p, "--json"});
    case Kind::mindIndexFolder:
        if (!p) {
            return std::nullopt;
        }
        return make(App::zorvMind, {"index", *p, "--json"});
    case Kind::dbRunQuery: {
        // Accepts the path and SQL in any form parsePathAndSQL knows, and passes them on as two
        // separate arguments.
        auto pathAndSQL = parsePathAndSQL(p, n);
        if (!pathAndSQL) {
            return std::nullopt;
        }
        return make(App::zorvDB, {"query", pathAndSQL->first, pathAndSQL->second, "--json"});
    }
    case Kind::serveParkFolder:
        if (!p) {
            return std::nullopt;
        }
        // Asks for no JSON, so the summary normally comes from the first line of text the tool
        // prints.
        return make(App::zorvServe, {"park", *p});
    case Kind::serveToggleTLS:
        // The payload goes through as it stands, not through the on and off words, and "all" takes
        // its place when it is missing.
        return make(App::zorvServe, {"secure", p.value_or("all")});
    case Kind::containerRefresh:
        return make(App::zorvContainer, {"status", "--json"});
    case Kind::containerStartAll:
        return make(App::zorvContainer, {"start-all", "--json"});
    case Kind::containerStopAll:
        return make(App::zorvContainer, {"stop-all", "--json"});
    case Kind::containerPruneDangling:
        return make(App::zorvContainer, {"prune", "--json"});
    case Kind::gitRefresh:
        return make(App::zorvGit, optionalValue("refresh", pOrN));
    case Kind::gitGenerateAICommit:
        return make(App::zorvGit, optionalValue("ai-commit", pOrN));
    case Kind::diskRefreshDrives:
        return make(App::zorvDisk, {"list", "--json"});
    case Kind::diskEjectAllExternal:
        return make(App::zorvDisk, {"eject-all", "--json"});
    case Kind::sheetRunSQL: {
        auto pathAndSQL = parsePathAndSQL(p, n);
        if (!pathAndSQL) {
            return std::nullopt;
        }
        return make(App::zorvSheet, {"sql", pathAndSQL->first, pathAndSQL->second, "--json"});
    }
    case Kind::wallToggleLockdown:
        return make(App::zorvWall, {"lockdown", toggle, "--json"});
    case Kind::wallSetMode:
        if (!pOrN) {
            return std::nullopt;
        }
        return make(App::zorvWall, {"mode", *pOrN, "--json"});
    case Kind::wallSwitchProfile:
        if (!pOrN) {
            return std::nullopt;
        }
        return make(App::zorvWall, {"profile", *pOrN, "--json"});
    case Kind::wallBlockProcess:
        // The target name is preferred here because the command is about a process; the payload is
        // the fallback.
        if (!nOrP) {
            return std::nullopt;
        }
        return make(App::zorvWall, {"block", *nOrP, "--json"});
    case Kind::vmRefresh:
        return make(App::zorvVM, {"list", "--json"});
    case Kind::vmStartMachine:
        if (!nOrP) {
            return std::nullopt;
        }
        return make(App::zorvVM, {"start", *nOrP, "--headless"});
    case Kind::vmStopMachine:
        if (!nOrP) {
            return std::nullopt;
        }
        return make(App::zorvVM, {"stop", *nOrP});
    case Kind::vmCreateSnapshot:
        // With target name "dev" and payload "before" the arguments are snapshot, dev, before.
        // With only one of them present, that one is passed alone, whichever it is.
        if (n && p) {
            return make(App::zorvVM, {"snapshot", *n, *p});
        }
        if (!nOrP) {
            return std::nullopt;
        }
        return make(App::zorvVM, {"snapshot", *nOrP});
    case Kind::photoQuickUpscale:
        if (!pOrN) {
            return std::nullopt;
        }
        // The factor is fixed at 2; the envelope has no say in it.
        return make(App::zorvPhoto, {"upscale", *pOrN, "--scale", "2", "--json"});
    case Kind::photoRemoveBackground:
        if (!pOrN) {
            return std::nullopt;
        }
        return make(App::zorvPhoto, {"remove-bg", *pOrN, "--json"});
    case Kind::phoneScanDevices:
        return make(App::zorvPhone, {"scan", "--json"});
    case Kind::phoneStartBackup:
        return make(App::zorvPhone, optionalValue("backup", pOrN));
    case Kind::phoneExportMessages:
        return make(App::zorvPhone, optionalValue("export-messages", pOrN));
    case Kind::rescueScanSnapshots:
        // Without a payload the root folder is scanned.
        return make(App::zorvRescue, {"snapshots", p.value_or("/"), "--json"});
    case Kind::vpnSwitchTopology:
        // The target name is not accepted in place of the mode.
        if (!p) {
            return std::nullopt;
        }
        return make(App::zorvVPN, {"mode", *p, "--json"});
    case Kind::vpnToggleKillSwitch:
        return make(App::zorvVPN, {"killswitch", toggle, "--json"});
    case Kind::vpnImportURI:
        if (!p) {
            return std::nullopt;
        }
        return make(App::zorvVPN, {"import", *p, "--json"});
    case Kind::backupRunAll:
        return make(App::zorvBackup, {"run", "--all"});
    case Kind::backupRunPlan:
        // A missing plan name widens the command to all plans instead of refusing it, so this kind
        // always yields an invocation.
        if (pOrN) {
            return make(App::zorvBackup, {"run", *pOrN});
        }
        return make(App::zorvBackup, {"run", "--all"});
    case Kind::focusToggleShield:
        return make(App::zorvFocus, {"shield", toggle, "--json"});
    case Kind::focusSyncProjectRules:
        return make(App::zorvFocus, {"sync-rules", "--json"});
    case Kind::taskCompleteTask:
        if (!p) {
            return std::nullopt;
        }
        return make(App::zorvTask, {"done", *p});
    case Kind::taskRefreshFromFocus:
        return make(App::zorvTask, {"status", "--json"});
    // A kind without a case has no tool command. Because of this default the compiler does not
    // warn when a new kind is left out of the switch.
    default:
        return std::nullopt;
    }
}

// None means that nothing was run: no command for this kind, no tool found, or a tool that is not
// trusted. A tool that ran and failed gives a result with succeeded false, so callers can tell the
// two apart and choose another way to deliver the command.
std::optional<ZorvSuiteCommandResult> ZorvSuiteCLIBridge::runCLI(const ZorvSuiteCommandEnvelope& envelope,
                                                                 const std::vector<std::string>& extraSearchDirectories,
                                                                 double timeoutSeconds,
                                                                 const ZorvSuiteAppEnvironment& environment) {
    auto planned = invocation(envelope);
    if (!planned) {
        return std::nullopt;
    }
    auto executable = environment.cliExecutableURL(planned->targetApp, extraSearchDirectories);
    // Whatever environment found it, a program others could have planted or changed is not run.
    if (!executable || !platform::isTrustedProgram(*executable)) {
        return std::nullopt;
    }
    return runExecutable(*executable, planned->arguments, timeoutSeconds);
}

// Unlike runCLI this always returns a result; a tool that is missing or not trusted is reported as
// not installed. The arguments are passed on unchanged.
ZorvSuiteCommandResult ZorvSuiteCLIBridge::runRawCLI(ZorvSuiteApp app, const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& extraSearchDirectories,
                                                     double timeoutSeconds,
                                                     const ZorvSuiteAppEnvironment& environment) {
    if (auto executable = environment.cliExecutableURL(app, extraSearchDirectories);
        executable && platform::isTrustedProgram(*executable)) {
        return runExecutable(*executable, arguments, timeoutSeconds);
    }
    const std::string name(rawValue(app));
    ZorvSuiteCommandResult result;
    result.succeeded = false;
    // 127 is the shell's usual exit code for a command that was not found.
    result.exitCode = 127;
    result.stderr = name + " CLI binary not found.";
    result.transport = ZorvSuiteCommandTransport::unavailable();
    // The summary is meant for the user and comes in English and Turkish, while the error text
    // above stays English.
    result.summary = zorvText(name + " CLI is not installed.", name + " CLI aracı kurulu değil.");
    return result;
}

// Runs the tool on the calling thread while the watchdog counts the time; they share only the
// token and the finished flag. A time-out of 0.2 seconds is raised to 1, 30 stays 30, and a value
// that is not a number also becomes 1, because its comparison is false.
ZorvSuiteCommandResult ZorvSuiteCLIBridge::runExecutable(const std::filesystem::path& executable,
                                                         const std::vector<std::string>& arguments,
                                                         double timeoutSeconds) {
    const std::string binaryName = executable.filename().string();
    // At least a second; a year stands in for "no limit" so the wait below cannot overflow.
    const double limit = timeoutSeconds >= 1.0 ? std::min(timeoutSeconds, 365.0 * 24 * 3600) : 1.0;
    auto token = std::make_shared<ZorvProcessCancellation>();

    // The watchdog asks the tool to stop at the time-out, and kills it with everything it started
    // when it is still there a grace period later, so the run always comes back.
    std::mutex mutex;
    std::condition_variable finishedChanged;
    // Guarded by the mutex; tells the watchdog that the run is over, whatever its outcome.
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // Testing the flag covers a run that ends before the watchdog starts to wait, as well as
        // wake-ups without cause.
        auto done = [&] { return finished; };
        if (finishedChanged.wait_for(lock, std::chrono::duration<double>(limit), done)) {
            return;
        }
        // The watchdog holds the mutex here, but the running tool does not need it: the calling
        // thread takes it only once the run has returned.
        token->cancel();
        // Ends early when the tool obeys the request, so kill is reached only if the whole grace
        // period passes without the run finishing.
        if (!finishedChanged.wait_for(lock, killGracePeriod, done)) {
            token->kill();
        }
    });

    ZorvSuiteCommandResult result;
    result.transport = ZorvSuiteCommandTransport::cli(binaryName);
    // An error is turned into a result here because it must not leave the function before the join
    // below: destroying a thread that is still joinable ends the program.
    try {
        auto run =
            ZorvProcessRunner::run(executable, arguments, std::nullopt, std::nullopt, true, token, nullptr, true);
        // Both outputs are trimmed before the summary is made, so an output of only white space
        // counts as empty there.
        result.stdout = text::trimmed(run.stdoutString());
        result.stderr = text::trimmed(run.stderrString());
        result.exitCode = run.exitCode;
        result.succeeded = run.exitCode == 0;
        result.summary = extractSummary(result.stdout, result.stderr, binaryName, run.exitCode);
    } catch (const std::exception& error) {
        result.succeeded = false;
        // Marks a run that ended in an exception and so has no exit code of its own; the error's
        // text serves as both error output and summary.
        result.exitCode = -1;
        result.stderr = error.what();
        result.summary = error.what();
    }
    {
        // Setting the flag under the mutex keeps the watchdog from missing the notice between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_all();
    // The watchdog refers to this function's local variables, so it must end before they go away.
    watchdog.join();
    return result;
}

// Tries JSON in the standard output first, then the first line of text that is not blank, and last
// a fixed sentence, so the summary is never empty.
std::string ZorvSuiteCLIBridge::extractSummary(const std::string& stdout, const std::string& stderr,
                                               const std::string& binaryName, std::int32_t exitCode) {
    if (auto parsed = json::parse(stdout)) {
        if (parsed->is_object()) {
            // The order of the keys decides: an object with both "message" and "error" gives the
            // message. Values that are empty or not text are passed over, and an object with none
            // left is treated as plain text below, so {"ok":true} is its own summary.
            for (const char* key : {"summary", "message", "error"}) {
                auto found = parsed->find(key);
                if (found != parsed->end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
                    return found->get<std::string>();
                }
            }
        } else if (parsed->is_array()) {
            // An array is summed up by its length: an empty one from zorvvm gives "zorvvm: 0
            // item(s)".
            return binaryName + ": " + std::to_string(parsed->size()) + " item(s)";
        }
    }
    // Error output is used only when the tool failed and wrote some; a success ignores it, and a
    // silent failure falls back to standard output. Binding a reference avoids a copy and keeps
    // the views from lines valid.
    const std::string& chosen = exitCode != 0 && !stderr.empty() ? stderr : stdout;
    for (auto line : lines(chosen)) {
        // A line of any white space is blank, not only of spaces and tabs: the summary is the line
        // trimmed, and an empty summary says nothing.
        if (auto summary = text::trimmed(line); !summary.empty()) {
            return summary;
        }
    }
    // Reached when the chosen text has no line with content, so the exit code is all that is left
    // to tell.
    if (exitCode != 0) {
        return binaryName + " exited with code " + std::to_string(exitCode) + ".";
    }
    return binaryName + " completed.";
}

// The name ends in the app's stem, "zorvram" for zorvRAM. Listeners must use exactly this name, so
// a change here has to be made on their side too.
std::string ZorvSuiteCLIBridge::dataChangedNotificationName(ZorvSuiteApp app) {
    return "com.vantorel.suite.datachanged." + suiteStem(app);
}

// Posts the name alone, so a listener learns which app's data changed but not what changed, and
// has to read the data again.
void ZorvSuiteCLIBridge::postDataChanged(ZorvSuiteApp app, platform::Announcements& announcements) {
    announcements.post(dataChangedNotificationName(app));
}

} // namespace zorv
