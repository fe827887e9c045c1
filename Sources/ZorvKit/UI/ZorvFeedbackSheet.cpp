/*
 * Composes a feedback message, uploads it in the background and shows either the receipt or an
 * error. state_ is the single source for what is drawn: fields write into it as the user types,
 * while the other actions change it and then call rebuild(), which replaces everything below the
 * header. submitFeedback() hands copies of the input to a worker, and the result returns through a
 * mailbox to update state_ and redraw. A receipt in state_ swaps the form for the receipt card.
 * Controls that close the sheet are created only when onClose_ is set.
 */
#include "ZorvKit/UI/ZorvFeedbackSheet.hpp"

#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackError.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvModalDialog.hpp"
#include "ZorvKit/UI/ZorvObjectMailbox.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <chrono>

namespace zorv {

namespace {

// A plain container that paints its own rounded background; child widgets are laid out on top of
// it. Without a border colour, std::nullopt is passed on to the painting helper.
class RoundedBox : public QWidget {
public:
    RoundedBox(qreal radius, ZorvColor fill, std::optional<ZorvColor> border = std::nullopt)
        : radius_(radius), fill_(fill), border_(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), radius_, toQColor(fill_),
                                            border_ ? std::optional<QColor>(toQColor(*border_)) : std::nullopt);
    }

private:
    qreal radius_;
    ZorvColor fill_;
    std::optional<ZorvColor> border_;
};

// A clickable box: the kind buttons.
class PressableBox : public RoundedBox {
public:
    PressableBox(qreal radius, ZorvColor fill, ZorvColor border, std::function<void()> onPress)
        : RoundedBox(radius, fill, border), onPress_(std::move(onPress)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The handler may call rebuild(), which discards the form holding this very box. That works
    // because rebuild() defers the deletion, so onPress_ and the box are still alive when the
    // handler returns.
    void mouseReleaseEvent(QMouseEvent*) override { onPress_(); }

private:
    std::function<void()> onPress_;
};

QFont captionSemibold() {
    return zorvSystemFont(ZorvTextStyle::caption, QFont::DemiBold);
}

// The glass card takes a function that supplies its content; here that function just returns the
// widget the caller has already built.
QWidget* card(QWidget* inner) {
    return new ZorvGlassCard(14, 14, [inner] { return inner; });
}

// Reports each edit made by the user through onEdit. textEdited, unlike textChanged, is not
// emitted when code calls setText, so filling the field from the program would not write back into
// the state.
QLineEdit* lineEdit(const std::string& text, const std::string& placeholder, std::function<void(std::string)> onEdit) {
    auto* field = new QLineEdit(QString::fromStdString(text));
    field->setPlaceholderText(QString::fromStdString(placeholder));
    // Light text on the glass, like every field of the kit.
    zorvGlassInputField(*field, 8, 8, 5);
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [onEdit](const QString& value) { onEdit(value.toStdString()); });
    return field;
}

// Stacks a small caption above an input. The layout makes the input a child of the returned box,
// so it is deleted together with that box.
QWidget* block(const std::string& label, QWidget* input) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makePlainLabel(label, captionSemibold(), ZorvGlassTokens::textSecondary));
    column->addWidget(input);
    return box;
}

// Makes a clickable capsule that holds just a symbol, with no padding around it. The caller
// connects clicked and places the button in a layout, which gives it a parent.
ZorvCapsuleLabel* symbolButton(const std::string& symbol, qreal size, ZorvColor colour) {
    ZorvCapsuleLook look;
    look.symbol = symbol;
    look.symbolSize = size;
    look.textColour = colour;
    look.horizontalPadding = 0;
    look.verticalPadding = 0;
    auto* button = new ZorvCapsuleLabel(QString(), look);
    button->setClickable(true);
    return button;
}

} // namespace

