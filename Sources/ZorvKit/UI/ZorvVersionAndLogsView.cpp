/*
 * Builds the panel that shows an app's version, release history and log, and the badge button that
 * opens it in a dialog. The card builders create the two lists empty; showEvent runs reloadAll,
 * which fills them. A refresh, level choice or clear goes through state_ to the logger, then
 * fillEntries discards the old rows and rebuilds them from state_. The builders also set
 * releaseList_, entryList_, levelButtons_ and copyButton_, so they must have run before a reload,
 * level choice or copy. ZorvVersionBadgeButton hands the panel its logger and follows the dialog's
 * life through signals.
 */
#include "ZorvKit/UI/ZorvVersionAndLogsView.hpp"

#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvHeaderRowLayout.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvVersionBadge.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace zorv {

namespace {

// A widget that paints a rounded rectangle behind its children.
class RoundedBox : public QWidget {
public:
    // Takes no parent: whoever creates a box must add it to a laid-out widget, which then owns it,
    // or delete it.
    RoundedBox(qreal radius, ZorvColor fill) : radius_(radius), fill_(fill) {}

protected:
    // Qt paints a parent before its children, so the fill ends up behind the labels placed in the
    // box. Nothing is drawn here for the children themselves.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ZorvGlassShape::roundedRect(QRectF(rect()), radius_), toQColor(fill_));
    }

private:
    qreal radius_;
    ZorvColor fill_;
};

// Empties a list before it is filled again. takeAt(0) hands over the first item and returns null
// once none is left, which ends the loop. The layout gives up ownership of a taken item, so both
// the widget and the item are deleted here. A nested layout's widgets would not be reached, so
// each row must be added as one widget that owns its parts.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Look shared by the card titles. Without a colour the title falls back to the primary text
// colour. No horizontal padding is set, so the title starts flush with the text below it in the
// card.
ZorvCapsuleLook titleLook(const std::string& symbol, std::optional<ZorvColor> colour) {
    ZorvCapsuleLook look;
    look.symbol = symbol;
    look.symbolSize = 13;
    look.font = zorvSystemFont(ZorvTextStyle::headline, QFont::DemiBold);
    look.textColour = colour.value_or(ZorvGlassTokens::textPrimary);
    look.horizontalPadding = 0;
    look.verticalPadding = 1;
    look.spacing = 6;
    return look;
}

