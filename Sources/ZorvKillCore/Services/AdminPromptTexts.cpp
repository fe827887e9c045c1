#include "ZorvKillCore/Services/AdminPromptTexts.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv {

std::string noAuthenticationAgentMessage() {
    return zorvText("No polkit authentication agent runs in this session, so nothing can ask for the administrator "
                    "password. Start the desktop's authentication agent and try again.",
                    "Bu oturumda çalışan bir polkit kimlik doğrulama aracısı yok; yönetici parolasını soracak bir şey "
                    "bulunmuyor. Masaüstünün kimlik doğrulama aracısını başlatıp yeniden deneyin.");
}

} // namespace zorv