// Builds the lasting frame once: ground, scroll area, column and header. The two default sources
// for screenshots are installed here too, and both can be replaced through the setters. The final
// rebuild() adds the part that changes with state_.
ZorvFeedbackSheet::ZorvFeedbackSheet(std::string appName, ZorvAppVersion version, ZorvProductPalette palette,
                                     ZorvLanguage language, std::optional<std::string> baseURL,
                                     std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)), version_(std::move(version)), palette_(palette),
      language_(language), baseURL_(std::move(baseURL)), onClose_(std::move(onClose)),
      readClipboard_(&ZorvFeedbackSheet::clipboardScreenshot), pickFiles_([](QWidget* owner) {
          auto* dialog =
              new QFileDialog(owner, QString(), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif)"));
          dialog->setFileMode(QFileDialog::ExistingFiles);
          // The file names are read inside the callback, while the panel is at hand. Any result
          // but Accepted gives an empty list, and a missing result is turned into one by value_or
          // below, so a cancelled panel and an empty choice look the same to the caller.
          const auto chosen = zorvRunModalDialog(dialog, nullptr, [](QFileDialog& panel, int result) {
              return result == QDialog::Accepted ? panel.selectedFiles() : QStringList();
          });
          std::vector<std::filesystem::path> files;
          for (const QString& file : chosen.value_or(QStringList())) {
              files.emplace_back(file.toStdString());
          }
          return files;
      }) {
    setMinimumSize(560, 540);
    // Child widgets inherit the direction unless they set their own, so this one call mirrors the
    // rows, the grid and the texts, including those created by later rebuilds.
    setLayoutDirection(language_.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new ZorvGroundBackground(palette_);
    outer->addWidget(ground);
    auto* groundLayout = new QVBoxLayout(ground);
    groundLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport, so word-wrapped labels break to fit and
    // content scrolls vertically, with the horizontal bar switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the scroll area's own background so the ground behind it stays visible.
    zorvClearBackground(*scroll);
    auto* column = new QWidget;
    body_ = new QVBoxLayout(column);
    body_->setContentsMargins(20, 20, 20, 20);
    body_->setSpacing(16);
    // The header is added once, before the first rebuild(), and is never replaced. The changing
    // content is appended after it and so always lands below.
    body_->addWidget(makeHeader());
    scroll->setWidget(column);
    groundLayout->addWidget(scroll);
    // An empty onClose_ must not be called, as std::function would throw. The header's close
    // symbol and the receipt's Done button are guarded by the same test.
    if (onClose_) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
    }
    rebuild();
}

// Replaces the whole content widget instead of updating parts of it. Anything that must survive,
// such as typed text, has to be in state_ first, because the new fields are filled from there.
// Call it after changing state_, on the GUI thread.
void ZorvFeedbackSheet::rebuild() {
    // content_ is null on the first call, which comes from the constructor.
    if (content_) {
        // Taken out of the layout first, so the old content holds no space while it waits to be
        // deleted.
        body_->removeWidget(content_);
        // Hidden now, deleted later: the press that asked for the rebuild may come from inside it.
        content_->hide();
        content_->deleteLater();
    }
    // The receipt alone decides between the two views; while one is set, the form and its error
    // banner are not built.
    content_ = state_.receipt ? makeReceiptCard() : makeForm();
    body_->addWidget(content_);
}

