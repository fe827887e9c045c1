#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace zorv {
class ZorvElidedLabel;
} // namespace zorv

namespace zorv::app {

struct CrashRawSheetDisplay;

// The raw report sheet: a window-modal dialog of 720 × 520 over the studio window showing the start
// of one report as selectable plain text, with Copy and Close. It holds no state: the screen fills it
// and closes it from the view model's inspected report.
class CrashRawReportSheet final : public QDialog {
public:
    CrashRawReportSheet(std::function<void()> onCopy, std::function<void()> onClose, QWidget* parent = nullptr);
    void show(const CrashRawSheetDisplay& display);
    QString shownText() const;

private:
    ZorvElidedLabel* title_ = nullptr;
    QWidget* copy_ = nullptr;
    QWidget* close_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    std::function<void()> onCopy_;
    std::function<void()> onClose_;
};

} // namespace zorv::app
