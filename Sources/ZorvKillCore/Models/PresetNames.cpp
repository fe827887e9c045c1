/*
 * Translates fixed English names to Turkish when they are shown, while the stored text stays
 * English. Any other name, or another language, gives the stored text back unchanged.
 */
#include "ZorvKillCore/Models/PresetNames.hpp"

#include "ZorvKillCore/Models/ListeningPortEntry.hpp"

#include <array>
#include <utility>

namespace zorv {

namespace {

// English first, as the lookup key, then Turkish. The key has to equal the stored name to the
// byte, signs such as "≥" and "·" included.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> presetNames{{
    {"Runaway CPU Guard (≥120% · 90s)", "Kaçak CPU Koruması (≥%120 · 90 sn)"},
    {"RAM Spike Guard (≥6 GB · 60s)", "RAM Sıçrama Koruması (≥6 GB · 60 sn)"},
    {"Frozen App Alert (Not Responding · 20s)", "Donmuş Uygulama Uyarısı (Yanıt Vermiyor · 20 sn)"},
    {"Deep Work / AI Mode", "Derin Çalışma / Yapay Zekâ Modu"},
    {"Maximum RAM Recovery", "Azami RAM Kurtarma"},
    {"Custom Rule", "Özel Kural"},
}};

} // namespace

// In Turkish "Custom Rule" gives "Özel Kural", but "custom rule" comes back as it is, since case
// counts.
std::string presetDisplayName(std::string_view storedName, ZorvLanguage language) {
    if (language == ZorvLanguage::tr) {
        for (const auto& [english, turkish] : presetNames) {
            if (storedName == english) {
                return std::string(turkish);
            }
        }
    }
    return std::string(storedName);
}

std::string hiddenOwnerDisplayName(std::string_view storedName, ZorvLanguage language) {
    if (language == ZorvLanguage::tr && storedName == ListeningPortEntry::hiddenOwnerName) {
        return "başka bir kullanıcı";
    }
    return std::string(storedName);
}

} // namespace zorv