// Runs once from the constructor, so its texts and mark do not follow later changes of state_.
QWidget* ZorvFeedbackSheet::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    // A name that resolves to no known identity falls back to the mark of the running app.
    const auto identity = ZorvAppIdentity::resolve(appName_);
    row->addWidget(
        new ZorvBrandMark(28, identity ? ZorvBrandMarkStyle::app(*identity) : ZorvBrandMarkStyle::currentApp()), 0,
        Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makePlainLabel(zorvText("We continuously improve our programs by listening to you",
                                             "Sizi dinleyerek programlarımızı sürekli geliştiriyoruz", {}, language_),
                                    zorvSystemFont(16, QFont::Bold), ZorvColor::white(1)));
    QLabel* subtitle = makePlainLabel(
        zorvText("Spotted a bug in " + appName_ +
                     ", have a feature wish, or a new app idea? Share your email and an optional screenshot.",
                 appName_ + " içinde bir hata mı gördünüz, özellik öneriniz ya da yeni bir program fikriniz mi var? "
                            "E-postanız ve ekran görüntüsüyle bize yazın.",
                 {}, language_),
        zorvSystemFont(ZorvTextStyle::caption), ZorvGlassTokens::textSecondary);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // The stretch factor gives the texts all the spare width, which keeps the close symbol at the
    // far edge.
    row->addLayout(texts, 1);
    if (onClose_) {
        auto* close = symbolButton("xmark.circle.fill", 18, ZorvGlassTokens::textSecondary);
        connect(close, &ZorvCapsuleLabel::clicked, this, [this] { onClose_(); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

// Builds the form from the current state_, top to bottom. The banner sits just above the footer,
// close to the Send button whose failure it may report, and takes no space when there is no
// message.
QWidget* ZorvFeedbackSheet::makeForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(makeKindCard());
    column->addWidget(makeFieldsCard());
    column->addWidget(makeScreenshotsCard());
    if (state_.errorMessage) {
        column->addWidget(makeErrorBanner());
    }
    column->addWidget(makeFooter());
    return form;
}

// Lays the kinds out in a two-column grid and marks the selected one by a stronger fill,
// accent-coloured border and symbol, and heavier text. Choosing another kind redraws the form,
// since these looks are fixed when a box is built.
QWidget* ZorvFeedbackSheet::makeKindCard() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(makePlainLabel(zorvText("What is this about?", "Konu türü", {}, language_), captionSemibold(),
                                     ZorvGlassTokens::textSecondary));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const ZorvFeedbackKind kind : allFeedbackKinds) {
        const bool selected = kind == state_.kind;
        auto* box = new PressableBox(
            10, selected ? ZorvGlassTokens::surface3 : ZorvGlassTokens::surface1,
            selected ? palette_.accentColor().withOpacity(0.85) : ZorvGlassTokens::borderSubtle, [this, kind] {
                state_.kind = kind;
                rebuild();
            });
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(8);
        ZorvCapsuleLook look;
        look.symbol = std::string(symbolName(kind));
        look.symbolSize = 13;
        look.symbolColour = selected ? palette_.accentColor() : ZorvGlassTokens::textSecondary;
        look.font = zorvSystemFont(ZorvTextStyle::caption, selected ? QFont::DemiBold : QFont::Medium);
        look.textColour = ZorvColor::white(1);
        look.spacing = 8;
        look.horizontalPadding = 0;
        look.verticalPadding = 0;
        row->addWidget(new ZorvCapsuleLabel(QString::fromStdString(title(kind, language_)), look));
        row->addStretch(1);
        // Fills the grid row by row: index 0 goes to row 0, column 0, index 1 to row 0, column 1,
        // and index 2 to row 1, column 0.
        grid->addWidget(box, index / 2, index % 2);
        ++index;
    }
    column->addLayout(grid);
    return card(inner);
}

