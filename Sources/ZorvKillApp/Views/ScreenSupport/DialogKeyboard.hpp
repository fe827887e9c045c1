#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QDialog;
class QWidget;

namespace zorv::app::screen {

// The keyboard of one modal dialog or sheet, as a keyboard user expects it of any dialog: it takes the
// keyboard when it opens (a window system may leave it on the window below, and an offscreen one
// always does), on `first` when given; once it closes, the keyboard goes back to the control that had
// it when it opened, as long as that control is still shown. Escape stays the dialog's own (it
// rejects). With a `defaultButton`, Return and Enter that no control of the dialog took press the
// focused button when the keyboard is on one, and the default button otherwise: the kit's painted
// buttons are no push buttons, so the dialog's own default handling never sees them.
class DialogKeyboard final : public QObject {
public:
    // Watches `dialog` for its life (the watcher is its child).
    static void follow(QDialog& dialog, QWidget* first = nullptr, QAbstractButton* defaultButton = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogKeyboard(QDialog& dialog, QWidget* first, QAbstractButton* defaultButton);
    void opened();
    void closed();
    bool pressForEnter();

    QDialog& dialog_;
    QPointer<QWidget> first_;
    QPointer<QAbstractButton> defaultButton_;
    QPointer<QWidget> returnTo_;
};

} // namespace zorv::app::screen