// Makes a small box reading, for example, "Version:" in muted text followed by the value in bold
// monospace. The colon is added here, so callers pass the bare title.
QWidget* infoChip(const std::string& title, const std::string& value) {
    auto* chip = new RoundedBox(6, ZorvGlassTokens::surface2);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(makePlainLabel(title + ":", zorvSystemFont(ZorvTextStyle::caption2), ZorvGlassTokens::textMuted));
    row->addWidget(
        makePlainLabel(value, zorvMonospacedFont(ZorvTextStyle::caption2, QFont::Bold), ZorvGlassTokens::textPrimary));
    // Fixed in both directions, so the chip keeps to the size of its text instead of growing when
    // the row has room to spare.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// Picks the text colour of the level column in a log row.
ZorvColor levelColour(ZorvLogLevel level) {
    switch (level) {
    case ZorvLogLevel::debug:
        return ZorvGlassTokens::textMuted;
    case ZorvLogLevel::info:
        return ZorvGlassTokens::success;
    case ZorvLogLevel::warn:
        return ZorvGlassTokens::warning;
    case ZorvLogLevel::error:
        return ZorvGlassTokens::danger;
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so a
    // compiler that checks enum switches can point out a newly added level that lacks a colour.
    return ZorvGlassTokens::textMuted;
}

// One segment of the level filter; the chosen one stands out.
ZorvCapsuleLook segmentLook(bool selected) {
    ZorvCapsuleLook look;
    look.font = zorvSystemFont(ZorvTextStyle::caption, selected ? QFont::DemiBold : QFont::Medium);
    look.textColour = selected ? ZorvGlassTokens::textPrimary : ZorvGlassTokens::textSecondary;
    look.fill = selected ? ZorvGlassTokens::surface3 : ZorvGlassTokens::surface1;
    look.border = ZorvGlassTokens::borderSubtle;
    look.cornerRadius = 6;
    look.horizontalPadding = 8;
    look.verticalPadding = 4;
    return look;
}

// Gives a label the width of its column. Every log row has its own layout, so equal fixed widths
// are what line the columns up from row to row. Top alignment keeps the short cells level with the
// first line of a message that wraps.
QWidget* fixedWidth(QLabel* label, int width) {
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// Decides between two forms by whether onClose_ holds a function: with one, the panel gets its own
// ground, header and Escape key; without one it is just the scrolling cards, to be embedded
// elsewhere. No log or release data is loaded into the lists here, so setResourceFolder can still
// take effect before the first show.
ZorvVersionAndLogsView::ZorvVersionAndLogsView(std::string appName, ZorvAppVersion version,
                                               std::shared_ptr<ZorvAppLogger> logger, ZorvProductPalette palette,
                                               ZorvLanguage language,
                                               std::vector<ZorvReleaseLogRecord> fallbackReleases,
                                               std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)), version_(std::move(version)), logger_(std::move(logger)),
      palette_(palette), language_(language), fallbackReleases_(std::move(fallbackReleases)),
      onClose_(std::move(onClose)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* host = this;
    // Tests the member and not the parameter, which has been moved from by now.
    if (onClose_) {
        auto* ground = new ZorvGroundBackground(palette_);
        outer->addWidget(ground);
        host = ground;
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the width of the scroll area, which is what makes the word-wrapped
    // labels break at the panel's edge.
    scroll->setWidgetResizable(true);
    zorvClearBackground(*scroll);
    // No Tab stop of its own: it scrolls to whatever inside takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Dark glass bars: the platform's light ones would stand out on the ground.
    zorvUseGlassScrollBars(*scroll);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(16);
    // The header's close button calls onClose_, and calling an empty std::function throws, so the
    // header is built only when there is one.
    if (onClose_) {
        layout->addWidget(makeHeader());
    }
    layout->addWidget(makeSummaryCard());
    layout->addWidget(makeReleaseCard());
    layout->addWidget(makeLogsCard());
    // Takes up the spare height, so the cards stay together at the top of a tall panel.
    layout->addStretch(1);
    scroll->setWidget(column);
    // A widget can have just one layout. The panel already has outer, so the scroll area goes
    // straight into it; the ground has none yet and gets its own.
    if (host == this) {
        outer->addWidget(scroll);
    } else {
        auto* hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        hostLayout->addWidget(scroll);
    }
}

// Requires a non-empty onClose_, because the close button calls it without a check. The
// constructor keeps to this.
QWidget* ZorvVersionAndLogsView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // An app name that resolves to no known identity still gets a mark: the one for the current
    // app.
    const auto identity = ZorvAppIdentity::resolve(appName_);
    row->addWidget(
        new ZorvBrandMark(24, identity ? ZorvBrandMarkStyle::app(*identity) : ZorvBrandMarkStyle::currentApp()));
    row->addWidget(makePlainLabel(appName_ + " · " + zorvText("Version & Logs", "Sürüm & Loglar", {}, language_),
                                  zorvSystemFont(16, QFont::Bold), ZorvColor::white(1)));
    row->addStretch(1);
    ZorvCapsuleLook close;
    close.symbol = "xmark.circle.fill";
    close.symbolSize = 18;
    close.textColour = ZorvGlassTokens::textSecondary;
    close.horizontalPadding = 0;
    close.verticalPadding = 0;
    auto* button = new ZorvCapsuleLabel(QString(), close);
    button->setClickable(true);
    connect(button, &ZorvCapsuleLabel::clicked, this, [this] { onClose_(); });
    row->addWidget(button);
    return header;
}

// Builds the card from version_ and the logger. Its content is not touched by reloadAll, so it
// keeps showing what was known when it was built.
QWidget* ZorvVersionAndLogsView::makeSummaryCard() {
    return new ZorvGlassCard(16, 14, [this] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(new ZorvCapsuleLabel(
            QString::fromStdString(zorvText("Version & Release Info", "Sürüm Bilgileri", {}, language_)),
            titleLook("tag.fill", palette_.accentColor())));
        top->addStretch(1);
        // The badge is asked for with its build number here, whatever a badge button elsewhere was
        // told to show.
        top->addWidget(ZorvVersionBadge{version_, true}.makeView());
        column->addLayout(top);
        QLabel* description = makePlainLabel(
            zorvText("Application version details, full release changelog from initial release to latest, and "
                     "runtime logs.",
                     "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi ve çalışma "
                     "logları.",
                     {}, language_),
            zorvSystemFont(ZorvTextStyle::caption), ZorvGlassTokens::textSecondary);
        description->setWordWrap(true);
        column->addWidget(description);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(12);
        chips->addWidget(infoChip(zorvText("Version", "Sürüm", {}, language_), version_.tag()));
        chips->addWidget(infoChip("Build", "#" + version_.buildNumber));
        // The stretch parts the row: the two chips stay on the left, the feedback button and the
        // log's file name move to the right.
        chips->addStretch(1);
        chips->addWidget(new ZorvFeedbackButton(appName_, version_, ZorvFeedbackKind::feature, language_,
                                                ZorvFeedbackButtonStyle::labeledPill, std::nullopt));
        // Shows just the last part of the log's path; the Folder button leads to the file's place
        // on disk.
        chips->addWidget(makePlainLabel(logger_->currentLogFileURL().filename().string(),
                                        zorvMonospacedFont(ZorvTextStyle::caption2), ZorvGlassTokens::textMuted));
        column->addLayout(chips);
        return content;
    });
}

// Lays out the title and an empty list. The builder stores the list's layout in releaseList_,
// which fillReleases needs in order to add its rows.
QWidget* ZorvVersionAndLogsView::makeReleaseCard() {
    return new ZorvGlassCard(16, 14, [this] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(
            new ZorvCapsuleLabel(QString::fromStdString(zorvText("Release History (CHANGELOG)",
                                                                 "Sürüm Geçmişi (Değişiklik Logu)", {}, language_)),
                                 titleLook("clock.arrow.circlepath", std::nullopt)));
        releaseList_ = new QVBoxLayout;
        releaseList_->setSpacing(12);
        column->addLayout(releaseList_);
        return content;
    });
}

