#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ScreenWindowTarget.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QRect>
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

// What the crosshair shows, worked out apart from the widgets that draw it. Every geometry here is in
// a canvas's own coordinates: Qt's, origin at the canvas's top left, y downwards.
namespace zorv::app::crosshair {

// The crosshair's own colours: a faint dark-red veil, the red outline of the window under the pointer
// and the two label pills.
struct Style {
    static constexpr ZorvColor veil{0.12, 0.03, 0.07, 0.18};
    static constexpr ZorvColor highlightFill{1.0, 0.28, 0.42, 0.18};
    static constexpr ZorvColor highlightStroke{1.0, 0.36, 0.5, 0.95};
    static constexpr ZorvColor accentPill{0.72, 0.12, 0.28, 0.94};
    static constexpr ZorvColor plainPill{0.06, 0.06, 0.06, 0.86};
    static constexpr ZorvColor pillBorder = ZorvColor::white(0.32);
    static constexpr ZorvColor pillText = ZorvColor::white(1.0);
    static constexpr double highlightStrokeWidth = 3;
    static constexpr double highlightRadius = 12;
    static constexpr double instructionPillCentreFromTop = 56;
};

// The instruction along the top of every screen.
std::string instructionText(ZorvLanguage language);

// The label over the window under the pointer: with a title "<owner> — <title> (PID <pid>)", without
// one "<owner> (PID <pid>) — " and the right-click hint.
std::string targetLabel(const ScreenWindowTarget& target, ZorvLanguage language);

// The part of the target's window on the screen at `screenGeometry` (both in the desktop's coordinates),
// moved into that screen's canvas and inset by 2; none when the window is not on that screen.
std::optional<QRectF> highlightFrame(const ScreenWindowTarget& target, const QRect& screenGeometry);

// A pill for text of `textSize` centred on `centre`: as wide as the text plus 28 (at most the canvas
// width less 40) and as high as the text plus 14, kept 20 from the sides and 16 from the top and bottom.
QRectF pillFrame(QSizeF textSize, QPointF centre, QSizeF canvas);

// The label pill's centre: 26 below the highlight's top edge, but at least 98 below the canvas's top
// (clear of the instruction) and at least 36 above its bottom.
QPointF labelCentre(const QRectF& highlight, QSizeF canvas);

// One item of the right-click menu.
struct MenuItem {
    enum class Kind { title, separator, action, cancel };
    Kind kind = Kind::action;
    std::string text;
    KillAction action = KillAction::forceKill;

    bool operator==(const MenuItem&) const = default;
};

// The right-click menu for the window's owner, in order: the disabled owner line, the four kill
// actions, the administrator kill and the cancel item, with separators between the groups.
std::vector<MenuItem> menuItems(const ScreenWindowTarget& target, ZorvLanguage language);

} // namespace zorv::app::crosshair