// Each input starts with the text in state_ and writes every edit back without calling rebuild().
// A rebuild on each keystroke would replace the very field being typed in.
QWidget* ZorvFeedbackSheet::makeFieldsCard() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* contact = new QHBoxLayout;
    contact->setSpacing(10);
    contact->addWidget(block(zorvText("Your Email *", "E-posta Adresiniz *", {}, language_),
                             lineEdit(state_.email, zorvText("you@example.com", "siz@ornek.com.tr", {}, language_),
                                      [this](std::string value) { state_.email = std::move(value); })));
    contact->addWidget(block(zorvText("Name (optional)", "Adınız (opsiyonel)", {}, language_),
                             lineEdit(state_.senderName, zorvText("Optional", "Opsiyonel", {}, language_),
                                      [this](std::string value) { state_.senderName = std::move(value); })));
    column->addLayout(contact);
    column->addWidget(block(zorvText("Short Title *", "Kısa Başlık *", {}, language_),
                            lineEdit(state_.subject,
                                     zorvText("Summarize in one line…", "Konuyu tek cümlede özetleyin…", {}, language_),
                                     [this](std::string value) { state_.subject = std::move(value); })));
    auto* editorBox = new RoundedBox(8, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle);
    auto* editorLayout = new QVBoxLayout(editorBox);
    editorLayout->setContentsMargins(6, 6, 6, 6);
    // The stored message is passed in before textChanged is connected, so loading it does not
    // trigger a write back.
    auto* editor = new QPlainTextEdit(QString::fromStdString(state_.message));
    editor->setFont(zorvSystemFont(13));
    editor->setFrameShape(QFrame::NoFrame);
    zorvClearBackground(*editor);
    QPalette editorPalette = editor->palette();
    editorPalette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    editor->setPalette(editorPalette);
    editor->setMinimumHeight(105);
    // textChanged carries no text, so the handler reads the whole document from the editor. The
    // sheet is the receiver and the editor the sender, so the connection ends when either is
    // destroyed and the captured pointers are not used afterwards.
    connect(editor, &QPlainTextEdit::textChanged, this,
            [this, editor] { state_.message = editor->toPlainText().toStdString(); });
    editorLayout->addWidget(editor);
    column->addWidget(block(zorvText("Details *", "Detaylar / Fikriniz *", {}, language_), editorBox));
    return card(inner);
}

// Offers the two ways to add images, then shows the hint from state_, if any, and one tile for
// each attached screenshot. The tile row is left out entirely when there are none.
QWidget* ZorvFeedbackSheet::makeScreenshotsCard() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    ZorvCapsuleLook title;
    title.symbol = "photo.on.rectangle.angled";
    title.symbolSize = 11;
    title.font = captionSemibold();
    title.textColour = ZorvColor::white(1);
    title.horizontalPadding = 0;
    title.verticalPadding = 0;
    top->addWidget(new ZorvCapsuleLabel(
        QString::fromStdString(
            zorvText("Screenshots (optional, up to 5)", "Ekran Görüntüleri (opsiyonel, en fazla 5)", {}, language_)),
        title));
    top->addStretch(1);
    auto* paste = new ZorvButton(QString::fromStdString(zorvText("Paste Clipboard", "Panodan Yapıştır", {}, language_)),
                                 ZorvGlassButtonStyle{false});
    paste->setSymbol("doc.on.clipboard");
    connect(paste, &QAbstractButton::clicked, this, &ZorvFeedbackSheet::pasteFromClipboard);
    top->addWidget(paste);
    auto* pick = new ZorvButton(QString::fromStdString(zorvText("Choose Image…", "Görsel Seç…", {}, language_)),
                                ZorvGlassButtonStyle{false});
    pick->setSymbol("plus.circle");
    connect(pick, &QAbstractButton::clicked, this, &ZorvFeedbackSheet::pickScreenshotsFromDisk);
    top->addWidget(pick);
    column->addLayout(top);
    if (state_.statusHint) {
        column->addWidget(makePlainLabel(*state_.statusHint, zorvSystemFont(ZorvTextStyle::caption2),
                                         ZorvGlassTokens::textSecondary));
    }
    if (!state_.screenshots.empty()) {
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(10);
        for (const auto& shot : state_.screenshots) {
            auto* tile = new RoundedBox(10, ZorvGlassTokens::surface1);
            tile->setFixedWidth(124);
            auto* tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(6, 6, 6, 6);
            tileColumn->setSpacing(4);
            QImage image;
            // Data that Qt cannot decode gets no preview, but its tile still shows the size and
            // the remove button, so the user can take it out again.
            if (image.loadFromData(reinterpret_cast<const uchar*>(shot.data.data()),
                                   static_cast<int>(shot.data.size()))) {
                auto* picture = new QLabel;
                picture->setFixedSize(112, 68);
                // Scales the image until it covers 112 by 68, then cuts off the excess from the
                // right or the bottom. A 1000 by 500 image becomes 136 by 68 and loses 24 pixels
                // on the right; a 500 by 1000 one becomes 112 by 224 and keeps its top 68 rows.
                picture->setPixmap(
                    QPixmap::fromImage(image.scaled(112, 68, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                           .copy(0, 0, 112, 68)));
                tileColumn->addWidget(picture);
            }
            auto* row = new QHBoxLayout;
            row->setSpacing(4);
            row->addWidget(makePlainLabel(shot.formattedSize(), zorvMonospacedFont(ZorvTextStyle::caption2),
                                          ZorvGlassTokens::textMuted));
            row->addStretch(1);
            auto* remove = symbolButton("xmark.circle.fill", 11, ZorvGlassTokens::danger);
            // The id is copied because the handler outlives this loop and its reference into the
            // list. Removing by id rather than by position also keeps the handler independent of
            // the order of the list.
            const ZorvUUID id = shot.id;
            connect(remove, &ZorvCapsuleLabel::clicked, this, [this, id] {
                state_.removeScreenshot(id);
                rebuild();
            });
            row->addWidget(remove);
            tileColumn->addLayout(row);
            tiles->addWidget(tile);
        }
        tiles->addStretch(1);
        column->addLayout(tiles);
    }
    return card(inner);
}

