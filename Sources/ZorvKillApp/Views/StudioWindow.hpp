#pragma once

#include <QMainWindow>

namespace zorv::app {

// The studio window: the one main window of the app, on the ground of the app's palette. The
// screens arrive as its content; closing it leaves the app running, and a reopen brings it back.
class StudioWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's title (plain, the same in every language), default and minimum size.
    static constexpr const char* title = "ZorvKill — by Vantorel";
    static constexpr QSize defaultSize{1260, 790};
    static constexpr QSize minimumContentSize{880, 620};

    explicit StudioWindow(QWidget* parent = nullptr);

    // Shows the window (again), raised above others and asking for the focus.
    void bringToFront();
};

} // namespace zorv::app
