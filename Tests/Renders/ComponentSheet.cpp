/*
 * Lays out the design kit's components on one ground, a titled row for each kind, with states side
 * by side and named beneath. The row functions create widgets without a parent, wrap most of them
 * with labelled and gather them with section; ownership passes to the enclosing widgets as the
 * layouts take them in, and makeComponentSheet puts the rows under one sheet. Texts are fetched
 * while the widgets are made, so the language has to be set beforehand. A QApplication must exist
 * too, and building takes noticeable time, because pressed buttons wait for their transition.
 */
#include "Renders/ComponentSheet.hpp"

#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvToastBanner.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zorv::testing {

namespace {

// Returns a plain string fixed at the time of the call, so a later change of language does not
// reach labels already made.
QString text(std::string_view en, std::string_view tr) {
    return QString::fromStdString(zorvText(en, tr));
}

// The label has no parent and belongs to the caller until a layout takes it in. Its colour goes
// through the palette, so no style sheet is involved.
QLabel* caption(const QString& words, qreal points = 11, const ZorvColor& colour = ZorvGlassTokens::textMuted) {
    auto* label = new QLabel(words);
    // Without this, QLabel guesses the format and could treat words with tags in them as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(zorvSystemFont(points, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    label->setPalette(palette);
    return label;
}

// A component above its state's name.
QWidget* labelled(QWidget* component, const QString& state) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Given an alignment, the layout keeps the component at its size hint instead of stretching it
    // across a cell that a long caption has widened.
    column->addWidget(component, 0, Qt::AlignLeft);
    column->addWidget(caption(state));
    return cell;
}

// A titled row of cells.
QWidget* section(const QString& title, const std::vector<QWidget*>& cells) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(title, 13, ZorvGlassTokens::textPrimary));
    // Has no parent yet; the cells added to it become children of box when addLayout ties the row
    // to the column.
    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    for (QWidget* cell : cells) {
        row->addWidget(cell, 0, Qt::AlignTop);
    }
    // Takes up the spare width, so the cells stay together at the left.
    row->addStretch();
    column->addLayout(row);
    return box;
}

// Held down, with any pressed-state transition run to its end.
ZorvButton* pressed(ZorvButton* button) {
    // Sets the down state without a click, so no clicked signal is sent.
    button->setDown(true);
    // No layout has sized the button yet, and the scratch image takes its size from it.
    button->resize(button->sizeHint());
    QImage scratch(button->size(), QImage::Format_ARGB32_Premultiplied);
    button->render(&scratch); // a repaint starts the transition
    QElapsedTimer timer;
    timer.start();
    // Waits in real time, so a transition of up to 200 ms reaches its end; the three pressed
    // buttons on the sheet add about 0.6 seconds in all. Events are handled meanwhile, since a Qt
    // animation advances only through them.
    while (timer.elapsed() < 200) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return button;
}

// Returns its argument, as pressed does, so either can wrap a new button right inside a list of
// cells.
ZorvButton* disabled(ZorvButton* button) {
    button->setEnabled(false);
    return button;
}

// The last two marks share the size 64, so the suite's mark and the running app's can be compared
// directly.
QWidget* brandMarks() {
    return section(text("Brand mark", "Marka işareti"),
                   {labelled(new ZorvBrandMark(20, ZorvBrandMarkStyle::quorlSuite()), "20"),
                    labelled(new ZorvBrandMark(32, ZorvBrandMarkStyle::quorlSuite()), "32"),
                    labelled(new ZorvBrandMark(64, ZorvBrandMarkStyle::quorlSuite()), "64"),
                    labelled(new ZorvBrandMark(64, ZorvBrandMarkStyle::currentApp()),
                             text("Running app (no suite app: suite mark)",
                                  "Çalışan uygulama (paket uygulaması değil: paket işareti)"))});
}

QWidget* cards() {
    auto card = [](qreal padding, qreal radius) {
        auto* made = new ZorvGlassCard(padding, radius, [] {
            return caption(text("Guarded processes", "Korunan süreçler"), 12.5, ZorvGlassTokens::textPrimary);
        });
        // An equal width leaves padding and radius as the only settings in which the two cards
        // differ.
        made->setFixedWidth(200);
        return made;
    };
    return section(text("Glass cards", "Cam kartlar"),
                   {labelled(card(12, 10), text("padding 12, radius 10", "dolgu 12, yarıçap 10")),
                    labelled(card(18, 16), text("padding 18, radius 16", "dolgu 18, yarıçap 16"))});
}

// The flag in ZorvGlassButtonStyle selects the active look. Pause labels the resting, pressed and
// disabled cells, Resume the two active ones.
QWidget* glassButtons() {
    const QString pause = text("Pause", "Duraklat");
    const QString resume = text("Resume", "Sürdür");
    return section(text("Glass buttons", "Cam düğmeler"),
                   {labelled(new ZorvButton(pause, ZorvGlassButtonStyle{false}), text("Resting", "Normal")),
                    labelled(pressed(new ZorvButton(pause, ZorvGlassButtonStyle{false})), text("Pressed", "Basılı")),
                    labelled(new ZorvButton(resume, ZorvGlassButtonStyle{true}), text("Active", "Etkin")),
                    labelled(pressed(new ZorvButton(resume, ZorvGlassButtonStyle{true})),
                             text("Active, pressed", "Etkin, basılı")),
                    labelled(disabled(new ZorvButton(pause, ZorvGlassButtonStyle{false})),
                             text("Disabled (same look)", "Devre dışı (aynı görünüm)"))});
}

