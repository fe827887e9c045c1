#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace zorv {
class ZorvButton;
class ZorvElidedLabel;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;

// The sheet showing an inspected startup file's text, 660 by 480 points, with Copy XML and Close. It
// follows the view model's inspected content; closing it by any means clears the content and then
// the title.
class PlistInspectorSheet final : public QDialog {
    Q_OBJECT
public:
    PlistInspectorSheet(KillStudioViewModel& viewModel, QWidget* parent);

    QPlainTextEdit& textArea() { return *text_; }
    void refresh();
    void done(int result) override;

private:
    KillStudioViewModel& viewModel_;
    ZorvElidedLabel* title_ = nullptr;
    ZorvButton* copy_ = nullptr;
    ZorvButton* close_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace zorv::app
