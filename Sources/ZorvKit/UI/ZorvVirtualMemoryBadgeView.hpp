#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zorv {

class ZorvButton;

class ZorvCapsuleLabel;

// The header's one-line capsule about memory beyond physical RAM. A click runs `onTap`, or without
// one brings the RAM app forward (or opens it).
class ZorvVirtualMemoryHeaderPill : public QWidget {
    Q_OBJECT
public:
    ZorvVirtualMemoryHeaderPill(const ZorvVirtualMemorySummary& summary, ZorvLanguage language,
                                std::function<void()> onTap = nullptr, QWidget* parent = nullptr);

    ZorvCapsuleLabel* capsule() const { return capsule_; }
    // A crowded row may narrow the pill: its title then ends with "…" (off by default).
    void setElidable(bool elidable);
    // Shows another summary (or language) on the same pill, so a press or the keyboard on it survives.
    // True when the pill's size may have changed: its title or symbol is another.
    bool setSummary(const ZorvVirtualMemorySummary& summary, ZorvLanguage language);

private:
    ZorvCapsuleLabel* capsule_;
    std::function<void()> onTap_;
    std::optional<ZorvVirtualMemoryPillModel> shown_;
};

// The card that explains physical and virtual memory with two gauges, four stat pills, status
// badges and the RAM app's offload, thaw and Disk Lab buttons.
class ZorvVirtualMemoryGaugeCard : public QWidget {
    Q_OBJECT
public:
    using OnFeedback = std::function<void(const std::string&)>;

    ZorvVirtualMemoryGaugeCard(const ZorvVirtualMemorySummary& summary, ZorvLanguage language,
                               const ZorvColor& accentColour, ZorvSuiteApp sourceApp, OnFeedback onFeedback,
                               QWidget* parent = nullptr);

    // Shows another summary (or language) in place. The buttons stay the same widgets while they do
    // the same things, so a press that began before the update still runs when it is released.
    void setSummary(const ZorvVirtualMemorySummary& summary, ZorvLanguage language);

private:
    QWidget* makeContent();
    QWidget* makeHeader();
    void fill(const ZorvVirtualMemoryCardModel& model);
    void fillBadges(const ZorvVirtualMemoryCardModel& model);
    void fillButtons(const ZorvVirtualMemoryCardModel& model);
    void runCommand(int kind);
    void openDiskLab();

    ZorvLanguage language_;
    ZorvColor accentColour_;
    ZorvSuiteApp sourceApp_;
    OnFeedback onFeedback_;
    QWidget* badges_ = nullptr;
    QWidget* buttons_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* gauges_ = nullptr;
    QWidget* pills_ = nullptr;
    // One button per kind of action, in the order shown; a new title or look is set on the same button.
    std::vector<std::pair<ZorvSuiteCommandKind, ZorvButton*>> actionButtons_;
};

} // namespace zorv
