/*
 * Builds a window-modal dialog once, with its labels empty, and fills it from the view model in
 * `refresh`. The title, the content and the language are read anew on each refresh, and only the
 * widgets hold what was shown last. Closing runs through `done`, which empties the view model's
 * inspected values before the dialog ends.
 */
#include "ZorvKillApp/Views/StartupManagerView/PlistInspectorSheet.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/TextWell.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerPresenter.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zorv::app {

namespace sp = screenpaint;

// The view model is kept by reference, so it must outlive the sheet.
PlistInspectorSheet::PlistInspectorSheet(KillStudioViewModel& viewModel, QWidget* parent)
    : QDialog(parent), viewModel_(viewModel) {
    setObjectName("plistInspectorSheet");
    setWindowModality(Qt::WindowModal);
    setFixedSize(660, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    header->addWidget(
        screen::makeSymbolLabel("doc.text.fill", 16, ZorvProductPalette::deepCrimson.accentColor(), ground));
    // The title takes the room the buttons leave, shortened with "…" (whole on hover); the buttons
    // keep their labels.
    title_ =
        makeElidedLabel({}, screen::headline(QFont::DemiBold), ZorvGlassTokens::textPrimary, Qt::ElideRight, 1, ground);
    title_->setObjectName("plistInspectorTitle");
    header->addWidget(title_, 1);
    copy_ = new ZorvButton(QString(), ZorvGlassButtonStyle{false}, ground);
    copy_->setObjectName("copyPlistText");
    copy_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(copy_, &ZorvButton::clicked, this, [this] {
        // Read at the click and not captured at construction, so the copy is the view model's
        // present content even if the text area has not been refreshed yet. With no content the
        // click does nothing.
        if (const auto content = viewModel_.inspectedPlistContent()) {
            viewModel_.copyPath(*content);
        }
    });
    header->addWidget(copy_);
    close_ = new ZorvButton(QString(), ZorvPrimaryButtonStyle{}, ground);
    close_->setObjectName("closePlistInspector");
    close_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Escape and the window's own close button reach `done` too, through QDialog's `reject`, so
    // the clearing there needs no second place.
    connect(close_, &ZorvButton::clicked, this, [this] { done(QDialog::Accepted); });
    header->addWidget(close_);
    column->addLayout(header);

    auto* well = new screen::TextWell(ground);
    text_ = new QPlainTextEdit(well);
    text_->setObjectName("plistInspectorText");
    text_->setReadOnly(true);
    // Set after `setReadOnly`, which replaces the interaction flags with a choice of its own. The
    // keyboard flag lets the text be selected without a mouse.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFont(zorvMonospacedFont(11.5));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long lines wrap
    text_->document()->setDocumentMargin(12);
    zorvClearBackground(*text_);
    sp::setInk(text_, ZorvGlassTokens::textPrimary);
    well->hold(*text_);
    // Of the 480 points of height the margins take 36 and the spacing 12; the stretch gives the
    // well whatever the header leaves of the other 432.
    column->addWidget(well, 1);
    // The keyboard starts in the text, where the arrows scroll it; Enter and Escape close the sheet.
    screen::DialogKeyboard::follow(*this, text_, close_);
    refresh();
}

// This class subscribes to nothing, so whoever changes the inspected values or the language calls
// this to bring the sheet up to date.
void PlistInspectorSheet::refresh() {
    const PlistInspectorDisplay display = makePlistInspectorDisplay(
        viewModel_.inspectedPlistTitle(), viewModel_.inspectedPlistContent(), viewModel_.language());
    title_->setText(qText(display.title));
    copy_->setText(qText(display.copyTitle));
    copy_->setVisible(display.showsCopy);
    close_->setText(qText(display.closeTitle));
    // Setting the text resets the scroll position and the selection, so a refresh with the same
    // content leaves the reader's place alone.
    if (text_->toPlainText() != qText(display.content)) {
        text_->setPlainText(qText(display.content));
    }
}

void PlistInspectorSheet::done(int result) {
    // Whatever closed the sheet, the inspected content goes first, then its title.
    if (viewModel_.inspectedPlistContent()) {
        // Written only while it holds a value, so a second `done`, or one after the view model
        // dropped the content itself, changes nothing here.
        viewModel_.inspectedPlistContent.set(std::nullopt);
    }
    if (viewModel_.inspectedPlistTitle()) {
        viewModel_.inspectedPlistTitle.set(std::nullopt);
    }
    // Last, because the base hides the dialog and emits `finished`: a slot on that signal finds
    // both values already cleared.
    QDialog::done(result);
}

} // namespace zorv::app