// Reads errorMessage without a check, so it may be called only when one is set, as makeForm()
// makes sure.
QWidget* ZorvFeedbackSheet::makeErrorBanner() {
    auto* banner = new RoundedBox(10, ZorvGlassTokens::danger.withOpacity(0.22));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    ZorvCapsuleLook look;
    look.symbol = "exclamationmark.triangle.fill";
    look.symbolSize = 12;
    look.textColour = ZorvGlassTokens::warning;
    look.horizontalPadding = 0;
    look.verticalPadding = 0;
    row->addWidget(new ZorvCapsuleLabel(QString(), look));
    QLabel* text = makePlainLabel(*state_.errorMessage, zorvSystemFont(ZorvTextStyle::caption), ZorvColor::white(1));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return banner;
}

// Holds the browser button, the app's name and version, and the Send button. The stretch between
// them pushes the last two to the far side.
QWidget* ZorvFeedbackSheet::makeFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* browser = new ZorvButton(QString::fromStdString(zorvText("Open in Browser", "Tarayıcıda Aç", {}, language_)),
                                   ZorvGlassButtonStyle{false});
    browser->setSymbol("safari");
    connect(browser, &QAbstractButton::clicked, this, &ZorvFeedbackSheet::openInBrowser);
    row->addWidget(browser);
    row->addStretch(1);
    row->addWidget(makePlainLabel(appName_ + " v" + version_.shortVersion, zorvMonospacedFont(ZorvTextStyle::caption2),
                                  ZorvGlassTokens::textMuted));
    auto* send = new ZorvButton(
        QString::fromStdString(state_.isSubmitting ? zorvText("Sending…", "Gönderiliyor…", {}, language_)
                                                   : zorvText("Send Feedback", "Geri Bildirimi Gönder", {}, language_)),
        ZorvPrimaryButtonStyle{});
    // A fixed object name lets findChild locate the button whichever of its two labels it shows.
    // The pointer itself does not last, as every rebuild makes a new button.
    send->setObjectName(QStringLiteral("sendFeedback"));
    send->setEnabled(!state_.isSubmitting);
    connect(send, &QAbstractButton::clicked, this, &ZorvFeedbackSheet::submitFeedback);
    row->addWidget(send);
    return footer;
}

