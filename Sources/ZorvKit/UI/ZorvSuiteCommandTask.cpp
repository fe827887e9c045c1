#include "ZorvKit/UI/ZorvSuiteCommandTask.hpp"

#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/UI/ZorvObjectMailbox.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <QCoreApplication>
#include <optional>

namespace zorv {

namespace {
constexpr double commandTimeoutSeconds = 45;
}

void runSuiteCommandInBackground(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                                 std::function<void(const ZorvSuiteCommandResult&)> onMain) {
    runSuiteCommandInBackground(ZorvSuiteCommandBus::shared(), ZorvWorkPool::shared(), kind, from, to,
                                std::move(onMain));
}

void runSuiteCommandInBackground(const ZorvSuiteCommandBus& bus, ZorvWorkPool& pool, ZorvSuiteCommandKind kind,
                                 ZorvSuiteApp from, ZorvSuiteApp to,
                                 std::function<void(const ZorvSuiteCommandResult&)> onMain) {
    // The result comes back through a receiver of its own on the application, so it is dropped once the
    // application is gone; the receiver goes once it has delivered.
    QObject* receiver = nullptr;
    std::optional<ZorvObjectMailbox> mailbox;
    if (onMain && QCoreApplication::instance() != nullptr) {
        receiver = new QObject(QCoreApplication::instance());
        mailbox.emplace(receiver);
    }
    // The job holds its own copy of the bus (which shares the bus's core and environment), never the
    // program-wide one, which the exit handlers may destroy while the job still runs.
    const bool started = pool.run([bus, kind, from, to, mailbox, receiver, onMain = std::move(onMain)] {
        const ZorvSuiteCommandResult result = bus.execute(kind, from, to, std::nullopt, std::nullopt, std::nullopt,
                                                          false, false, {}, commandTimeoutSeconds);
        if (mailbox) {
            mailbox->post([onMain, result, receiver] {
                onMain(result);
                receiver->deleteLater();
            });
        }
    });
    if (!started && receiver != nullptr) {
        receiver->deleteLater();
    }
}

bool sendSuiteCommandNow(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to) {
    return ZorvSuiteCommandBus::shared().send(kind, from, to, std::nullopt, std::nullopt, std::nullopt, true, true);
}

} // namespace zorv
