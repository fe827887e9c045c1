#pragma once

#include "ZorvKit/UI/ZorvFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvPanelPlacement.hpp"

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

namespace zorv {

// Shows one view at a time in a floating panel and takes it away again. The panel is made on the first
// showing and kept; it opens at an anchor rectangle or centred on the screen under the pointer, takes
// the keyboard, and closes on Escape, on `hide`, on `toggle` while shown and, when asked, as soon as
// another window takes the keyboard. Every closing calls `onDismiss`. GUI thread only.
class ZorvFloatingPanelController : public QObject {
    Q_OBJECT
public:
    // Makes the view to show; the panel takes it over.
    using ContentBuilder = std::function<QWidget*()>;

    ZorvFloatingPanelController(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss = {},
                                QObject* parent = nullptr);
    ~ZorvFloatingPanelController() override;

    bool isVisible() const;

    // `anchorFrame` is in Qt's desktop coordinates (y downwards); the panel's lower-left corner goes to
    // the anchor's lower-left corner, unclamped. Without an anchor, `centeredOnActiveScreen` centres it
    // 40 points above the middle of the usable area of the screen under the pointer; with neither, the
    // panel stays where it was.
    void show(bool centeredOnActiveScreen, const std::optional<QRect>& anchorFrame, const ContentBuilder& content);
    void toggle(bool centeredOnActiveScreen, const std::optional<QRect>& anchorFrame, const ContentBuilder& content);
    void hide();

    QSize size() const { return size_; }
    // The panel, none before the first showing.
    ZorvFloatingPanel* panel() const { return panel_.get(); }

    // The top-left corner (Qt's coordinates) at which a panel of `size` opens on the current screens,
    // or none to leave it in place.
    static std::optional<QPoint> placement(QSize size, bool centeredOnActiveScreen,
                                           const std::optional<QRect>& anchorFrame);

private:
    ZorvFloatingPanel& ensurePanel();
    void resignedKey();
    void orderOutAndDismiss();

    QSize size_;
    bool dismissOnResignKey_;
    std::function<void()> onDismiss_;
    std::unique_ptr<ZorvFloatingPanel> panel_;
};

} // namespace zorv