// Needs a receipt in state_; rebuild() calls it only then.
QWidget* ZorvFeedbackSheet::makeReceiptCard() {
    const ZorvFeedbackReceipt& receipt = *state_.receipt;
    // The lambda captures a copy of the receipt, not the reference, so building the card does not
    // depend on how long state_ keeps its own.
    return new ZorvGlassCard(20, 14, [this, receipt] {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        ZorvCapsuleLook title;
        title.symbol = "checkmark.seal.fill";
        title.symbolSize = 22;
        title.symbolColour = ZorvGlassTokens::success;
        title.font = zorvSystemFont(ZorvTextStyle::headline, QFont::DemiBold);
        title.textColour = ZorvColor::white(1);
        title.spacing = 8;
        title.horizontalPadding = 0;
        title.verticalPadding = 0;
        column->addWidget(new ZorvCapsuleLabel(
            QString::fromStdString(
                zorvText("Thank you for sharing!", "Zaman ayırıp yazdığınız için teşekkürler!", {}, language_)),
            title));
        QLabel* message =
            makePlainLabel(receipt.message, zorvSystemFont(ZorvTextStyle::callout), ZorvGlassTokens::textSecondary);
        message->setWordWrap(true);
        column->addWidget(message);
        auto* codes = new QHBoxLayout;
        codes->setSpacing(10);
        ZorvCapsuleLook chip;
        chip.font = zorvMonospacedFont(ZorvTextStyle::caption, QFont::Bold);
        chip.textColour = ZorvGlassTokens::textPrimary;
        chip.fill = ZorvGlassTokens::surface2;
        chip.cornerRadius = 8;
        chip.horizontalPadding = 10;
        chip.verticalPadding = 5;
        codes->addWidget(new ZorvCapsuleLabel(
            QString::fromStdString(zorvText("Reference", "Takip Kodu", {}, language_) + ": " + receipt.referenceCode),
            chip));
        // The count appears from one attachment upwards; a note sent without images shows just the
        // reference code.
        if (receipt.attachmentsCount >= 1) {
            codes->addWidget(makePlainLabel("📷 " + std::to_string(receipt.attachmentsCount),
                                            zorvSystemFont(ZorvTextStyle::caption), ZorvGlassTokens::textSecondary));
        }
        codes->addStretch(1);
        column->addLayout(codes);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 4, 0, 0);
        auto* another =
            new ZorvButton(QString::fromStdString(zorvText("Send Another Note", "Yeni Bildirim Gönder", {}, language_)),
                           ZorvGlassButtonStyle{false});
        connect(another, &QAbstractButton::clicked, this, &ZorvFeedbackSheet::sendAnother);
        buttons->addWidget(another);
        buttons->addStretch(1);
        if (onClose_) {
            auto* done = new ZorvButton(QString::fromStdString(zorvText("Done", "Tamam", {}, language_)),
                                        ZorvPrimaryButtonStyle{});
            connect(done, &QAbstractButton::clicked, this, [this] { onClose_(); });
            buttons->addWidget(done);
        }
        column->addLayout(buttons);
        return inner;
    });
}

// state_ calls the reader and decides what to do with the result; the rebuild then shows the
// tiles, hint or error it leaves behind.
void ZorvFeedbackSheet::pasteFromClipboard() {
    state_.pasteFromClipboard(readClipboard_, language_);
    rebuild();
}