// Builds the title, the level filter, the four action buttons and an empty list. The builder
// stores what later calls change: levelButtons_ for chooseLevel, copyButton_ for copyLog and
// entryList_ for fillEntries.
QWidget* ZorvVersionAndLogsView::makeLogsCard() {
    return new ZorvGlassCard(16, 14, [this] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        // In a narrow panel the controls move below the title, so both stay whole; only a panel narrower
        // than the title alone shortens it ("…").
        auto* header = new QWidget;
        auto* headerRow = new ZorvHeaderRowLayout(8, 10, header);
        auto* title = new ZorvCapsuleLabel(
            QString::fromStdString(zorvText("Rotating Runtime Logs", "Uygulama Çalışma Logları", {}, language_)),
            titleLook("doc.text.magnifyingglass", std::nullopt));
        title->setElidable(true);
        headerRow->addWidget(title);
        auto* controls = new QWidget;
        auto* top = new QHBoxLayout(controls);
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(8);
        headerRow->addWidget(controls);
        auto* segments = new QWidget;
        // Four segments share this width with three gaps of 2 between them: 230 - 6 = 224, so an
        // even split gives 56 each. A longer caption may need a larger number here.
        segments->setFixedWidth(230);
        auto* segmentRow = new QHBoxLayout(segments);
        segmentRow->setContentsMargins(0, 0, 0, 0);
        segmentRow->setSpacing(2);
        // The order must match allLogLevels, because chooseLevel finds a segment's level by its
        // index. Each level is a minimum, which is why the lowest one is captioned "All" and the
        // middle ones carry a plus.
        const std::pair<ZorvLogLevel, std::string> levels[] = {
            {ZorvLogLevel::debug, zorvText("All", "Tümü", {}, language_)},
            {ZorvLogLevel::info, "INFO+"},
            {ZorvLogLevel::warn, "WARN+"},
            {ZorvLogLevel::error, "ERROR"}};
        // The title bound here hides the card's title label for the length of the loop.
        for (const auto& [level, title] : levels) {
            auto* segment =
                new ZorvCapsuleLabel(QString::fromStdString(title), segmentLook(level == state_.selectedMinLevel));
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            segment->setClickable(true);
            // A plain copy for the lambda to capture: capturing a structured binding directly is
            // not allowed before C++20. Capturing by value also matters because the array is gone
            // by the time a click arrives.
            const auto chosen = level;
            connect(segment, &ZorvCapsuleLabel::clicked, this, [this, chosen] { chooseLevel(chosen); });
            levelButtons_.push_back(segment);
            segmentRow->addWidget(segment);
        }
        top->addWidget(segments);
        // Adds one button to the row and wires it to a method of the panel. It captures by
        // reference, which holds because it is called only inside this builder, while top is still
        // in scope.
        auto addButton = [&](const char* symbol, const QString& text, const QString& help,
                             void (ZorvVersionAndLogsView::*action)()) {
            auto* button = new ZorvButton(text, ZorvGlassButtonStyle{false});
            button->setSymbol(symbol);
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // Only the refresh button passes a help text, as it has a symbol but no caption to
            // explain it.
            if (!help.isEmpty()) {
                button->setToolTip(help);
            }
            connect(button, &QAbstractButton::clicked, this, action);
            top->addWidget(button);
            return button;
        };
        addButton("arrow.clockwise", QString(),
                  QString::fromStdString(zorvText("Refresh logs", "Logları yenile", {}, language_)),
                  &ZorvVersionAndLogsView::refresh);
        // The one button that is kept, since copyLog changes its caption.
        copyButton_ = addButton("doc.on.doc", QString::fromStdString(zorvText("Copy", "Kopyala", {}, language_)), {},
                                &ZorvVersionAndLogsView::copyLog);
        addButton("folder", QString::fromStdString(zorvText("Folder", "Klasör", {}, language_)), {},
                  &ZorvVersionAndLogsView::revealLog);
        addButton("trash", QString::fromStdString(zorvText("Clear", "Temizle", {}, language_)), {},
                  &ZorvVersionAndLogsView::clearLog);
        column->addWidget(header);
        entryList_ = new QVBoxLayout;
        entryList_->setSpacing(4);
        column->addLayout(entryList_);
        return content;
    });
}

