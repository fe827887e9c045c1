#pragma once

#include "ZorvPlatform/ChildProcess.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The outcome of one run. A non-zero exit is a normal result; callers decide what it means.
// A child ended by a signal gets 128 + the signal's number (as shells report it) and a line naming
// the signal at the end of `stderr`, so it never reads as a success.
struct ZorvProcessResult {
    std::int32_t exitCode = 0;
    std::string stdout; // bytes: whole, or the last 32,768 unless full capture was asked for
    std::string stderr; // bytes: the last 32,768 at most

    // The outputs as text, every ill-formed UTF-8 sequence replaced by U+FFFD.
    std::string stdoutString() const;
    std::string stderrString() const;

    bool operator==(const ZorvProcessResult&) const = default;
};

// The runner's error. `what()` is the description in the interface language of the moment it was made.
class ZorvProcessError : public std::exception {
public:
    enum class Kind { binaryNotFound, nonZeroExit, cancelled };

    static ZorvProcessError binaryNotFound(std::string name);
    static ZorvProcessError nonZeroExit(std::int32_t code, std::string stderr);
    static ZorvProcessError cancelled();

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    std::int32_t code() const { return code_; }
    const std::string& standardError() const { return stderr_; }

    // The description in the current interface language.
    std::string errorDescription() const;
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const ZorvProcessError& other) const {
        return kind_ == other.kind_ && name_ == other.name_ && code_ == other.code_ && stderr_ == other.stderr_;
    }

private:
    ZorvProcessError(Kind kind, std::string name, std::int32_t code, std::string stderr);

    Kind kind_;
    std::string name_;
    std::int32_t code_ = 0;
    std::string stderr_;
    std::string description_;
};

// A cancellation token shared between a run and whoever may stop it. Once cancelled it stays so.
class ZorvProcessCancellation {
public:
    ZorvProcessCancellation() = default;

    bool isCancelled() const;

    // Sets the flag and, when a child is attached and has not been reaped, asks it to terminate
    // (SIGTERM, not a kill). Safe from any thread, any number of times.
    void cancel();

    // The last resort after an ignored termination request: sets the flag and ends the attached child
    // at once (SIGKILL), with its whole process group when it was started as the leader of one.
    void kill();

    // Holds the started child weakly; terminates (or kills, after `kill`) it at once when the token
    // is already cancelled, so a cancel that lands while the child is being started still ends it.
    void attach(const std::shared_ptr<platform::ChildProcess>& process);

private:
    mutable std::mutex mutex_; // guards the flags and the attached child, so cancel, kill and attach are one step each
    bool cancelled_ = false;
    bool killed_ = false;
    std::weak_ptr<platform::ChildProcess> process_;
};

// The one way the programs start a child process.
class ZorvProcessRunner {
public:
    static constexpr std::size_t tailLimit = 32768;

    using OutputCallback = std::function<void(const std::string& text)>;

    // Starts `executable` (absolute; no search) with `arguments`, standard input the null device,
    // and blocks until it exits. `environment` pairs are set over this program's environment.
    // `onOutput` gets each piece of standard output and standard error read while the child runs that
    // is well-formed UTF-8 on its own, and the rest of standard output read after the exit.
    // Throws ZorvProcessError::cancelled when the token is cancelled before the start or is found
    // cancelled after the exit, and std::system_error, unchanged, when the child cannot be started.
    // With `ownProcessGroup` the child leads a process group of its own, so a token's `kill` also
    // ends what it started (a helper still holding the output pipes would keep the run waiting).
    static ZorvProcessResult run(const std::filesystem::path& executable,
                                 const std::vector<std::string>& arguments = {},
                                 const std::optional<std::filesystem::path>& workingDirectory = std::nullopt,
                                 const std::optional<std::map<std::string, std::string>>& environment = std::nullopt,
                                 bool captureFullStdout = false,
                                 const std::shared_ptr<ZorvProcessCancellation>& cancellation = nullptr,
                                 const OutputCallback& onOutput = nullptr, bool ownProcessGroup = false);
};

} // namespace zorv
