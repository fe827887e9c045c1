/*
 * Builds a fixed-size dialog once and refills it each time a report is to be shown. The
 * constructor lays out the header and the text area with blank labels, and show must then supply
 * the title, button texts and report before the dialog opens. Clicks on Copy and Close do nothing
 * but call the two functions handed in at construction, so the actual copying and closing belong
 * to the owner.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashRawReportSheet.hpp"

#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/TextWell.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zorv::app {

using namespace screen;

// Both functions must be callable, since the click handlers call them without a check and an empty
// std::function throws. The widgets are created with parents inside the dialog, so Qt deletes them
// along with it.
CrashRawReportSheet::CrashRawReportSheet(std::function<void()> onCopy, std::function<void()> onClose, QWidget* parent)
    : QDialog(parent), onCopy_(std::move(onCopy)), onClose_(std::move(onClose)) {
    setObjectName("crashRawReportSheet");
    setWindowModality(Qt::WindowModal);
    setFixedSize(720, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    outer->addWidget(ground);
    auto* layout = new QVBoxLayout(ground);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    // row sets this pointer through its reference parameter, so it is usable only after the call.
    QHBoxLayout* header = nullptr;
    QWidget* headerWidget = row(8, header, ground);
    header->addWidget(
        new ZorvSymbolIcon("stethoscope", 16, toQColor(ZorvProductPalette::deepCrimson.accentColor()), headerWidget));
    // The title takes the room the buttons leave, shortened with "…" (whole on hover); the buttons
    // keep their labels.
    title_ = makeElidedLabel({}, headline(), ZorvGlassTokens::textPrimary, Qt::ElideRight, 1, headerWidget);
    title_->setObjectName("sheetTitle");
    header->addWidget(title_, 1);
    auto* copy = button({}, ZorvGlassButtonStyle{false}, {}, headerWidget);
    copy->setObjectName("copyReport");
    // A fixed policy holds the button to its size hint, which depends on the label. The label is
    // still blank here, which is why show calls updateGeometry after setting it.
    copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(copy, &QAbstractButton::clicked, this, [this] { onCopy_(); });
    // Stored as a plain QWidget; show casts it back to ZorvButton, so it must keep pointing to a
    // button of that type.
    copy_ = copy;
    header->addWidget(copy);
    auto* close = button({}, ZorvPrimaryButtonStyle{}, {}, headerWidget);
    close->setObjectName("closeReport");
    close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(close, &QAbstractButton::clicked, this, [this] { onClose_(); });
    close_ = close;
    header->addWidget(close);
    layout->addWidget(headerWidget);

    auto* frame = new TextWell(ground);
    text_ = new QPlainTextEdit(frame);
    text_->setObjectName("reportText");
    text_->setReadOnly(true);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->document()->setDocumentMargin(12);
    text_->setFont(monospaced(11));
    // This is a copy, so the new colours take effect only with setPalette. The transparent base
    // and the viewport without its own fill together let the surface behind the text show through.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    text_->setPalette(palette);
    text_->viewport()->setAutoFillBackground(false);
    frame->hold(*text_);
    // The stretch of 1 gives the text area all the height the header leaves in the fixed-size
    // dialog.
    layout->addWidget(frame, 1);
    // The keyboard starts in the report, where the arrows scroll it; Enter and Escape close the sheet.
    DialogKeyboard::follow(*this, text_, close);
}

// Takes the place of QWidget::show for callers that hold this type, as the name hides the
// inherited one. It can be called again while the sheet is open to replace its contents.
void CrashRawReportSheet::show(const CrashRawSheetDisplay& display) {
    setWindowTitle(QString::fromStdString(display.title));
    title_->setText(QString::fromStdString(display.title));
    auto* copy = static_cast<ZorvButton*>(copy_);
    copy->setText(QString::fromStdString(display.copyText.value_or(std::string())));
    // Without a copy text the button is hidden, so its blank label is not seen and the title gains
    // the room.
    copy->setVisible(display.copyText.has_value());
    copy->updateGeometry();
    auto* close = static_cast<ZorvButton*>(close_);
    close->setText(QString::fromStdString(display.closeText));
    close->updateGeometry();
    // Plain text: a report is outside input and never read as markup.
    text_->setPlainText(QString::fromStdString(display.content));
    // open returns at once instead of waiting for the dialog to finish. A sheet that is already
    // visible is only refilled.
    if (!isVisible()) {
        open();
    }
}

QString CrashRawReportSheet::shownText() const {
    return text_->toPlainText();
}

} // namespace zorv::app
