/*
 * Words the outcome of process actions as strings for the caller to print; nothing here writes to
 * a console. `toolMessages` assembles the lines for a batch from `toolMessage` and `endedLine`,
 * while `sparedLine` and `leftSomeUnended` answer separate questions about what was left running.
 * `postDataChanged` stands apart and only posts a system announcement.
 */
#include "ZorvKillCLI/ToolActions.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

#include <algorithm>

namespace zorv::cli {

void postDataChanged() {
    platform::Announcements::system().post("com.vantorel.suite.datachanged.zorvkill");
}

std::string toolMessage(const ProcessActionAttempt& attempt) {
    const auto& result = attempt.result;
    // The two priority changes are left out because they send no signal: when one of them is
    // denied, it keeps the message its own result carries.
    const bool signalDenied = !result.succeeded && result.requiresAdminPrivilege &&
                              result.action != KillAction::throttleLowPriority &&
                              result.action != KillAction::restoreNormalPriority;
    if (!signalDenied) {
        return result.message;
    }
    const std::string who = attempt.process.name + " (PID " + std::to_string(attempt.process.pid) + ")";
    return zorvText("Permission denied for " + who +
                        ". Run the command again with sudo to act on another user's process.",
                    who + " için yetki reddedildi. Başka bir kullanıcının sürecine işlem yapmak için komutu sudo "
                          "ile yeniden çalıştırın.");
}

std::string sparedLine(const SparedHolder& holder) {
    std::string why;
    // There is no default case, so a new reason needs its own case here; without one `why` stays
    // empty and the sentence ends in "running: .".
    switch (holder.reason) {
    case SparedHolderReason::ancestor:
        why = "it is one of the processes this command was started from";
        break;
    case SparedHolderReason::processGroup:
        why = "it shares a process group with this command or one that started it, such as the other side of a "
              "pipe";
        break;
    case SparedHolderReason::session:
        why = "it is in this command's session";
        break;
    case SparedHolderReason::unknownLineage:
        why = "it could not be told apart from this command's own session";
        break;
    }
    return "Left " + holder.processName + " (PID " + std::to_string(holder.pid) + ") running: " + why + ".";
}

std::optional<std::string> endedLine(const std::vector<ProcessActionAttempt>& ended) {
    if (ended.empty()) {
        return std::nullopt;
    }
    if (ended.size() == 1) {
        return ended.front().result.message;
    }
    // Two processes give "a (PID 10), b (PID 11)" after a count of 2. Both languages share this
    // list, so it holds only names and numbers.
    std::string names;
    for (const auto& attempt : ended) {
        names +=
            (names.empty() ? "" : ", ") + attempt.process.name + " (PID " + std::to_string(attempt.process.pid) + ")";
    }
    const std::string count = std::to_string(ended.size());
    return zorvText(count + " of the matching processes had already ended on their own: " + names + ".",
                    "Eşleşen süreçlerden " + count + " tanesi kendiliğinden sonlanmıştı: " + names + ".");
}

std::vector<std::string> toolMessages(const ProcessActionBatchResult& batch) {
    std::vector<std::string> messages;
    // The extra place is for the single line about processes that had already ended.
    messages.reserve(batch.attempts.size() + 1);
    for (const auto& attempt : batch.attempts) {
        messages.push_back(toolMessage(attempt));
    }
    if (auto line = endedLine(batch.ended)) {
        messages.push_back(std::move(*line));
    }
    return messages;
}

// Looks at the attempts only, not at `ended`, and gives false for a batch without attempts.
bool leftSomeUnended(const ProcessActionBatchResult& batch) {
    return std::any_of(batch.attempts.begin(), batch.attempts.end(),
                       [](const ProcessActionAttempt& attempt) { return attempt.result.incomplete; });
}

} // namespace zorv::cli
