#include "ZorvKillApp/Views/StudioShell/StudioHealthCards.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvIconButton.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

void setColour(QLabel& label, const ZorvColor& colour) {
    const QColor ink = toQColor(colour);
    if (label.palette().color(QPalette::WindowText) == ink) {
        return;
    }
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ink);
    label.setPalette(palette);
}

// Qt announces a tooltip change, and the style looks at the widget again, even for the same text.
void setToolTipText(QWidget& widget, const QString& text) {
    if (widget.toolTip() != text) {
        widget.setToolTip(text);
    }
}

// A card's content goes into a glass card that fills the widget.
void wrapInCard(QWidget& owner, qreal padding, QWidget* content) {
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ZorvGlassCard(
        padding, 11, [content] { return content; }, &owner));
}

QHBoxLayout* row(QVBoxLayout* column, int spacing = 0) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    column->addLayout(line);
    return line;
}

// The suite and rescue buttons share the card's width two by two, their labels in the caption style.
// In a narrow sidebar their titles give way to short forms and ellipses, the symbols never.
ZorvButton* cardButton(const std::string& symbol, const QString& title, QWidget* parent) {
    auto* button = new ZorvButton(symbol, title, ZorvGlassButtonStyle{false, true}, parent);
    button->setTitleFitting(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

StudioFreezeRadarCard::StudioFreezeRadarCard(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("freezeRadarCard");
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QFont titleFont = zorvSystemFont(ZorvTextStyle::caption, QFont::Bold);
    auto* titleRow = row(column, 5);
    titleRow->addWidget(new ZorvSymbolIcon("hand.raised.circle.fill", QFontMetricsF(titleFont).height(),
                                           toQColor(ZorvGlassTokens::warning), content));
    title_ = makePlainLabel("", titleFont, ZorvGlassTokens::warning, content);
    titleRow->addWidget(title_, 1);
    // Wrapped over as many lines as it needs; in a sidebar too short for them its last line ends with
    // "…" (the whole text then shows on hover).
    explanation_ = makeElidedLabel("", zorvSystemFont(ZorvTextStyle::caption2), ZorvGlassTokens::textSecondary,
                                   Qt::ElideRight, 12, content);
    // Shown only where hung windows cannot be found; nothing can be granted there, so no button asks.
    column->addWidget(explanation_);
    wrapInCard(*this, 10, content);
    refresh();
}

QSize StudioFreezeRadarCard::sizeHint() const {
    const QSize natural = QWidget::sizeHint();
    if (layout() == nullptr || width() <= 0) {
        return natural;
    }
    return {natural.width(), layout()->totalHeightForWidth(width())};
}

void StudioFreezeRadarCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        updateGeometry();
    }
}

void StudioFreezeRadarCard::refresh() {
    title_->setText(qText(viewModel_.t("Live Freeze Radar", "Canlı Donma Radarı")));
    explanation_->setText(qText(viewModel_.t("'Not Responding' detection needs an X display (X11 or XWayland); this "
                                             "session has none, so hung windows are not found.",
                                             "'Yanıt Vermiyor' tespiti bir X ekranı (X11 veya XWayland) gerektirir; bu "
                                             "oturumda yok, bu yüzden donmuş pencereler bulunamıyor.")));
}

StudioSystemHealthCard::StudioSystemHealthCard(KillStudioViewModel& viewModel,
                                               std::shared_ptr<ZorvSuiteAppEnvironment> suite, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), suite_(std::move(suite)) {
    setObjectName("systemHealthCard");
    wrapInCard(*this, 12, makeContent());
    refresh();
}

