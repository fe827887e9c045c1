#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/UI/ZorvOffloadProgressPresentation.hpp"

#include <QWidget>
#include <functional>

namespace zorv {

// The RAM app's smart offload step by step: header row, progress bar, detail line and, in the full
// layout, the four step pills. Cancel is offered while it runs and a close button once it stopped,
// each only when the host gives the action.
class ZorvOffloadProgressBanner : public QWidget {
    Q_OBJECT
public:
    ZorvOffloadProgressBanner(const ZorvRAMOffloadLiveProgress& progress, ZorvLanguage language, bool compact,
                              std::function<void()> onCancel, std::function<void()> onDismiss,
                              QWidget* parent = nullptr);

    const ZorvOffloadProgressModel& model() const { return model_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader(bool compact, ZorvLanguage language);
    QWidget* makePills();

    ZorvOffloadProgressModel model_;
    bool compact_;
    std::function<void()> onCancel_;
    std::function<void()> onDismiss_;
};

} // namespace zorv
