/*
 * Lays out one scrolling column of cards and keeps each in step with the view model. The cards sit
 * in sections that hold a builder function; a property change picks the sections to rebuild, and
 * the builder reads the view model again. The raw report sheet follows the model in the same way:
 * a card's button asks the model to inspect a report, the changed property opens the sheet, and
 * closing the sheet clears the property. The sections and the sheet must exist before the property
 * handler is connected, since it uses them directly.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashRawReportSheet.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/LeakFreezePresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalRadarCard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"

#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <filesystem>

namespace zorv::app {

using namespace screen;

namespace {

// Two cards in adaptive columns of at least 320 points with 12 between them: side by side when two
// columns fit (the first two of three or more), one under the other otherwise.
class AdaptiveCardRow final : public QWidget {
public:
    // The row starts in one column, so columns_ is already 1 when the first resize compares
    // against it.
    AdaptiveCardRow(QWidget* first, QWidget* second, QWidget* parent = nullptr)
        : QWidget(parent), first_(first), second_(second) {
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(12);
        grid_->setVerticalSpacing(12);
        arrange(1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // n columns need 320 * n + 12 * (n - 1) points, which is 332 * n - 12, so 12 is added to
        // the width before dividing. A width of 652 gives 664 / 332 = 2 columns, while 651 gives
        // 663 / 332 = 1. A row narrower than one column still counts as one.
        const int fit = std::max(1, (event->size().width() + 12) / (320 + 12));
        // The cards are placed again only when the number of columns changes, not at each step of
        // a window being dragged wider.
        if (fit != columns_) {
            arrange(fit);
        }
    }

private:
    void arrange(int columns) {
        columns_ = columns;
        // Both cards leave the grid first, so that neither is left in its old cell as well as the
        // new one.
        grid_->removeWidget(first_);
        grid_->removeWidget(second_);
        // A QGridLayout never drops a column it has once had, and the column keeps its stretch.
        // Going from three columns to one would leave the empty second and third taking their
        // share of the width, so the old stretches are cleared first.
        for (int c = 0; c < grid_->columnCount(); ++c) {
            grid_->setColumnStretch(c, 0);
        }
        grid_->addWidget(first_, 0, 0, Qt::AlignTop);
        grid_->addWidget(second_, columns >= 2 ? 0 : 1, columns >= 2 ? 1 : 0, Qt::AlignTop);
        // Columns without a card get the same stretch too: with three columns, the two cards keep
        // to the first two rather than spreading over the whole width.
        for (int c = 0; c < columns; ++c) {
            grid_->setColumnStretch(c, 1);
        }
    }

    QWidget* first_;
    QWidget* second_;
    QGridLayout* grid_;
    int columns_ = 0;
};

} // namespace

// The order matters here: buildColumn() sets the section pointers and the sheet is made next, and
// only then is the property handler connected, as it uses both.
AutopsyAndWatchdogView::AutopsyAndWatchdogView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("autopsyAndWatchdogView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollingColumn(buildColumn(), this));
    // The copy action reads the report when it is pressed, not when the sheet is made, so it
    // copies the one now inspected, or an empty string when there is none.
    sheet_ = new CrashRawReportSheet([this] { viewModel_.copyPath(viewModel_.inspectedCrashContent().value_or("")); },
                                     [this] { closeInspectedReport(); }, this);
    // Any other way the sheet goes away (Escape, the window manager) clears the inspected report too.
    connect(sheet_, &QDialog::finished, this, [this] {
        // done() announces its end as well, so the flag tells a close that came from the view
        // model, where the report is already cleared, from one made by the user.
        if (!closingSheet_) {
            closeInspectedReport();
        }
    });
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    // A report that was already being inspected when this screen is made gets its sheet at once,
    // as no property change will announce it.
    followInspectedReport();
}

AutopsyAndWatchdogView::~AutopsyAndWatchdogView() {
    // The sheet's own end announcement must not reach a screen that is half gone.
    sheet_->disconnect(this);
}

void AutopsyAndWatchdogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and start no scan. If a scan found nothing, the next showing by the app scans
    // again.
    if (!event->spontaneous() && viewModel_.crashReports().empty()) {
        viewModel_.refreshCrashReports();
    }
}

// Each property leads only to the sections built from it; a property without a case here leaves
// the screen as it is.
void AutopsyAndWatchdogView::propertyChanged(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::language:
        for (RebuildingSection* section : {focus_, leak_, autoFreeze_, watchdog_, crash_}) {
            if (section != nullptr) {
                section->rebuild();
            }
        }
        // The sheet's texts depend on the language too, so an open sheet is filled again.
        followInspectedReport();
        break;
    case KillStudioProperty::focusProfiles:
    case KillStudioProperty::activeFocusSession:
        focus_->rebuild();
        break;
    case KillStudioProperty::memoryLeakAlerts:
        leak_->rebuild();
        break;
    case KillStudioProperty::autoFreezeRules:
    case KillStudioProperty::autoFrozenPIDs:
    // The settings belong here because the card is built from the auto-freeze delay they hold.
    case KillStudioProperty::settings:
        autoFreeze_->rebuild();
        break;
    case KillStudioProperty::watchdogRules:
        watchdog_->rebuild();
        break;
    case KillStudioProperty::crashReports:
    case KillStudioProperty::isLoadingCrashReports:
        crash_->rebuild();
        break;
    // Either property may change first: the handler reads both values afresh each time, and the
    // content alone decides whether the sheet is open.
    case KillStudioProperty::inspectedCrashContent:
    case KillStudioProperty::inspectedCrashTitle:
        followInspectedReport();
        break;
    default:
        break;
    }
}

QWidget* AutopsyAndWatchdogView::buildColumn() {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(14, layout);
    layout->setContentsMargins(16, 16, 16, 16);
    // The thermal card gets the view model itself and isn't a rebuilding section, so
    // propertyChanged() never touches it.
    thermal_ = new ThermalRadarCard(viewModel_);
    focus_ = new RebuildingSection([this] { return buildFocusModes(); });
    layout->addWidget(new AdaptiveCardRow(thermal_, focus_));
    leak_ = new RebuildingSection([this] { return buildLeakCard(); });
    layout->addWidget(leak_);
    autoFreeze_ = new RebuildingSection([this] { return buildAutoFreezeCard(); });
    layout->addWidget(autoFreeze_);
    watchdog_ = new RebuildingSection([this] { return buildWatchdogCard(); });
    layout->addWidget(watchdog_);
    crash_ = new RebuildingSection([this] { return buildCrashCard(); });
    layout->addWidget(crash_);
    // The stretch at the end takes up spare height, so a short column keeps its cards together at
    // the top.
    layout->addStretch(1);
    return content;
}

// MARK: memory-leak radar

QWidget* AutopsyAndWatchdogView::buildLeakCard() {
    const auto display = makeMemoryLeakCard(viewModel_.memoryLeakAlerts(), viewModel_.language());
    // Without a display there is no card, and the builder hands its section a null widget.
    if (!display) {
        return nullptr;
    }
    QWidget* card = glassCard(14, 13, 8, [&](QVBoxLayout& stack) {
        stack.addWidget(titledSymbol("waveform.path.ecg.rectangle.fill", display->title, callout(QFont::Bold),
                                     ZorvGlassTokens::warning));
        // The tint is a copy, so lowering its opacity leaves the shared warning colour as it was.
        ZorvColor tint = ZorvGlassTokens::warning;
        tint.opacity = 0.12;
        for (const MemoryLeakRow& leak : display->rows) {
            auto* rowBox = new FilledBox(tint, 8);
            rowBox->setObjectName("leakRow");
            auto* line = new QHBoxLayout(rowBox);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(10);
            auto* appName = makeElidedLabel(leak.appName, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary);
            // Maximum lets the name shrink and be cut with "…" but not grow past its text, so the
            // pid stays right beside it.
            appName->setSizePolicy(QSizePolicy::Maximum, appName->sizePolicy().verticalPolicy());
            line->addWidget(appName);
            line->addWidget(label(leak.pidText, monospaced(10), ZorvGlassTokens::textMuted));
            line->addStretch(1);
            line->addWidget(label(leak.growthText, monospaced(11, QFont::Bold), ZorvGlassTokens::danger));
            line->addWidget(label(leak.currentText, monospaced(10), ZorvGlassTokens::textSecondary));
            auto* restart = button(display->restartText, ZorvPrimaryButtonStyle{});
            restart->setObjectName("restartLeaking");
            // The handler keeps its own copy of the identity, as the alert may be gone by the time
            // of the click. The start time goes along because the system can give the same pid to
            // another process later.
            const ProcessIdentity process{leak.pid, leak.startTime, leak.appName};
            connect(restart, &QAbstractButton::clicked, this,
                    [this, process] { viewModel_.killByPID(process, KillAction::killAndRelaunch); });
            line->addWidget(restart);
            stack.addWidget(rowBox);
        }
    });
    card->setObjectName("memoryLeakCard");
    return card;
}

// MARK: crash and hang autopsy

QWidget* AutopsyAndWatchdogView::buildCrashCard() {
    CrashAutopsyCardInputs inputs;
    inputs.reports = viewModel_.crashReports();
    // The home folder is looked up once and used for each of the searched folders below.
    const std::string home = currentHomePath();
    for (const std::filesystem::path& folder : diagnosticReports::searchedFolders()) {
        inputs.reportFolders.push_back(displayedPath(folder.string(), home));
    }
    inputs.readsCrashDumps = diagnosticReports::recordsCrashDumps();
    inputs.isLoading = viewModel_.isLoadingCrashReports();
    inputs.language = viewModel_.language();
    const CrashAutopsyCardDisplay display = makeCrashAutopsyCard(inputs);
    QWidget* card = glassCard(14, 13, 10, [&](QVBoxLayout& stack) {
        QHBoxLayout* header = nullptr;
        QWidget* headerWidget = row(8, header);
        QWidget* title = titledSymbol("stethoscope", display.title, callout(QFont::Bold), ZorvGlassTokens::textPrimary);
        title->setObjectName("crashTitle");
        header->addWidget(title);
        header->addStretch(1);
        // During a scan the label turns into a spinner; the button stays, and each press scans again.
        auto* rescan = display.showsSpinner
                           ? button({}, ZorvGlassButtonStyle{false})
                           : button(display.rescanText, ZorvGlassButtonStyle{false}, "arrow.clockwise");
        rescan->setObjectName("rescanCrashReports");
        // The button has no text in this state, so its minimum size comes from the layout that
        // holds the spinner.
        if (display.showsSpinner) {
            auto* inside = new QHBoxLayout(rescan);
            inside->setContentsMargins(8, 3, 8, 3);
            auto* spinner = new ZorvSpinner(12, ZorvGlassTokens::textSecondary, rescan);
            spinner->setObjectName("crashSpinner");
            inside->addWidget(spinner, 0, Qt::AlignCenter);
            rescan->setMinimumSize(inside->sizeHint());
        }
        connect(rescan, &QAbstractButton::clicked, this, [this] { viewModel_.refreshCrashReports(); });
        header->addWidget(rescan);
        stack.addWidget(headerWidget);
        if (display.emptyText) {
            QLabel* empty = label(*display.emptyText, subheadline(), ZorvGlassTokens::textSecondary);
            empty->setWordWrap(true);
            empty->setObjectName("crashEmpty");
            stack.addWidget(empty);
            // This leaves only the lambda that fills the card; the card is still named and
            // returned below.
            return;
        }
        QVBoxLayout* rows = nullptr;
        QWidget* list = column(6, rows);
        for (const CrashReportRow& report : display.rows) {
            rows->addWidget(buildCrashRow(report, display));
        }
        stack.addWidget(list);
    });
    card->setObjectName("crashAutopsyCard");
    return card;
}

QWidget* AutopsyAndWatchdogView::buildCrashRow(const CrashReportRow& report, const CrashAutopsyCardDisplay& display) {
    auto* box = new FilledBox(ZorvGlassTokens::surface1, 10, ZorvGlassTokens::borderSubtle);
    box->setObjectName("crashRow");
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(10);
    line->setAlignment(Qt::AlignTop);

    ZorvColor badgeFill = report.badge.colour;
    // The fill is the badge's own colour at 0.22 of its opacity: a colour at 1.0 gives 0.22, one
    // at 0.5 gives 0.11. The text keeps the full colour.
    badgeFill.opacity *= 0.22;
    QWidget* badge = pill(report.badge.text, monospaced(9.5, QFont::Bold), report.badge.colour, badgeFill, 0, 4, 6);
    badge->setObjectName("crashBadge");
    // A fixed width makes the texts of the rows start at the same place, however long the badge's
    // word is.
    badge->setFixedWidth(48);
    line->addWidget(badge, 0, Qt::AlignTop);

    QVBoxLayout* texts = nullptr;
    QWidget* textColumn = column(3, texts);
    QHBoxLayout* title = nullptr;
    QWidget* titleWidget = row(6, title);
    // A long app name ends with "…" (whole on hover) so the report's buttons stay in the card.
    auto* appName = makeElidedLabel(report.appName, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary);
    appName->setSizePolicy(QSizePolicy::Maximum, appName->sizePolicy().verticalPolicy());
    title->addWidget(appName);
    title->addWidget(
        label(report.exceptionCode, monospaced(10, QFont::Bold), ZorvProductPalette::deepCrimson.accentColor()));
    if (report.faultingThread) {
        auto* thread =
            makeElidedLabel(*report.faultingThread, monospaced(10), ZorvGlassTokens::textMuted, Qt::ElideRight);
        thread->setObjectName("crashThread");
        title->addWidget(thread, 1);
    } else {
        // Without a thread, an empty stretch takes the room, so the name and the code stay at the
        // left.
        title->addStretch(1);
    }
    texts->addWidget(titleWidget);
    QLabel* explanation = label(report.explanation, subheadline(), ZorvGlassTokens::textPrimary);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    QHBoxLayout* detail = nullptr;
    QWidget* detailWidget = row(8, detail);
    detail->addWidget(label(report.timestamp, monospaced(10), ZorvGlassTokens::textMuted));
    detail->addWidget(label(report.size, monospaced(10), ZorvGlassTokens::textMuted));
    detail->addWidget(makeElidedLabel(report.fileName, monospaced(10), ZorvGlassTokens::textMuted, Qt::ElideMiddle), 1);
    texts->addWidget(detailWidget);
    line->addWidget(textColumn, 1);
    line->addSpacing(8);

    QHBoxLayout* buttons = nullptr;
    QWidget* buttonRow = row(6, buttons);
    // The row holds only display values, while the actions need the whole report, so it is found
    // again by its id. The handlers below keep copies of it, or of its path, so they don't depend
    // on the list, which a new scan may replace.
    const auto found = std::find_if(viewModel_.crashReports().begin(), viewModel_.crashReports().end(),
                                    [&](const CrashAutopsyReport& r) { return r.id() == report.id; });
    const CrashAutopsyReport source = found != viewModel_.crashReports().end() ? *found : CrashAutopsyReport{};
    auto* inspect = button({}, ZorvGlassButtonStyle{false}, "doc.text.magnifyingglass");
    inspect->setObjectName("inspectReport");
    inspect->setToolTip(QString::fromStdString(display.inspectHelp));
    connect(inspect, &QAbstractButton::clicked, this, [this, source] { viewModel_.inspectCrashReport(source); });
    buttons->addWidget(inspect);
    auto* reveal = button({}, ZorvGlassButtonStyle{false}, "folder");
    reveal->setObjectName("revealReport");
    reveal->setToolTip(QString::fromStdString(display.revealHelp));
    connect(reveal, &QAbstractButton::clicked, this,
            [this, path = source.filePath] { viewModel_.revealPathInFinder(path); });
    buttons->addWidget(reveal);
    // The presenter decides for each report whether it can go to the trash; without that the
    // button isn't made at all.
    if (report.offersTrash) {
        auto* trash = button({}, ZorvGlassButtonStyle{false}, "trash");
        trash->setObjectName("trashReport");
        trash->setSymbolColour(toQColor(ZorvGlassTokens::danger));
        trash->setToolTip(QString::fromStdString(display.trashHelp));
        connect(trash, &QAbstractButton::clicked, this, [this, source] { viewModel_.trashCrashReport(source); });
        buttons->addWidget(trash);
    }
    line->addWidget(buttonRow, 0, Qt::AlignVCenter);
    return box;
}

// MARK: raw report sheet

void AutopsyAndWatchdogView::followInspectedReport() {
    const auto& content = viewModel_.inspectedCrashContent();
    // Content means the sheet is shown, also when it is already open, which brings in a changed
    // title or language.
    if (content) {
        sheet_->show(makeCrashRawSheet(viewModel_.inspectedCrashTitle(), content, viewModel_.language()));
    } else if (sheet_->isVisible()) {
        // done() emits finished before it returns, so the flag has to be set around the call;
        // otherwise the handler would clear the model a second time.
        closingSheet_ = true;
        sheet_->done(QDialog::Accepted);
        closingSheet_ = false;
    }
}

// Only the model is changed here, not the sheet. The property change comes back through
// propertyChanged() to followInspectedReport(), which closes the sheet if it is still visible.
// After Escape it is hidden already, and nothing more happens.
void AutopsyAndWatchdogView::closeInspectedReport() {
    viewModel_.inspectedCrashContent.set(std::nullopt);
    viewModel_.inspectedCrashTitle.set(std::nullopt);
}

} // namespace zorv::app
