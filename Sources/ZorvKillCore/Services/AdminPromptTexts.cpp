/*
 * Turns the outcome of an administrator prompt into two separate texts: a message for the screen
 * in English or Turkish, and the system's own words for the log. Both functions switch over the
 * same outcomes, so a new outcome has to be placed in each of them.
 */
#include "ZorvKillCore/Services/AdminPromptTexts.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

namespace zorv {

std::string noAuthenticationAgentMessage() {
    return zorvText("No polkit authentication agent runs in this session, so nothing can ask for the administrator "
                    "password. Start the desktop's authentication agent and try again.",
                    "Bu oturumda çalışan bir polkit kimlik doğrulama aracısı yok; yönetici parolasını soracak bir şey "
                    "bulunmuyor. Masaüstünün kimlik doğrulama aracısını başlatıp yeniden deneyin.");
}

std::string adminAuthorizationCancelledMessage() {
    return zorvText("Administrator authorization cancelled.", "Yönetici doğrulaması iptal edildi.");
}

std::string adminPromptRefusedMessage() {
    return zorvText("The administrator action was not allowed: polkit refused it or did not answer. Nothing was "
                    "done; the log has pkexec's own message.",
                    "Yönetici işlemine izin verilmedi: polkit reddetti veya yanıt vermedi. Hiçbir şey yapılmadı; "
                    "pkexec'in kendi iletisi günlükte.");
}

// An empty result means that the command ran, not that it succeeded.
std::optional<std::string> adminPromptOutcomeMessage(const platform::AdminCommandResult& outcome) {
    using Outcome = platform::AdminCommandResult::Outcome;
    // There is no default case, so a compiler that checks enum switches can point out an outcome
    // not handled here.
    switch (outcome.outcome) {
    case Outcome::dismissed:
        return adminAuthorizationCancelledMessage();
    case Outcome::unavailable:
        // For this outcome `description` is put into the sentence as the name of what is not
        // installed; for `failedToStart` the log function uses the same field as the reason.
        return zorvText("Cannot ask for administrator rights: " + outcome.description + " is not installed.",
                        "Yönetici yetkisi istenemiyor: " + outcome.description + " kurulu değil.");
    case Outcome::failedToStart:
        return zorvText("The administrator prompt could not be started. Nothing was done; the log has the reason.",
                        "Yönetici istemi başlatılamadı. Hiçbir şey yapılmadı; nedeni günlükte.");
    case Outcome::noAgent:
        return noAuthenticationAgentMessage();
    case Outcome::refused:
        return adminPromptRefusedMessage();
    case Outcome::finished:
        break;
    }
    return std::nullopt;
}

std::string adminPromptLogDetail(const platform::AdminCommandResult& outcome) {
    using Outcome = platform::AdminCommandResult::Outcome;
    // The source depends on how far the prompt got: a failed start is told by `description`, a
    // refusal or an absent agent by what was written to standard error.
    switch (outcome.outcome) {
    case Outcome::failedToStart:
        return text::trimmed(outcome.description);
    case Outcome::refused:
    case Outcome::noAgent:
        return text::trimmed(outcome.standardError);
    // A dismissal, a tool that is not installed and a finished command add no detail; the caller
    // gets an empty string.
    case Outcome::dismissed:
    case Outcome::unavailable:
    case Outcome::finished:
        break;
    }
    return {};
}

} // namespace zorv