QWidget* StudioSystemHealthCard::makeContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QFont caption2 = zorvSystemFont(ZorvTextStyle::caption2);
    const QFont figures2 = zorvMonospacedFont(ZorvTextStyle::caption2);

    auto* header = row(column);
    heading_ =
        makePlainLabel("", zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold), ZorvGlassTokens::textMuted, content);
    // A plain symbol at the heading's size, no frame: the card's framed buttons are its actions.
    pause_ = new ZorvIconButton("pause.fill", toQColor(ZorvGlassTokens::textSecondary),
                                std::ceil(QFontMetricsF(caption2).height() * 0.8), 3, content);
    connect(pause_, &QAbstractButton::clicked, this,
            [this] { viewModel_.isPollingPaused.set(!viewModel_.isPollingPaused()); });
    header->addWidget(heading_);
    header->addStretch(1);
    header->addWidget(pause_);

    auto* cpuRow = row(column);
    cpu_ = makePlainLabel("", zorvMonospacedFont(ZorvTextStyle::caption, QFont::Bold), ZorvGlassTokens::textPrimary,
                          content);
    processes_ = makePlainLabel("", zorvMonospacedFont(ZorvTextStyle::caption, QFont::Bold),
                                ZorvGlassTokens::textPrimary, content);
    processes_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cpuRow->addWidget(cpu_);
    cpuRow->addStretch(1);
    cpuRow->addWidget(processes_);

    auto* memoryRow = row(column);
    memoryRow->addWidget(makePlainLabel("RAM", caption2, ZorvGlassTokens::textSecondary, content));
    memoryRow->addStretch(1);
    memory_ = makePlainLabel("", figures2, ZorvGlassTokens::textSecondary, content);
    memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    memoryRow->addWidget(memory_);

    // A long value keeps a gap to the title, as the stretch between them gives way first.
    auto* virtualRow = row(column, 8);
    virtualMemoryTitle_ = makePlainLabel("", caption2, ZorvGlassTokens::textPrimary, content);
    // On one line; a value too long for the narrow sidebar ends with "…" and shows whole on hover.
    auto* virtualValue = makeElidedLabel("", figures2, ZorvGlassTokens::textMuted, Qt::ElideRight, 1, content);
    virtualValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    virtualMemoryValue_ = virtualValue;
    virtualRow->addWidget(virtualMemoryTitle_);
    virtualRow->addStretch(1);
    virtualRow->addWidget(virtualMemoryValue_);

    sensorRow_ = new QWidget(content);
    auto* sensorLine = new QHBoxLayout(sensorRow_);
    sensorLine->setContentsMargins(0, 0, 0, 0);
    sensorLine->addWidget(makePlainLabel("ZorvPulse", caption2, ZorvGlassTokens::textPrimary, sensorRow_));
    sensorLine->addStretch(1);
    // The figures give way before the name: in the narrow sidebar the last of them ends with "…", and
    // the whole line shows on hover.
    sensorValue_ = makeElidedLabel("", figures2, ZorvGlassTokens::accentCyan, Qt::ElideRight, 1, sensorRow_);
    sensorValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sensorLine->addWidget(sensorValue_);
    column->addWidget(sensorRow_);

    auto* divider = new QFrame(content);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, toQColor(ZorvGlassTokens::borderSubtle));
    divider->setPalette(dividerPalette);
    column->addSpacing(2);
    column->addWidget(divider);
    column->addSpacing(2);

    auto* suiteRow = row(column, 6);
    ramButton_ = cardButton("circle.fill", "ZorvRAM", content);
    pulseButton_ = cardButton("circle.fill", "ZorvPulse", content);
    // Too narrow for both names, both drop the suite's prefix together, so they still tell the two
    // apps apart; each then names its app whole in its tooltip.
    ramButton_->setShortTitle("RAM", "ZorvPulse");
    pulseButton_->setShortTitle("Pulse", "ZorvRAM");
    for (auto* button : {ramButton_, pulseButton_}) {
        button->setSymbolSide(5);
        suiteRow->addWidget(button, 1);
    }
    connect(ramButton_, &QAbstractButton::clicked, this, [this] { suite_->launch(ZorvSuiteApp::zorvRAM); });
    connect(pulseButton_, &QAbstractButton::clicked, this, [this] { suite_->launch(ZorvSuiteApp::zorvPulse); });

    rescueHeading_ =
        makePlainLabel("", zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold), ZorvGlassTokens::textMuted, content);
    column->addWidget(rescueHeading_);
    auto* rescueRow = row(column, 6);
    fileManagerButton_ = cardButton("", "Files", content);
    panelButton_ = cardButton("", "Panel", content);
    // The restart mark stays when a name has to give way.
    fileManagerButton_->setTrailingMark("↻");
    panelButton_->setTrailingMark("↻");
    rescueRow->addWidget(fileManagerButton_, 1);
    rescueRow->addWidget(panelButton_, 1);
    // The restart names the program that really runs; when none does, the toast says what was looked for.
    auto rescue = [this](studioShell::RescueTarget target) {
        if (const auto name = studioShell::rescueProcessName(target, viewModel_.snapshot())) {
            viewModel_.restartSystemShellProcess(*name);
        } else {
            viewModel_.showToast(studioShell::rescueNotRunningMessage(target, viewModel_.language()), true);
        }
    };
    connect(fileManagerButton_, &QAbstractButton::clicked, this,
            [rescue] { rescue(studioShell::RescueTarget::fileManager); });
    connect(panelButton_, &QAbstractButton::clicked, this, [rescue] { rescue(studioShell::RescueTarget::panel); });
    return content;
}

