// The startup screen's own operation over the view model's action path.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <QPointer>

namespace zorv::app {

void KillStudioViewModel::killStartupItemInstance(const StartupItem& item, KillAction action) {
    if (!item.runningPID) {
        return;
    }
    killByPID({*item.runningPID, item.runningStartTime, item.displayName}, action);
    QPointer<KillStudioViewModel> self(this);
    afterDelay(reloadStartupAfterKillDelay, [self] {
        if (self) {
            self->refreshStartupItems(false);
        }
    });
}

} // namespace zorv::app
