#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;

namespace zorv::app {

class KillStudioViewModel;

// The studio window's two process-action alerts: kill confirmation and the administrator offer. Each
// is up exactly while its pending pair in the view model is set; its buttons clear the pair (and act),
// and dismissing it (Escape, closing) only clears it. The alerts stay attached while the window's
// content is torn down.
class StudioAlerts final : public QObject {
    Q_OBJECT
public:
    StudioAlerts(KillStudioViewModel& viewModel, QWidget& window);
    ~StudioAlerts() override;

    // The alert on screen now; none while its pair is not set.
    QMessageBox* confirmation() const;
    QMessageBox* administrator() const;

private:
    void sync();
    QMessageBox* present(QMessageBox* box, bool confirmation);
    void answered(bool confirmation, bool accepted);

    KillStudioViewModel& viewModel_;
    QWidget& window_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMessageBox> administrator_;
};

} // namespace zorv::app
