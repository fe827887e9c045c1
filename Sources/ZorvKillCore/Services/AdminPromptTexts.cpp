#include "ZorvKillCore/Services/AdminPromptTexts.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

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

std::optional<std::string> adminPromptOutcomeMessage(const platform::AdminCommandResult& outcome) {
    using Outcome = platform::AdminCommandResult::Outcome;
    switch (outcome.outcome) {
    case Outcome::dismissed:
        return adminAuthorizationCancelledMessage();
    case Outcome::unavailable:
        return zorvText("Cannot ask for administrator rights: " + outcome.description + " is not installed.",
                        "Yönetici yetkisi istenemiyor: " + outcome.description + " kurulu değil.");
    case Outcome::failedToStart:
        return outcome.description;
    case Outcome::noAgent:
        return noAuthenticationAgentMessage();
    case Outcome::finished:
        break;
    }
    return std::nullopt;
}

} // namespace zorv