// The same words in all three cells leave the state as the only difference between them.
QWidget* primaryButtons() {
    const QString kill = text("Kill Process", "Süreci Sonlandır");
    return section(text("Primary button", "Birincil düğme"),
                   {labelled(new ZorvButton(kill, ZorvPrimaryButtonStyle{}), text("Resting", "Normal")),
                    labelled(pressed(new ZorvButton(kill, ZorvPrimaryButtonStyle{})), text("Pressed", "Basılı")),
                    labelled(disabled(new ZorvButton(kill, ZorvPrimaryButtonStyle{})),
                             text("Disabled (same look)", "Devre dışı (aynı görünüm)"))});
}

QWidget* flow() {
    auto* chips = new QWidget;
    // Has to match the width passed to heightForWidth below, since that is the width the wrapping
    // is worked out for.
    chips->setFixedWidth(380);
    auto* layout = new ZorvFlowLayout(6, 6, chips);
    const std::pair<std::string_view, std::string_view> names[] = {{"Browsers", "Tarayıcılar"},
                                                                   {"Developer tools", "Geliştirici araçları"},
                                                                   {"Media", "Medya"},
                                                                   {"Chat", "Sohbet"},
                                                                   {"Cloud sync", "Bulut eşitleme"},
                                                                   {"Games", "Oyunlar"},
                                                                   {"Background helpers", "Arka plan yardımcıları"},
                                                                   {"System", "Sistem"}};
    // Flips after each chip, so the second, fourth, sixth and eighth (Developer tools, Chat,
    // Games, System) are drawn active.
    bool active = false;
    for (const auto& [en, tr] : names) {
        layout->addWidget(new ZorvButton(text(en, tr), ZorvGlassButtonStyle{active}));
        active = !active;
    }
    // Worked out only once the chips are in, because the number of rows depends on their widths,
    // and those change with the language.
    chips->setFixedHeight(layout->heightForWidth(380));
    return section(text("Flow layout (380 wide, wraps)", "Akış düzeni (380 geniş, satır kaydırır)"), {chips});
}

QWidget* toasts() {
    auto* narrow = new ZorvToastBanner(text("Could not kill the process: the operation is not permitted for this user",
                                            "Süreç sonlandırılamadı: bu kullanıcı için işleme izin verilmiyor"),
                                       true);
    // The height is asked for at the very width that is then fixed, so the banner is as tall as
    // its wrapped message needs.
    narrow->setFixedSize(260, narrow->heightForWidth(260));
    return section(
        text("Toast banners", "Bildirim şeritleri"),
        {labelled(new ZorvToastBanner(text("Killed firefox (PID 4242)", "firefox sonlandırıldı (PID 4242)"), false),
                  text("Success", "Başarılı")),
         labelled(new ZorvToastBanner(text("Permission denied", "İzin reddedildi"), true), text("Error", "Hata")),
         labelled(new ZorvToastBanner("", false), text("Empty message", "Boş ileti")),
         labelled(narrow, text("Error, wrapped at 260", "Hata, 260 genişlikte kaydırılmış"))});
}

QWidget* inputFields() {
    // zorvGlassInputField styles an existing QLineEdit in place, so each result is still an
    // ordinary field that can be given an echo mode or be disabled afterwards.
    auto field = [](const QString& content, const QString& placeholder) {
        auto* made = new QLineEdit;
        made->setText(content);
        made->setPlaceholderText(placeholder);
        zorvGlassInputField(*made, 8, 10, 7);
        made->setFixedWidth(180);
        return made;
    };
    const QString placeholder = text("API key", "API anahtarı");
    QLineEdit* secret = field("correct horse", text("Password", "Parola"));
    secret->setEchoMode(QLineEdit::Password);
    QLineEdit* off = field("sk-example-1234", placeholder);
    off->setEnabled(false);
    // Focused: the same glass, with the text cursor.
    QLineEdit* focused = field("", placeholder);
    focused->setFocus();
    return section(text("Glass input fields", "Cam giriş alanları"),
                   {labelled(focused, text("Placeholder, focused", "Yer tutucu, odakta")),
                    labelled(field("sk-example-1234", placeholder), text("With text", "Metinli")),
                    labelled(secret, text("Password", "Parola")),
                    labelled(off, text("Disabled (same look)", "Devre dışı (aynı görünüm)"))});
}

} // namespace

// The sheet comes back sized but not shown. The caller owns it and with it, through Qt's parent
// chain, the widgets on it.
std::unique_ptr<QWidget> makeComponentSheet() {
    auto sheet = std::make_unique<ZorvGroundBackground>(ZorvProductPalette::deepCrimson);
    sheet->setObjectName("components");
    auto* column = new QVBoxLayout(sheet.get());
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(22);
    // A braced list is evaluated from left to right, so the rows are built and stacked in the
    // order written; all of them exist before the first is added.
    for (QWidget* part : {brandMarks(), cards(), glassButtons(), primaryButtons(), flow(), toasts(), inputFields()}) {
        column->addWidget(part);
    }
    // Spare height gathers below the last row instead of being spread between the rows.
    column->addStretch();
    sheet->resize(1040, 860);
    return sheet;
}

} // namespace zorv::testing
