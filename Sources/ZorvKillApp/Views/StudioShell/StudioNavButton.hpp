#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include <QAbstractButton>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace zorv::app {

// A sidebar title as it is set: its text (whole unless even two lines cannot hold it), point size
// and lines.
struct FittedNavTitle {
    std::string text;
    qreal pointSize = 13;
    int lines = 1;
    bool operator==(const FittedNavTitle&) const = default;
};

// One tab of the studio sidebar: symbol, title and count badge on a rounded row that is filled while
// the tab is selected. Painted in one piece; a click selects the tab through the sidebar.
class StudioNavButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit StudioNavButton(studioShell::SidebarTabItem item, QWidget* parent = nullptr);

    const studioShell::SidebarTabItem& item() const { return item_; }
    void setItem(studioShell::SidebarTabItem item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How a title is set in a box of `width` by `height` points: whole at 13 points when it fits, else
    // in a smaller size down to 10.5, else on two lines when the row is tall enough; only a title too
    // long for that ends with "…". A title is set alike whether its tab is selected or not.
    static FittedNavTitle fitTitle(const std::string& title, qreal width, qreal height);
    // The title as it is set at the button's present size.
    FittedNavTitle fittedTitle() const;

    // How many times the button was painted, and how many of those painted its title, since it was made.
    int paints() const { return paints_; }
    int titlePaints() const { return titlePaints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Enter and Return press the focused tab, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A title shortened with "…" shows whole on hover.
    void updateToolTip();
    // The room the title has beside the symbol and the badge.
    QRectF titleRect() const;
    // The count badge's capsule, and the part of the button painted again when the count alone changed.
    QRectF badgeRect() const;
    // The badge's size for the count shown, measured once per count.
    QSizeF shownBadgeSize() const;
    QRect badgeArea() const;

    studioShell::SidebarTabItem item_;
    struct FittedFor {
        std::string title;
        QSizeF room;
        FittedNavTitle fitted;
    };
    mutable std::optional<FittedFor> fitted_;
    struct SizedFor {
        std::string title;
        QSizeF badge;
        QSize size;
    };
    mutable std::optional<SizedFor> sized_;
    mutable std::optional<std::pair<std::int64_t, QSizeF>> badgeSized_;
    // The badge's count and the title, laid out once for each text (a count moves at most refreshes).
    ShapedTextCache texts_;
    int paints_ = 0;
    int titlePaints_ = 0;
};

} // namespace zorv::app