// Loads the data each time the panel is shown, so a panel that was hidden and shown again catches
// up with the log.
void ZorvVersionAndLogsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reloadAll();
}

// Updates the state first and the widgets after, since both fill methods read nothing but state_
// and settings fixed at construction. The level filter is left as the user set it.
void ZorvVersionAndLogsView::reloadAll() {
    state_.reloadAll(*logger_, appName_, fallbackReleases_, resources_);
    fillReleases();
    fillEntries();
}

// Makes the level the new minimum, rereads the log at that level and restyles the segments. The
// release list does not depend on the level and is left alone.
void ZorvVersionAndLogsView::chooseLevel(ZorvLogLevel level) {
    state_.selectLevel(level, *logger_);
    for (std::size_t i = 0; i < levelButtons_.size(); ++i) {
        // Compares by position, so segment i must stand for allLogLevels[i]. Every segment gets a
        // new look, which also clears the highlight of the one chosen before.
        levelButtons_[i]->setLook(segmentLook(allLogLevels[i] == level));
    }
    fillEntries();
}

// Rereads the log at the current level. Release records are not read again; that takes reloadAll.
void ZorvVersionAndLogsView::refresh() {
    state_.reloadEntries(*logger_);
    fillEntries();
}

// Puts the log text on the clipboard and confirms it in the button's caption. The text comes from
// the logger and not from the rows on screen, so with up to 250 entries against 120 listed it can
// hold more than the panel shows.
void ZorvVersionAndLogsView::copyLog() {
    const std::string text = state_.copyText(*logger_);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
    copyButton_->setText(QString::fromStdString(zorvText("Copied", "Kopyalandı", {}, language_)));
}

