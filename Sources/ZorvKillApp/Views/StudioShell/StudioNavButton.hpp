#pragma once

#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include <QAbstractButton>

namespace zorv::app {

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    studioShell::SidebarTabItem item_;
};

} // namespace zorv::app
