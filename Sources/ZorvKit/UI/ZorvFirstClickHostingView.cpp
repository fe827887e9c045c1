/*
 * Wraps one content widget without margins and accepts the mouse presses, moves and releases that
 * reach the host. Qt offers an ignored mouse event to the parent widget next, so accepting it ends
 * its way here.
 */
#include "ZorvKit/UI/ZorvFirstClickHostingView.hpp"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace zorv {

ZorvFirstClickHostingView::ZorvFirstClickHostingView(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_ != nullptr) {
        layout->addWidget(content_);
    }
}

void ZorvFirstClickHostingView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ZorvFirstClickHostingView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void ZorvFirstClickHostingView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace zorv