void ZorvVersionAndLogsView::revealLog() {
    logger_->revealInFinder();
}

// Clears the log through the state, which reads it again, and then redraws, so the list shows what
// the log holds afterwards or why it cannot be read.
void ZorvVersionAndLogsView::clearLog() {
    state_.clear(*logger_);
    fillEntries();
}

// Rebuilds the release list in the order of state_.releases; nothing is sorted here. Without
// records a single line of text takes the place of the list.
void ZorvVersionAndLogsView::fillReleases() {
    clearLayout(releaseList_);
    if (state_.releases.empty()) {
        releaseList_->addWidget(
            makePlainLabel(zorvText("No release log records found for this build.",
                                    "Bu derleme için sürüm geçmişi kaydı bulunamadı.", {}, language_),
                           zorvSystemFont(ZorvTextStyle::caption), ZorvGlassTokens::textSecondary));
        return;
    }
    for (const auto& record : state_.releases) {
        // One box per record holds all its labels, so deleting the box in clearLayout removes the
        // whole record.
        auto* box = new RoundedBox(10, ZorvGlassTokens::surface1);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(5);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(makePlainLabel("v" + record.toVersion,
                                      zorvMonospacedFont(ZorvTextStyle::subheadline, QFont::Bold),
                                      palette_.accentColor()));
        top->addWidget(makePlainLabel(ZorvVersionLogsViewState::releaseLine(record),
                                      zorvMonospacedFont(ZorvTextStyle::caption2), ZorvGlassTokens::textSecondary));
        top->addStretch(1);
        top->addWidget(makePlainLabel(record.shortDate(), zorvMonospacedFont(ZorvTextStyle::caption2),
                                      ZorvGlassTokens::textMuted));
        column->addLayout(top);
        const std::string summary = record.localizedSummary(language_);
        // A record without a summary gets no label, which would otherwise leave an empty line
        // above the details.
        if (!summary.empty()) {
            QLabel* label = makePlainLabel(summary, zorvSystemFont(ZorvTextStyle::caption, QFont::Medium),
                                           ZorvGlassTokens::textPrimary);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        for (const auto& detail : record.localizedDetails(language_)) {
            QLabel* label =
                makePlainLabel("• " + detail, zorvSystemFont(ZorvTextStyle::caption2), ZorvGlassTokens::textSecondary);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        releaseList_->addWidget(box);
    }
}

// Rebuilds the log list from state_.entries, one box per entry. When there are none, the state
// supplies the wording, which tells an unreadable log from a filter that matches nothing.
void ZorvVersionAndLogsView::fillEntries() {
    clearLayout(entryList_);
    if (state_.entries.empty()) {
        QLabel* none = makePlainLabel(state_.emptyEntriesText(language_), zorvSystemFont(ZorvTextStyle::caption),
                                      ZorvGlassTokens::textSecondary);
        none->setWordWrap(true);
        none->setContentsMargins(0, 8, 0, 8);
        entryList_->addWidget(none);
        return;
    }
    for (const auto& entry : state_.entries) {
        // Scales the token's own opacity instead of setting a fixed one, so the rows stay fainter
        // than the release boxes if the token changes. A token at 0.2 would give 0.13.
        auto* box = new RoundedBox(6, ZorvGlassTokens::surface1.withOpacity(ZorvGlassTokens::surface1.opacity * 0.65));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(6, 3, 6, 3);
        row->setSpacing(8);
        row->setAlignment(Qt::AlignTop);
        // The columns for time, level and category are 66, 42 and 82 wide. With the left margin of
        // 6 and three gaps of 8, the message starts at 6 + 66 + 8 + 42 + 8 + 82 + 8 = 220 in every
        // row.
        row->addWidget(fixedWidth(makePlainLabel(ZorvVersionLogsViewState::timeColumn(entry.timestamp),
                                                 zorvMonospacedFont(10), ZorvGlassTokens::textMuted),
                                  66));
        row->addWidget(fixedWidth(
            makePlainLabel(label(entry.level), zorvMonospacedFont(9.5, QFont::Bold), levelColour(entry.level)), 42));
        row->addWidget(fixedWidth(
            makePlainLabel("[" + entry.category + "]", zorvMonospacedFont(10), palette_.accentColor().withOpacity(0.9)),
            82));
        QLabel* message = makeSelectableLabel(entry.message, zorvSystemFont(11), ZorvGlassTokens::textPrimary);
        message->setWordWrap(true);
        // The only cell with a stretch factor, so the message takes the width left over and wraps
        // within it.
        row->addWidget(message, 1);
        entryList_->addWidget(box);
    }
}

// A null logger is replaced by the shared one for the app. That lookup uses appName_, as the
// parameter has been moved from; it works because appName_ is declared before logger_ and so is
// initialised first. Keep that order in the class.
ZorvVersionBadgeButton::ZorvVersionBadgeButton(std::string appName, ZorvAppVersion version,
                                               std::shared_ptr<ZorvAppLogger> logger, ZorvProductPalette palette,
                                               ZorvLanguage language, bool showBuild, bool showFeedbackButton,
                                               QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)), version_(std::move(version)),
      logger_(logger ? std::move(logger) : ZorvAppLogger::shared(appName_)), palette_(palette), language_(language) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    ZorvCapsuleLabel* badge = ZorvVersionBadge{version_, showBuild}.makeView();
    badge->setClickable(true);
    badge->setToolTip(QString::fromStdString(helpText(version_, language_)));
    connect(badge, &ZorvCapsuleLabel::clicked, this, &ZorvVersionBadgeButton::present);
    row->addWidget(badge);
    if (showFeedbackButton) {
        row->addWidget(new ZorvFeedbackButton(appName_, version_, ZorvFeedbackKind::feature, language_,
                                              ZorvFeedbackButtonStyle::compactIcon, std::nullopt));
    }
    // Keeps the widget at the size of its badge and optional feedback button instead of letting a
    // surrounding layout stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Builds the badge's tooltip. It includes the build number even when the badge itself leaves it
// out: version 1.4 with build 27 reads "Version v1.4 (27)" before the hint about clicking.
std::string ZorvVersionBadgeButton::helpText(const ZorvAppVersion& version, ZorvLanguage language) {
    return zorvText("Version ", "Sürüm ", {}, language) + version.detailedDisplay() +
           zorvText(" — Click to view Release History & Logs", " — Sürüm Geçmişi ve Logları görmek için tıklayın", {},
                    language);
}

// Opens the panel in a new dialog over the badge's window. The view gets a close action, so it
// draws its own header, and no fallback records, so an app without bundled ones shows the empty
// text.
void ZorvVersionBadgeButton::present() {
    auto* dialog = new QDialog(window());
    // The dialog is a child of the window and would otherwise stay in memory, hidden, until the
    // window itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(720, 560);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Capturing the bare dialog pointer works because the view is a child of the dialog and cannot
    // outlive it.
    layout->addWidget(new ZorvVersionAndLogsView(appName_, version_, logger_, palette_, language_, {},
                                                 [dialog] { dialog->close(); }));
    isPresented_ = true;
    // Closing the dialog emits finished. The second connection covers a dialog destroyed without
    // being closed, for instance along with its window. Both name this as context, so they lapse
    // if the badge button goes first.
    connect(dialog, &QDialog::finished, this, [this] { isPresented_ = false; });
    connect(dialog, &QObject::destroyed, this, [this] { isPresented_ = false; });
    // open() returns at once, unlike exec(), so isPresented_ has to be reset by the signals above
    // and not after this call.
    dialog->open();
}

} // namespace zorv
