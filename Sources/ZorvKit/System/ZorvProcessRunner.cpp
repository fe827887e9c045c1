/*
 * Runs one child process to its end and turns its output and exit status into a result or an
 * exception. run starts the child, attaches the cancellation token to it, collects its output in a
 * BoundedBuffer through the communicate callback, then waits for the status. The token may be used
 * from other threads meanwhile, so its mutex covers both the flags and the weak child reference.
 * run asks the token before the start and again after the exit, so a cancelled run ends in an
 * exception even when the child exited normally.
 */
#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {
namespace {

bool isWellFormedUtf8(std::string_view bytes) {
    // Repair leaves well-formed text untouched and changes anything else.
    return text::repairUtf8(bytes) == bytes;
}

// The captured outputs of one run. Only the thread running the child appends to it, so it needs no lock.
class BoundedBuffer {
public:
    explicit BoundedBuffer(bool keepFullStdout) : keepFullStdout_(keepFullStdout) {}

    // Trimming follows each append, so a trimmed buffer exceeds the limit by one piece at most:
    // 32,000 bytes held plus 4,000 new make 36,000, and the oldest 3,232 are dropped.
    void append(platform::ChildOutputStream stream, std::string_view bytes) {
        if (stream == platform::ChildOutputStream::standardOutput) {
            out_.append(bytes);
            if (!keepFullStdout_) {
                trim(out_);
            }
        } else {
            err_.append(bytes);
            trim(err_);
        }
    }

    // Moves the bytes out, so take each output once, after the last append.
    std::string takeOut() { return std::move(out_); }
    std::string takeErr() { return std::move(err_); }

    // Keeps the newest `tailLimit` bytes; a buffer at or below the limit is left alone.
    static void trim(std::string& buffer) {
        if (buffer.size() > ZorvProcessRunner::tailLimit) {
            // The cut counts bytes and may split a UTF-8 character at the front; the text
            // accessors of the result repair the remainder.
            buffer.erase(0, buffer.size() - ZorvProcessRunner::tailLimit);
        }
    }

private:
    const bool keepFullStdout_;
    std::string out_;
    std::string err_;
};

} // namespace

std::string ZorvProcessResult::stdoutString() const {
    return text::repairUtf8(stdout);
}

std::string ZorvProcessResult::stderrString() const {
    return text::repairUtf8(stderr);
}

ZorvProcessError::ZorvProcessError(Kind kind, std::string name, std::int32_t code, std::string stderr)
    : kind_(kind), name_(std::move(name)), code_(code), stderr_(std::move(stderr)), description_(errorDescription()) {}

ZorvProcessError ZorvProcessError::binaryNotFound(std::string name) {
    return ZorvProcessError(Kind::binaryNotFound, std::move(name), 0, {});
}

ZorvProcessError ZorvProcessError::nonZeroExit(std::int32_t code, std::string stderr) {
    return ZorvProcessError(Kind::nonZeroExit, {}, code, std::move(stderr));
}

ZorvProcessError ZorvProcessError::cancelled() {
    return ZorvProcessError(Kind::cancelled, {}, 0, {});
}

std::string ZorvProcessError::errorDescription() const {
    switch (kind_) {
    case Kind::binaryNotFound:
        return zorvText("Required executable '" + name_ + "' was not found.",
                        "Gerekli '" + name_ + "' aracı bulunamadı.");
    case Kind::nonZeroExit: {
        // The child's own message wins. When nothing is left after trimming, the code is named
        // instead: empty stderr with code 2 gives "Process exited with code 2."
        auto message = text::trimmed(stderr_);
        if (!message.empty()) {
            return message;
        }
        return "Process exited with code " + std::to_string(code_) + ".";
    }
    case Kind::cancelled:
        return zorvText("Operation cancelled.", "İşlem iptal edildi.");
    }
    return {};
}

bool ZorvProcessCancellation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ZorvProcessCancellation::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // The reference is weak, so a cancel that comes after the run has let go of the child only
    // sets the flag.
    if (auto process = process_.lock()) {
        process->terminate();
    }
}

void ZorvProcessCancellation::kill() {
    std::lock_guard lock(mutex_);
    // Sets both flags: isCancelled() reads only this one, while attach uses killed_ to choose the
    // harder ending.
    cancelled_ = true;
    killed_ = true;
    if (auto process = process_.lock()) {
        process->kill();
    }
}

void ZorvProcessCancellation::attach(const std::shared_ptr<platform::ChildProcess>& process) {
    std::lock_guard lock(mutex_);
    process_ = process;
    // killed_ is tested first because kill() sets cancelled_ as well; in the other order a killed
    // token would only ask the child to terminate.
    if (killed_ && process) {
        process->kill();
    } else if (cancelled_ && process) {
        process->terminate();
    }
}

ZorvProcessResult ZorvProcessRunner::run(const std::filesystem::path& executable,
                                         const std::vector<std::string>& arguments,
                                         const std::optional<std::filesystem::path>& workingDirectory,
                                         const std::optional<std::map<std::string, std::string>>& environment,
                                         bool captureFullStdout,
                                         const std::shared_ptr<ZorvProcessCancellation>& cancellation,
                                         const OutputCallback& onOutput, bool ownProcessGroup) {
    if (cancellation && cancellation->isCancelled()) {
        throw ZorvProcessError::cancelled();
    }
    platform::ChildProcessOptions options{executable, arguments, workingDirectory, environment, ownProcessGroup};
    auto child = platform::ChildProcess::spawn(options); // a launch failure leaves here unchanged
    if (cancellation) {
        // Attached after the start: a cancel that came in since the check above terminates it here.
        cancellation->attach(child);
    }

    BoundedBuffer buffer(captureFullStdout);
    child->communicate([&](platform::ChildOutputStream stream, std::string_view bytes, bool whileRunning) {
        // Stored before the UTF-8 test, so a character split across two pieces is missing from the
        // stream but whole in the captured bytes.
        buffer.append(stream, bytes);
        // Standard error still unread at the exit is kept but not streamed.
        bool streamed = whileRunning || stream == platform::ChildOutputStream::standardOutput;
        if (onOutput && streamed && isWellFormedUtf8(bytes)) {
            onOutput(std::string(bytes));
        }
    });
    auto status = child->wait();

    // Asked only after wait(), so the child has ended before the exception leaves; the output
    // captured so far is dropped with it.
    if (cancellation && cancellation->isCancelled()) {
        throw ZorvProcessError::cancelled();
    }
    ZorvProcessResult result;
    result.stdout = buffer.takeOut();
    result.stderr = buffer.takeErr();
    result.exitCode = status.exitCode;
    if (status.signal) {
        // Signal 9, for example, gives 137.
        result.exitCode = 128 + *status.signal;
        // Ends an unfinished last line first, so the signal message starts on a line of its own.
        if (!result.stderr.empty() && result.stderr.back() != '\n') {
            result.stderr.push_back('\n');
        }
        result.stderr += zorvText("Process was terminated by signal " + status.signalName + ".",
                                  "Süreç " + status.signalName + " sinyaliyle sonlandırıldı.");
        result.stderr.push_back('\n');
        // The added line can push the text over the limit again. Trimming removes from the front,
        // so the message at the end stays.
        BoundedBuffer::trim(result.stderr);
    }
    return result;
}

} // namespace zorv
