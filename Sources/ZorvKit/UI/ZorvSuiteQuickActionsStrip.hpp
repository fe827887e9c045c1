#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsPresentation.hpp"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QHBoxLayout;

namespace zorv {

class ZorvCapsuleLabel;

// A row of chips that trigger features of the sibling RAM, process-control and sensor apps, each
// sending one suite command and reporting its outcome text to `onFeedback`. Without any present
// sibling the strip is empty and takes no room. It follows new figures in place: a chip stays the same
// widget while the strip shows it, so a press held on it (or the keyboard on it) lives through a change.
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

    // Shows the chips for new figures (or another language), each chip kept where one stays.
    void follow(const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                const std::optional<ZorvKillLiveStatus>& killStatus, ZorvLanguage language);

    const ZorvSuiteQuickActionsModel& model() const { return model_; }
    bool isEmpty() const { return model_.chips.empty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The chip at `place` of the model, whichever chip the model has there when it is pressed.
    ZorvCapsuleLabel* makeChip(std::size_t place);
    void showModel();
    void press(const ZorvQuickActionChip& chip);

    ZorvSuiteApp currentApp_;
    ZorvLanguage language_;
    bool compact_;
    OnFeedback onFeedback_;
    ZorvSuiteQuickActionsModel::Presence present_;
    ZorvSuiteQuickActionsModel model_;
    QWidget* scroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* chipRow_ = nullptr;
    ZorvCapsuleLabel* title_ = nullptr;
    std::vector<ZorvCapsuleLabel*> chips_;
};

} // namespace zorv
