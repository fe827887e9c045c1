/*
 * Turns the grounds for refusing an unlock into a clause in the user's language. The reason comes
 * from the shared item when the refusal holds one, else from the error code of the path. The
 * clauses worded here have no capital and no full stop, so a caller can set them inside a sentence
 * of its own.
 */
#include "ZorvKillCore/Services/UnlockRefusal.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <cerrno>

namespace zorv {

std::string UnlockRefusal::reason(ZorvLanguage language) const {
    return sharedItem ? sharedItemReason(*sharedItem, language) : unresolvedPathReason(unresolved, language);
}

std::string unresolvedPathReason(std::error_code why, ZorvLanguage language) {
    // Only the number is compared, not the error's category, so the code is expected to carry an
    // errno value.
    switch (why.value()) {
    case ENOENT:
        return zorvText("no such file or folder", "böyle bir dosya veya klasör yok", {}, language);
    case ENOTDIR:
        return zorvText("a part of the path is not a folder", "yolun bir parçası klasör değil", {}, language);
    case EACCES:
        return zorvText("a folder on the way may not be searched (permission denied)",
                        "yol üzerindeki bir klasörde arama yapılamıyor (izin verilmedi)", {}, language);
    case ELOOP:
        return zorvText("the path goes round in a loop of symbolic links",
                        "yol, sembolik bağlantılardan oluşan bir döngüde dönüp duruyor", {}, language);
    default:
        // The error category's own text; `language` has no part in it.
        return why.message();
    }
}

std::string sharedItemReason(platform::host::SharedItem kind, ZorvLanguage language) {
    using platform::host::SharedItem;
    switch (kind) {
    case SharedItem::device:
        return zorvText("it is a device, which processes all over the system hold open",
                        "bir aygıttır ve sistemin her yerindeki süreçler onu açık tutar", {}, language);
    case SharedItem::kernelView:
        return zorvText("it is in /dev, /proc or /sys, the kernel's own views of devices and processes",
                        "çekirdeğin aygıt ve süreç görünümleri olan /dev, /proc veya /sys içindedir", {}, language);
    case SharedItem::sharedFolder:
        // Leaves the switch for the shared-folder clause, which is thereby also the result for a
        // value outside the cases.
        break;
    }
    return zorvText("it is a folder the whole system or session shares, and ending everything that uses it would take "
                    "them down",
                    "tüm sistemin veya oturumun paylaştığı bir klasördür; onu kullanan her şeyi sonlandırmak onları da "
                    "çökertir",
                    {}, language);
}

} // namespace zorv