QWidget* StudioSystemHealthCard::pauseButton() const {
    return pause_;
}

// A figure that changes at every refresh. The label keeps the widest room a figure has needed in its
// font, so a new figure, also one a digit shorter or longer, repaints the label alone instead of laying
// out the window again; the text keeps to its side of the row.
void StudioSystemHealthCard::setFigureText(QLabel& label, FigureSizes& sizes, const QString& text) {
    if (label.text() == text) {
        return;
    }
    label.setText(text);
    if (const int dpi = label.logicalDpiY(); !(sizes.font == label.font()) || sizes.dpi != dpi) {
        sizes = {label.font(), dpi, QFontInfo(label.font()).fixedPitch(), {}, {}};
    }
    QString key = text;
    if (sizes.fixedPitch) {
        std::replace_if(
            key.begin(), key.end(), [](QChar character) { return character.isDigit(); }, QChar(u'0'));
    }
    constexpr qsizetype keptSizes = 128;
    auto found = sizes.sizes.constFind(key);
    if (found == sizes.sizes.constEnd()) {
        if (sizes.sizes.size() >= keptSizes) {
            sizes.sizes.clear();
        }
        found = sizes.sizes.insert(key, label.sizeHint());
    }
    sizes.widest = sizes.widest.expandedTo(*found);
    if (label.minimumSize() != sizes.widest || label.maximumSize() != sizes.widest) {
        label.setFixedSize(sizes.widest);
    }
}

void StudioSystemHealthCard::refresh() {
    const studioShell::HealthCardModel model = studioShell::healthCard(viewModel_);
    heading_->setText(qText(viewModel_.t("System Health", "Sistem Durumu")));
    pause_->setSymbol(model.pollingPaused ? "play.fill" : "pause.fill");
    // The button shows a symbol only: its tooltip names it.
    pause_->setHelpText(qText(viewModel_.t("Pause / resume auto refresh", "Canlı yenilemeyi duraklat / sürdür")));
    setFigureText(*cpu_, cpuSizes_, qText(model.cpuText));
    setFigureText(*processes_, processesSizes_, qText(model.processCountText));
    setFigureText(*memory_, memorySizes_, qText(model.memoryText));
    virtualMemoryTitle_->setText(qText(viewModel_.t("Virtual Mem", "Sanal Bellek")));
    virtualMemoryValue_->setText(qText(model.virtualMemoryText));
    setColour(*virtualMemoryValue_, model.virtualMemoryColour);
    sensorRow_->setVisible(model.sensorText.has_value());
    sensorValue_->setText(qText(model.sensorText.value_or("")));

    ramButton_->setSymbolColour(toQColor(model.ramRunning ? ZorvGlassTokens::success : ZorvGlassTokens::textMuted));
    pulseButton_->setSymbolColour(toQColor(model.pulseFresh ? ZorvGlassTokens::success : ZorvGlassTokens::textMuted));
    const auto& installed = viewModel_.installedSuiteApps();
    ramButton_->setEnabled(installed.contains(ZorvSuiteApp::zorvRAM));
    pulseButton_->setEnabled(installed.contains(ZorvSuiteApp::zorvPulse));

    rescueHeading_->setText(qText(viewModel_.t("Quick Desktop Rescue", "Hızlı Masaüstü Kurtarma")));
    // "Panel" is the same word in Turkish; the file manager's button is not.
    if (const QString files = qText(viewModel_.t("Files", "Dosyalar")); fileManagerButton_->title() != files) {
        fileManagerButton_->setTitle(files);
    }
    setToolTipText(*fileManagerButton_, qText(viewModel_.t("Force restart the file manager if frozen",
                                                           "Donmuş dosya yöneticisini zorla yeniden başlat")));
    setToolTipText(*panelButton_,
                   qText(viewModel_.t("Force restart the panel if frozen", "Donmuş paneli zorla yeniden başlat")));
}

} // namespace zorv::app
