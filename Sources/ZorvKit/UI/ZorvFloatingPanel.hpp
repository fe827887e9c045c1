#pragma once

#include "ZorvKit/UI/ZorvWindowDragArea.hpp"

#include <QWidget>
#include <functional>

namespace zorv {

// A borderless panel that floats above ordinary windows (a frameless tool window kept on top) on
// every workspace, with a see-through background, moved by dragging its background. Escape calls `onEscapePressed` and
// goes no further, also when none is set; losing the keyboard to another window calls `onDeactivated`, but
// not to the window manager while it moves the panel for a drag of its background.
class ZorvFloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit ZorvFloatingPanel(QWidget* parent = nullptr);

    std::function<void()> onEscapePressed;
    std::function<void()> onDeactivated;

    // Puts `content` in the panel, filling it, in place of the earlier content (which is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Ends a move by the window manager: the panel has the pointer (or the keyboard) back.
    void endSystemMove();

    QWidget* content_ = nullptr;
    ZorvWindowMoveGesture moveGesture_;
    // The window manager moves the panel: it holds the keyboard meanwhile, which is no deactivation.
    bool systemMoving_ = false;
};

} // namespace zorv
