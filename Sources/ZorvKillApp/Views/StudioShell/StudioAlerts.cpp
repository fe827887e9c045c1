/*
 * Mirrors the view model's two pending actions as message boxes on the window. sync makes, rewords
 * or removes the boxes when one of these actions or the language changes. An answer goes back
 * through answered, which confirms the action or clears it in the view model; the box is then
 * removed by the change this brings about, not by the answer itself.
 */
#include "ZorvKillApp/Views/StudioShell/StudioAlerts.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioAlertRoom.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace zorv::app {

namespace {} // namespace

StudioAlerts::StudioAlerts(KillStudioViewModel& viewModel, QWidget& window)
    : QObject(&window), viewModel_(viewModel), window_(window) {
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::pendingConfirmation ||
            property == KillStudioProperty::pendingAdminEscalation || property == KillStudioProperty::language) {
            sync();
        }
    });
    // An action may already be pending before the connection exists, and would get no box without
    // this first call.
    sync();
}

StudioAlerts::~StudioAlerts() {
    // The boxes are children of the window and not of this object, so they would stay behind
    // without this.
    delete confirmation_.data();
    delete administrator_.data();
}

QMessageBox* StudioAlerts::confirmation() const {
    return confirmation_.data();
}
QMessageBox* StudioAlerts::administrator() const {
    return administrator_.data();
}

void StudioAlerts::sync() {
    const auto& pending = viewModel_.pendingConfirmation();
    if (pending) {
        confirmation_ = present(confirmation_.data(), true);
    } else if (confirmation_) {
        // The change may come from the box's own button signal, so the box is not deleted on the
        // spot. The pointer is cleared at once so that a new action gets a new box.
        confirmation_->deleteLater();
        confirmation_ = nullptr;
    }
    const auto& escalation = viewModel_.pendingAdminEscalation();
    if (escalation) {
        administrator_ = present(administrator_.data(), false);
    } else if (administrator_) {
        administrator_->deleteLater();
        administrator_ = nullptr;
    }
}

QMessageBox* StudioAlerts::present(QMessageBox* box, bool confirmation) {
    // The matching action must be pending, since the optional is read without a check.
    const PendingProcessAction& pending =
        confirmation ? *viewModel_.pendingConfirmation() : *viewModel_.pendingAdminEscalation();
    const studioShell::AlertTexts texts = confirmation
                                              ? studioShell::confirmationAlert(pending, viewModel_.language())
                                              : studioShell::administratorAlert(pending, viewModel_.language());
    const bool made = box == nullptr;
    if (made) {
        box = new QMessageBox(&window_);
        box->setObjectName(confirmation ? "confirmProcessAction" : "administratorPrivilegesRequired");
        box->setIcon(QMessageBox::Warning);
        box->setWindowModality(Qt::WindowModal);
        // The buttons start without text because their titles are set further down on every call,
        // which is also how an open box follows a language change.
        auto* cancel = box->addButton(QString(), QMessageBox::RejectRole);
        auto* act = box->addButton(QString(), QMessageBox::DestructiveRole);
        act->setObjectName("act");
        cancel->setObjectName("cancel");
        // Escape and the default choice both fall on cancel, so the destructive button has to be
        // picked on purpose.
        box->setEscapeButton(cancel);
        box->setDefaultButton(cancel);
        screen::DialogKeyboard::follow(*box);
        connect(box, &QMessageBox::buttonClicked, this,
                [this, confirmation, act](QAbstractButton* button) { answered(confirmation, button == act); });
        // Closed without a button (the window manager's close): a dismissal.
        connect(box, &QDialog::rejected, this, [this, confirmation, box] {
            // Cancel has the reject role, so clicking it also emits rejected; clickedButton is set
            // by then, which keeps the answer from being given twice.
            if (box->clickedButton() == nullptr) {
                answered(confirmation, false);
            }
        });
    }
    // The message names the process and its user as they come from outside. The box lays itself out anew
    // when its message first comes, so the room is given once the message is there, and the message set
    // again for the box to size itself in that room.
    setPlainMessageTexts(*box, qText(texts.title), qText(texts.title), qText(texts.message));
    giveAlertRoom(*box, qText(texts.title));
    box->setInformativeText(qText(texts.message));
    box->findChild<QPushButton*>("cancel")->setText(qText(texts.cancelTitle));
    box->findChild<QPushButton*>("act")->setText(qText(texts.confirmTitle));
    // A box already open was just reworded. open returns at once, and the answer comes later
    // through the signals connected above.
    if (made) {
        box->open();
    }
    return box;
}

void StudioAlerts::answered(bool confirmation, bool accepted) {
    if (confirmation) {
        if (accepted) {
            viewModel_.confirmPendingAction(); // nothing when the pair was cleared meanwhile
        } else if (viewModel_.pendingConfirmation()) {
            // Reached only while the action is still pending, so one cleared in the meantime is
            // not cleared again.
            viewModel_.pendingConfirmation.set(std::nullopt);
        }
        return;
    }
    if (accepted) {
        viewModel_.confirmAdminEscalation();
    } else if (viewModel_.pendingAdminEscalation()) {
        viewModel_.pendingAdminEscalation.set(std::nullopt);
    }
}

} // namespace zorv::app
