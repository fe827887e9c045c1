#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"

#include <QWidget>
#include <functional>
#include <string>

namespace zorv {

class ZorvCapsuleLabel;
struct ZorvVirtualMemoryCardModel;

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

private:
    ZorvCapsuleLabel* capsule_;
    std::function<void()> onTap_;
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

private:
    QWidget* makeContent(const ZorvVirtualMemorySummary& summary, const ZorvColor& accentColour);
    QWidget* makeHeader(const ZorvVirtualMemoryCardModel& model);
    void runCommand(int kind);
    void openDiskLab();

    ZorvLanguage language_;
    ZorvSuiteApp sourceApp_;
    OnFeedback onFeedback_;
};

} // namespace zorv
