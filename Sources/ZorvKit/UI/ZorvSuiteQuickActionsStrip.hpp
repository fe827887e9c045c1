#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsPresentation.hpp"

#include <QWidget>
#include <functional>
#include <string>

namespace zorv {

// A row of chips that trigger features of the sibling RAM, process-control and sensor apps, each
// sending one suite command and reporting its outcome text to `onFeedback`. Without any present
// sibling the strip is empty and takes no room.
class ZorvSuiteQuickActionsStrip : public QWidget {
    Q_OBJECT
public:
    using OnFeedback = std::function<void(const std::string&)>;

    ZorvSuiteQuickActionsStrip(ZorvSuiteApp currentApp, const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                               const std::optional<ZorvKillLiveStatus>& killStatus, ZorvLanguage language, bool compact,
                               OnFeedback onFeedback, QWidget* parent = nullptr);
    // The same with the presence of the siblings given (the standard environment's checks otherwise).
    ZorvSuiteQuickActionsStrip(ZorvSuiteApp currentApp, const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                               const std::optional<ZorvKillLiveStatus>& killStatus, ZorvLanguage language, bool compact,
                               OnFeedback onFeedback, const ZorvSuiteQuickActionsModel::Presence& present,
                               QWidget* parent = nullptr);

    const ZorvSuiteQuickActionsModel& model() const { return model_; }
    bool isEmpty() const { return model_.chips.empty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeChip(const ZorvQuickActionChip& chip);
    void press(const ZorvQuickActionChip& chip);

    ZorvSuiteApp currentApp_;
    ZorvLanguage language_;
    bool compact_;
    OnFeedback onFeedback_;
    ZorvSuiteQuickActionsModel model_;
};

} // namespace zorv