// Clears the previous error before the panel opens and redraws at the end even if nothing was
// chosen; otherwise a cancelled panel would leave the old banner on screen although its message is
// gone.
void ZorvFeedbackSheet::pickScreenshotsFromDisk() {
    state_.errorMessage.reset();
    // The panel waits for the user while the app goes on: the sheet may be closed meanwhile, and then
    // nothing more of it is touched.
    const QPointer<ZorvFeedbackSheet> self(this);
    // Runs a copy of the picker, because the member would be destroyed along with the sheet if it
    // were closed while the panel is still open. An empty picker counts as choosing no files.
    const FilePicker pick = pickFiles_;
    const auto files = pick ? pick(this) : std::vector<std::filesystem::path>{};
    // Must come before any use of state_ or rebuild(): after the panel returns, this may already
    // point to a deleted sheet.
    if (!self) {
        return;
    }
    if (!files.empty()) {
        state_.addPickedFiles(files);
    }
    rebuild();
}

// Starts one upload at a time. The disabled Send button blocks clicks, but this method is public,
// so the flag is checked here as well.
void ZorvFeedbackSheet::submitFeedback() {
    if (state_.isSubmitting) {
        return;
    }
    // The values to upload are taken from the state here, on the GUI thread. Edits made while the
    // upload runs therefore do not change what is sent.
    auto sent = state_.beginSubmit();
    rebuild();
    // The submission runs on the kit's shared pool and holds copies only; its outcome comes back to the
    // sheet through a mailbox, which drops it once the sheet is gone.
    QPointer<ZorvFeedbackSheet> self(this);
    const ZorvObjectMailbox mailbox(this);
    // Every value the worker needs is captured by copy or moved in, and this is not captured. The
    // worker only carries self along; it is tested and used inside the posted function.
    const bool started = ZorvWorkPool::shared().run([self, mailbox, sent = std::move(sent), appName = appName_,
                                                     version = version_, language = language_, baseURL = baseURL_] {
        std::optional<ZorvFeedbackReceipt> receipt;
        std::string failure;
        // Turns exceptions into text so that they do not leave the worker. The kit's own error is
        // caught first for its errorDescription(); other standard exceptions supply what(). An
        // empty receipt afterwards means failure.
        try {
            receipt = ZorvFeedbackService::submit(appName, version, sent.kind, sent.email, sent.senderName,
                                                  sent.subject, sent.message, sent.screenshots, language, baseURL);
        } catch (const ZorvFeedbackError& error) {
            failure = error.errorDescription();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        mailbox.post([self, receipt, failure] {
            if (!self) {
                return; // the sheet is gone; its outcome has no one to show it to
            }
            if (receipt) {
                self->state_.finishSubmit(*receipt);
            } else {
                self->state_.failSubmit(failure);
            }
            // The new view is in place before the signal goes out, so listeners find the sheet
            // already updated. Nothing touches self after the emit, which leaves a listener free
            // to close the sheet.
            self->rebuild();
            emit self->submitFinished();
        });
    });
    if (!started) {
        // The program is ending and sends nothing more; the form stays as it was.
        state_.isSubmitting = false;
        rebuild();
    }
}

// Lets state_ reset itself for another note, then redraws from whatever it now holds.
void ZorvFeedbackSheet::sendAnother() {
    state_.sendAnother();
    rebuild();
}

// Passes on the kind currently selected, but not the typed texts or the screenshots. The sheet
// stays open and its state is unchanged.
void ZorvFeedbackSheet::openInBrowser() {
    ZorvFeedbackService::openInBrowser(appName_, version_, state_.kind, language_, baseURL_);
}

// Default clipboard reader. It uses QClipboard, so it belongs on the GUI thread. A clipboard
// without an image yields a null QImage and therefore no screenshot.
std::optional<ZorvFeedbackScreenshot> ZorvFeedbackSheet::clipboardScreenshot() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG is encoded in memory and no temporary file
    // is needed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The name carries whole seconds since the clock's epoch: at 1700000000 it is
    // clipboard-1700000000.png. Two pastes within one second share a name, yet each gets its own
    // random id, and that id is what the remove button uses.
    return ZorvFeedbackScreenshot{ZorvUUID::random(), "clipboard-" + std::to_string(seconds) + ".png", "image/png",
                                  bytes.toStdString()};
}

} // namespace zorv
