/*
 * Lets the user pick or drop a file, has the view model scan it for processes that hold it, and
 * lists those owners with ways to kill them. State flows one way: clicks and drops call the view
 * model or set the shared drop state, their change signals lead to refresh(), and refresh()
 * derives one display that sets texts, visibility and rows. The list paints its rows through a
 * delegate that composes each row on demand from the rows model. Button, key and menu actions all
 * end in the view model, and none of them edits the list itself.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/FileLockUnlockerPanel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/DropZoneState.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/LockOwnerRowDelegate.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksPresenter.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenMenu.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

// The first local file or folder a drag carries; empty when it carries none.
QString firstLocalFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    // Just the front URL decides: a drag with a web link first and a file second gives an empty
    // string and is refused.
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

} // namespace

// The dashed drop zone with the inspected path and the choose and rescan buttons. It takes only
// drags that carry a local file or folder, and scans the first one dropped.
class UnlockerDropZone final : public QWidget {
public:
    // Both references are kept, so the view model and the drop state must outlive the zone. The
    // texts and button titles start empty; the panel's first refresh() fills them through show().
    UnlockerDropZone(KillStudioViewModel& viewModel, DropZoneState& state, QWidget* parent)
        : QWidget(parent), viewModel_(viewModel), state_(state) {
        setObjectName("lockDropZone");
        // Without this Qt sends the widget no drag events, and the handlers below would not run.
        setAcceptDrops(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(10);
        icon_ = screen::makeSymbolLabel("arrow.down.doc.fill", 28, ZorvProductPalette::deepCrimson.accentColor(), this);
        column->addWidget(icon_, 0, Qt::AlignHCenter);
        // Two lines at most: a longer path gives way in its middle, so the file's own name stays in sight,
        // and shows whole on hover.
        text_ = new WrappedTextLabel(QString(), 2, Qt::ElideMiddle, this);
        text_->setFont(zorvMonospacedFont(ZorvTextStyle::caption));
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, toQColor(ZorvGlassTokens::textPrimary));
        text_->setPalette(palette);
        text_->setObjectName("lockDropText");
        text_->setAlignment(Qt::AlignCenter);
        column->addWidget(text_);
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        buttons->addStretch(1);
        choose_ = new ZorvButton(QString(), ZorvPrimaryButtonStyle{}, this);
        choose_->setObjectName("chooseLockedFile");
        choose_->setSymbol("folder.badge.questionmark");
        choose_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QObject::connect(choose_, &ZorvButton::clicked, this, [this] { viewModel_.chooseFileToUnlock(); });
        buttons->addWidget(choose_);
        rescan_ = new ZorvButton(QString(), ZorvGlassButtonStyle{false}, this);
        rescan_->setSymbol("arrow.clockwise");
        rescan_->setObjectName("rescanLocks");
        rescan_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The path is read at the click, not when the button is made, so a rescan follows
        // whichever file was inspected last.
        QObject::connect(rescan_, &ZorvButton::clicked, this,
                         [this] { viewModel_.scanLocks(viewModel_.inspectedLockPath()); });
        buttons->addWidget(rescan_);
        buttons->addStretch(1);
        column->addLayout(buttons);
    }

    // Takes over a finished display from the panel and hides QWidget's own show() for callers of
    // this class. The display is stored because paintEvent() reads its fill and stroke colours
    // later; update() asks for that repaint, as the child setters alone would not recolour the
    // zone's own background.
    void show(const UnlockerDisplay& display) {
        display_ = display;
        screen::setSymbol(icon_, "arrow.down.doc.fill", 28, display.dropIcon);
        text_->setWholeText(qText(display.dropText));
        choose_->setText(qText(display.chooseTitle));
        rescan_->setVisible(display.showsRescan);
        rescan_->setToolTip(qText(display.rescanText));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.4 wide pen falls outside the path it draws, so an inset of 0.7 keeps the
        // whole border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(display_.dropFill));
        painter.drawRoundedRect(box, 12, 12);
        QPen dashed(toQColor(display_.dropStroke), 1.4, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt measures dashes in pen widths. Dividing by 1.4 gives dashes of 6 and gaps of 4 in
        // painter units: 6 / 1.4 × 1.4 = 6.
        dashed.setDashPattern({6 / 1.4, 4 / 1.4});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 12, 12);
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        if (firstLocalFile(event->mimeData()).isEmpty()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // Sets off the highlight in a roundabout way: the state emits changed(), the panel's
        // refresh() makes a new display, and show() brings its colours back here.
        state_.setTargeted(true);
    }

    void dragLeaveEvent(QDragLeaveEvent*) override { state_.setTargeted(false); }

    void dropEvent(QDropEvent* event) override {
        // Qt sends no leave event after a drop, so the highlight is cleared here, ahead of the
        // path check, to cover the refused drop as well.
        state_.setTargeted(false);
        const QString path = firstLocalFile(event->mimeData());
        if (path.isEmpty()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        viewModel_.scanLocks(path.toStdString());
    }

private:
    KillStudioViewModel& viewModel_;
    DropZoneState& state_;
    UnlockerDisplay display_;
    QLabel* icon_ = nullptr;
    WrappedTextLabel* text_ = nullptr;
    ZorvButton* choose_ = nullptr;
    ZorvButton* rescan_ = nullptr;
};

// Builds the widgets from top to bottom, then connects the signals, and calls refresh() last
// because that touches nearly all of them. Texts are left empty here, so a change of language
// needs no path of its own.
FileLockUnlockerPanel::FileLockUnlockerPanel(KillStudioViewModel& viewModel, DropZoneState& dropState, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), dropState_(dropState) {
    setObjectName("fileLockUnlockerPanel");
    setMinimumWidth(280);
    setMaximumWidth(500);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* titleRow = new QWidget(this);
    title_ = screen::addSymbolTitle(titleRow, "lock.open.fill", ZorvGlassTokens::textPrimary);
    title_->setObjectName("unlockerTitle");
    column->addWidget(titleRow, 0, Qt::AlignLeft);
    description_ = new QLabel(this);
    // Plain text keeps Qt from reading markup into the string.
    description_->setTextFormat(Qt::PlainText);
    description_->setWordWrap(true);
    description_->setFont(screen::caption());
    sp::setInk(description_, ZorvGlassTokens::textSecondary);
    column->addWidget(description_);
    zone_ = new UnlockerDropZone(viewModel_, dropState_, this);
    column->addWidget(zone_);

    scanningRow_ = new QWidget(this);
    auto* scanning = new QHBoxLayout(scanningRow_);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->setSpacing(8);
    scanning->addWidget(new ZorvSpinner(12, ZorvGlassTokens::textSecondary, scanningRow_));
    scanningText_ = new QLabel(scanningRow_);
    scanningText_->setObjectName("lockScanningText");
    scanningText_->setTextFormat(Qt::PlainText);
    scanningText_->setFont(screen::caption());
    sp::setInk(scanningText_, ZorvGlassTokens::textSecondary);
    scanning->addWidget(scanningText_, 1);
    column->addWidget(scanningRow_);

    heading_ = new QLabel(this);
    heading_->setObjectName("lockOwnersHeading");
    heading_->setTextFormat(Qt::PlainText);
    heading_->setFont(screen::caption(QFont::Bold));
    sp::setInk(heading_, ZorvGlassTokens::warning);
    column->addWidget(heading_);

    model_ = new RowsModel(this);
    // Composes a single row through the same presenter that refresh() uses, so both share one
    // wording. The inputs hold just this owner, the language and the home path; the rest keep
    // their defaults. front() relies on the presenter returning a row for such inputs. Language
    // and home are read on each call, so a repaint is enough to pick up a new language.
    delegate_ = new LockOwnerRowDelegate(
        [this](int row) {
            UnlockerInputs inputs;
            inputs.owners = {model_->rowAt(row)};
            inputs.language = viewModel_.language();
            inputs.home = currentHomePath();
            return makeUnlockerDisplay(inputs).rows.front();
        },
        this);
    list_ = screen::cardList("lockOwnerRows", model_, delegate_, nullptr, this);
    // These callbacks get a row number and look the owner up when they run, so they act on what
    // the model holds at that moment.
    auto rows = screen::oneButtonCards(
        *model_, [this](int row) { return unlockButtonRect(row); }, [this](int row) { unlockRow(row); },
        [this](int row) { return makeRowMenu(row); });
    // A shortened name, descriptor or path shows its whole text on hover; the rest of the row has none.
    rows.tooltip = [this](int row, const QPoint& at) {
        const LockRowDisplay display = delegate_->rowAt(row);
        return lockOwnerRowGeometry(list_->visualRect(model_->index(row)), display).tooltipAt(at, display);
    };
    rows.now = [this] { return viewModel_.now(); };
    screen::CardListKeyActions keys;
    keys.remove = [this](int row) { unlockRow(row); };
    new screen::PaintedCardList(*list_, std::move(rows), std::move(keys));
    column->addWidget(list_, 1);
    // While the list is hidden, this spacer takes the spare height and keeps the other parts at
    // the top. Once the list shows, its stretch of 1 wins over the 0 here.
    column->addStretch(0);

    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        // Only the properties that refresh() reads from the view model matter; other changes are
        // ignored so they cost no rebuild.
        switch (property) {
        case KillStudioProperty::inspectedLockPath:
        case KillStudioProperty::fileLockOwners:
        case KillStudioProperty::isScanningFileLocks:
        case KillStudioProperty::language:
            refresh();
            break;
        default:
            break;
        }
    });
    connect(&dropState_, &DropZoneState::changed, this, [this] { refresh(); });
    refresh();
}

QWidget& FileLockUnlockerPanel::dropZone() {
    return *zone_;
}

// Recomputes the whole panel from current state, with no memory of what changed, so it can be
// called at any time after construction. The display's section picks what is visible: the spinner
// row for scanning, the heading and list for owners, and neither of them for any other section.
void FileLockUnlockerPanel::refresh() {
    UnlockerInputs inputs;
    inputs.inspectedLockPath = viewModel_.inspectedLockPath();
    inputs.owners = viewModel_.fileLockOwners();
    inputs.isScanning = viewModel_.isScanningFileLocks();
    inputs.isTargeted = dropState_.isTargeted();
    inputs.language = viewModel_.language();
    inputs.home = currentHomePath();
    const UnlockerDisplay display = makeUnlockerDisplay(inputs);
    title_->setText(qText(display.title));
    description_->setText(qText(display.description));
    zone_->show(display);
    scanningText_->setText(qText(display.scanningText));
    scanningRow_->setVisible(display.section == UnlockerSection::scanning);
    heading_->setText(qText(display.heading));
    heading_->setVisible(display.section == UnlockerSection::owners);
    list_->setVisible(display.section == UnlockerSection::owners);
    // The rows are updated even while the list is hidden, so it holds the current owners when it
    // appears.
    model_->update(inputs.owners);
    // A new language can leave the owners equal yet change the painted words, so a repaint is
    // asked for regardless of the rows.
    list_->viewport()->update();
}

// The result is in the list viewport's coordinates and holds only until the next scroll or layout.
// Rounding goes outwards to whole pixels, so no edge of the button is lost to clicks.
QRect FileLockUnlockerPanel::unlockButtonRect(int row) const {
    const QModelIndex index = model_->index(row);
    return lockOwnerRowGeometry(list_->visualRect(index), delegate_->rowAt(row)).unlockButton.toAlignedRect();
}

QMenu* FileLockUnlockerPanel::makeRowMenu(int row) {
    // The owner is copied, and the command handler captures that copy. A scan that reorders or
    // drops rows while the menu is open therefore cannot turn the command on a different process,
    // as a kept row number could.
    const FileLockOwnerEntry owner = model_->rowAt(row);
    auto run = [this, owner](LockMenuCommand command) {
        switch (command) {
        case LockMenuCommand::forceKill:
            viewModel_.killFileLockOwner(owner, KillAction::forceKill);
            break;
        case LockMenuCommand::adminKill:
            viewModel_.killFileLockOwner(owner, KillAction::adminForceKill);
            break;
        case LockMenuCommand::reveal:
            viewModel_.revealPathInFinder(owner.executablePath);
            break;
        }
    };
    return makeScreenMenu<LockMenuCommand>(lockRowMenu(owner, viewModel_.language()), run, this);
}

// Shared by the row's button and the remove key, with the same force kill as the menu's first
// command. The row must exist in the model at the time of the call.
void FileLockUnlockerPanel::unlockRow(int row) {
    viewModel_.killFileLockOwner(model_->rowAt(row), KillAction::forceKill);
}

} // namespace zorv::app
