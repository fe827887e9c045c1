#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv::app {

namespace {

constexpr int iconSide = 64;

// The symbol in the app's accent (the danger colour while problems show), with the problem count on
// a badge in the corner: a tray icon has no room for text beside it.
QIcon labelIcon(const studioShell::MenuBarLabel& label) {
    QPixmap pixmap(iconSide, iconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour =
        toQColor(label.isProblemCount ? ZorvGlassTokens::danger : ZorvProductPalette::deepCrimson.accentColor());
    paintSymbolGlyph(painter, QRectF(4, 4, iconSide - 8, iconSide - 8), label.symbol, colour);
    if (label.isProblemCount) {
        const QRectF badge(iconSide * 0.45, iconSide * 0.45, iconSide * 0.55, iconSide * 0.55);
        painter.setBrush(toQColor(ZorvGlassTokens::textPrimary));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(badge);
        painter.setFont(zorvMonospacedFont(22, QFont::Bold));
        painter.setPen(colour);
        painter.drawText(badge, Qt::AlignCenter, QString::fromStdString(label.text));
    }
    painter.end();
    return QIcon(pixmap);
}

// The free area of the screen that holds `anchor`, else of the first screen.
QRect freeAreaAround(const QRect& anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QPoint trayPopoverOrigin(const QRect& anchor, const QSize& size, const QRect& freeArea) {
    if (!freeArea.isValid()) {
        return {anchor.center().x() - size.width() / 2, anchor.bottom() + 4};
    }
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.bottom() + 4;
    if (y + size.height() - 1 > freeArea.bottom()) {
        y = anchor.top() - 4 - size.height();
    }
    x = std::clamp(x, freeArea.left(), std::max(freeArea.left(), freeArea.right() + 1 - size.width()));
    y = std::clamp(y, freeArea.top(), std::max(freeArea.top(), freeArea.bottom() + 1 - size.height()));
    return {x, y};
}

StudioTrayExtra::StudioTrayExtra(KillStudioViewModel& viewModel, QSystemTrayIcon& icon,
                                 std::function<void()> onOpenStudio, std::function<void()> onQuit, QObject* parent)
    : QObject(parent), viewModel_(viewModel), onOpenStudio_(std::move(onOpenStudio)), onQuit_(std::move(onQuit)),
      icon_(icon) {
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            togglePopover();
        }
    });
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::settings || property == KillStudioProperty::snapshot ||
            property == KillStudioProperty::thermalBattery) {
            refreshLabel();
        }
    });
    // The panel and the crosshair need the keyboard, which an open popup keeps: it closes first.
    connect(&viewModel_, &KillStudioViewModel::instrumentOpening, this, [this] {
        if (window_ && window_->isVisible()) {
            window_->hide();
        }
    });
    refreshLabel();
}

StudioTrayExtra::~StudioTrayExtra() {
    if (window_) {
        window_->removeEventFilter(this);
    }
}

MenuBarKillPopoverView* StudioTrayExtra::popover() const {
    return popover_;
}

void StudioTrayExtra::refreshLabel() {
    auto label = studioShell::menuBarLabel(viewModel_.menuBarProblemBadge(), viewModel_.menuBarTelemetrySummary());
    if (labelShown_ && label == label_) {
        return;
    }
    // The icon shows the text only as a problem count; a telemetry text that moved changes the tooltip
    // alone, and the tray is not sent the same icon again.
    const bool sameIcon = labelShown_ && label.symbol == label_.symbol &&
                          label.isProblemCount == label_.isProblemCount &&
                          (!label.isProblemCount || label.text == label_.text);
    label_ = std::move(label);
    labelShown_ = true;
    if (!sameIcon) {
        icon_.setIcon(iconFor(label_));
    }
    icon_.setToolTip(label_.text.empty() ? QStringLiteral("ZorvKill")
                                         : QStringLiteral("ZorvKill — ") + QString::fromStdString(label_.text));
}

const QIcon& StudioTrayExtra::iconFor(const studioShell::MenuBarLabel& label) {
    studioShell::MenuBarLabel drawn = label;
    if (!drawn.isProblemCount) {
        drawn.text.clear();
    }
    const auto kept =
        std::find_if(icons_.begin(), icons_.end(), [&drawn](const auto& icon) { return icon.first == drawn; });
    if (kept != icons_.end()) {
        return kept->second;
    }
    constexpr std::size_t keptIcons = 12;
    if (icons_.size() >= keptIcons) {
        icons_.erase(icons_.begin());
    }
    QIcon icon = labelIcon(drawn);
    return icons_.emplace_back(std::move(drawn), std::move(icon)).second;
}

void StudioTrayExtra::togglePopover() {
    if (window_ && window_->isVisible()) {
        window_->hide();
        return;
    }
    showPopover();
}

void StudioTrayExtra::showPopover() {
    if (!window_) {
        window_ = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window_->setObjectName("menuBarPopoverWindow");
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is exactly as large as the popover, which follows its rows; each change of size
        // places it again (see eventFilter), so rows that fill in after it opened never push it off
        // the screen.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        window_->installEventFilter(this);
        const auto hideThen = [this](const std::function<void()>& action) {
            return [this, action] {
                window_->hide();
                if (action) {
                    action();
                }
            };
        };
        popover_ =
            new MenuBarKillPopoverView(viewModel_, hideThen(onOpenStudio_), hideThen(onQuit_), nullptr, window_.get());
        layout->addWidget(popover_);
        // The open popup holds the keyboard, so the X server hands the two global hot keys to it instead
        // of to their grabs: it answers them as the grabs would (Alt with Super, Qt's Meta).
        auto* quickKill = new QShortcut(QKeySequence(Qt::ALT | Qt::META | Qt::Key_K), window_.get());
        connect(quickKill, &QShortcut::activated, this, [this] { viewModel_.toggleQuickKillHUD(); });
        auto* crosshair = new QShortcut(QKeySequence(Qt::ALT | Qt::META | Qt::Key_X), window_.get());
        connect(crosshair, &QShortcut::activated, this, [this] { viewModel_.toggleCrosshairTargeting(); });
    }
    anchor_ = icon_.geometry().isValid() ? icon_.geometry() : QRect(QCursor::pos(), QSize(1, 1));
    // Its final size first: the layouts settle the rows the popover holds now.
    window_->ensurePolished();
    window_->layout()->activate();
    placePopover();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void StudioTrayExtra::placePopover() {
    window_->move(trayPopoverOrigin(anchor_, window_->size(), freeAreaAround(anchor_)));
}

bool StudioTrayExtra::eventFilter(QObject* watched, QEvent* event) {
    if (window_ && watched == window_.get() && event->type() == QEvent::Resize) {
        placePopover();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zorv::app
