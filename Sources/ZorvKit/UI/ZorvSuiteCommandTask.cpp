#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"

#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <thread>

namespace zorv {

namespace {
constexpr double commandTimeoutSeconds = 45;
}

void runSuiteCommandInBackground(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                                 std::function<void(const ZorvSuiteCommandResult&)> onMain) {
    std::thread([kind, from, to, onMain = std::move(onMain)] {
        const ZorvSuiteCommandResult result = ZorvSuiteCommandBus::shared().execute(
            kind, from, to, std::nullopt, std::nullopt, std::nullopt, false, false, {}, commandTimeoutSeconds);
        if (!onMain || QCoreApplication::instance() == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [onMain, result] { onMain(result); }, Qt::QueuedConnection);
    }).detach();
}

bool sendSuiteCommandNow(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to) {
    return ZorvSuiteCommandBus::shared().send(kind, from, to, std::nullopt, std::nullopt, std::nullopt, true, true);
}

} // namespace zorv
