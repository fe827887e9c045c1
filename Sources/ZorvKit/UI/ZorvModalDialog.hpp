#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <type_traits>

namespace zorv {

// Runs a dialog made with `new` modally and hands it, with how it ended (QDialog::exec's result), to
// `read` once it closes; the dialog is deleted after. A modal dialog runs an event loop of its own, in
// which anything may happen: its parent window may close and take the dialog with it, and `opener`
// (the object whose code opened it, when given) may be destroyed. Then `read` is not called and the
// answer is none, so a caller that gets none returns at once and touches nothing of either.
template <class Dialog, class Read>
auto zorvRunModalDialog(Dialog* dialog, QObject* opener, Read read)
    -> std::optional<std::invoke_result_t<Read&, Dialog&, int>> {
    static_assert(std::is_base_of_v<QDialog, Dialog>);
    const QPointer<Dialog> dialogAlive(dialog);
    const QPointer<QObject> openerAlive(opener);
    const int result = dialog->exec();
    if (!dialogAlive) {
        return std::nullopt;
    }
    const std::unique_ptr<Dialog> owned(dialog);
    if (opener != nullptr && !openerAlive) {
        return std::nullopt;
    }
    return read(*dialog, result);
}

} // namespace zorv
