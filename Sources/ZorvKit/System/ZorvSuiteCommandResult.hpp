#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// How a suite command went out.
class ZorvSuiteCommandTransport {
public:
    enum class Kind {
        cli,                 // the target's command-line tool ran
        liveDaemonSilentIPC, // the envelope was written and announced to the running target
        guiLaunch,           // the envelope was written and the target launched to pick it up
        unavailable,         // nothing was delivered
    };

    // `binaryName` is the file name of the executable that ran.
    static ZorvSuiteCommandTransport cli(std::string binaryName) { return {Kind::cli, std::move(binaryName)}; }
    static ZorvSuiteCommandTransport liveDaemonSilentIPC() { return {Kind::liveDaemonSilentIPC, {}}; }
    static ZorvSuiteCommandTransport guiLaunch() { return {Kind::guiLaunch, {}}; }
    static ZorvSuiteCommandTransport unavailable() { return {Kind::unavailable, {}}; }

    Kind kind() const { return kind_; }
    // Empty for every case but `cli`.
    const std::string& binaryName() const { return binaryName_; }

    bool operator==(const ZorvSuiteCommandTransport&) const = default;

private:
    ZorvSuiteCommandTransport(Kind kind, std::string binaryName) : kind_(kind), binaryName_(std::move(binaryName)) {}

    Kind kind_;
    std::string binaryName_;
};

// The outcome of one delivery. Exit codes: the tool's own for a tool run; otherwise 0 delivered,
// -1 the tool could not be started or was stopped by its time-out, 1 target unreachable, 2 invalid
// target process, 127 no tool and the target not running (or, for a direct tool run, no tool).
struct ZorvSuiteCommandResult {
    bool succeeded = false;
    std::int32_t exitCode = 0;
    std::string stdout; // the tool's output, trimmed; empty when no tool ran
    std::string stderr; // the tool's error output, trimmed; else the bus's technical reason in English
    ZorvSuiteCommandTransport transport = ZorvSuiteCommandTransport::unavailable();
    std::string summary; // one line for the user, in the interface language

    bool operator==(const ZorvSuiteCommandResult&) const = default;
};

} // namespace zorv
