#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QPointF>
#include <QSize>
#include <string>

class QPainter;

namespace zorv::app {

// What the health capsule shows for one state: its title in the interface language and its colour,
// which tints the dot, the title and (faintly) the capsule behind them.
struct ProcessHealthBadgeStyle {
    std::string title;
    ZorvColor colour;
    bool operator==(const ProcessHealthBadgeStyle&) const = default;
};

// The capsule that names a process's health in words and colour. It only displays: the card, the
// inspector header and the tray rows paint it where they need it.
class ProcessHealthBadge {
public:
    ProcessHealthBadge(ProcessHealthState state, ZorvLanguage language) : state_(state), language_(language) {}

    ProcessHealthBadgeStyle badgeStyle() const;
    // The capsule's size: the dot, the title, their spacing and the padding around them.
    QSize sizeHint() const;
    // The narrowest cut that still names the state: the dot and the title's first word with "…" (the
    // whole capsule when the title is one word).
    qreal readableWidth() const;
    // Paints the capsule with its top-left corner at `topLeft`; narrower than its size when
    // `maxWidth` says so, with the title cut short at its end.
    void paint(QPainter& painter, QPointF topLeft, qreal maxWidth = 1e9) const;

private:
    ProcessHealthState state_;
    ZorvLanguage language_;
};

} // namespace zorv::app
