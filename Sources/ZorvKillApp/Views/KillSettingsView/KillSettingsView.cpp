/*
 * Builds the settings screen as one scrolling column of cards and keeps its controls in step with
 * the view model. Controls are created without values; showSettings is the one place that fills
 * them, after a build and after each change of the settings. User input goes the other way: a
 * handler copies the current settings, changes one field and saves the copy. A change of language
 * or of the state file's condition rebuilds the column, which replaces the controls that the
 * members point to, while the accessibility card is a section of its own and can be rebuilt alone.
 */
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsPresenter.hpp"
#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/SegmentedPicker.hpp"
#include "ZorvKillApp/Views/ScreenSupport/SpaceWrappedLabel.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSlider>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace zorv::app {

using namespace screen;

namespace {} // namespace

KillSettingsView::KillSettingsView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("killSettingsView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The section covers the whole column, so its rebuild runs buildColumn again and gives the
    // control pointers new targets.
    body_ = new RebuildingSection([this] { return scrollingColumn(buildColumn()); }, this);
    layout->addWidget(body_);
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
}

// Picks the cheapest update that is enough. Texts and the notice are fixed when the cards are
// built, so the language and the state file's condition need a rebuild; new settings only need the
// existing controls refreshed, which also leaves a slider being dragged in place.
void KillSettingsView::propertyChanged(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::language:
    case KillStudioProperty::stateFileProblem:
        body_->rebuild();
        break;
    case KillStudioProperty::settings:
    case KillStudioProperty::launchAtLogin:
        showSettings();
        break;
    case KillStudioProperty::snapshot:
        // Snapshots come with the polling, so the card is rebuilt only when the flag differs from
        // the one it was built with.
        if (viewModel_.snapshot().accessibilityEnabled != shownAccessibility_) {
            // The rebuild runs buildAccessibilityCard, which updates shownAccessibility_. The
            // visibility is derived from that member and therefore has to be set afterwards.
            accessibility_->rebuild();
            accessibility_->setVisible(!shownAccessibility_);
        }
        break;
    default:
        break;
    }
}

QWidget* KillSettingsView::buildColumn() {
    QVBoxLayout* layout = nullptr;
    QWidget* content = column(16, layout);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(buildTipsCard());
    layout->addWidget(buildSafetyCard());
    // The builder also sets shownAccessibility_, which the visibility below depends on, so the
    // section has to come first.
    accessibility_ = new RebuildingSection([this] { return buildAccessibilityCard(); });
    // Where the display answers the hung-window check there is nothing to grant: the card shows only
    // when the check cannot work.
    accessibility_->setVisible(!shownAccessibility_);
    layout->addWidget(accessibility_);
    layout->addWidget(buildCommandLineCard());
    layout->addStretch(1);
    // Comes last because the controls have no values until now, and it needs the ones that
    // buildSafetyCard has just created.
    showSettings();
    return content;
}

QWidget* KillSettingsView::buildTipsCard() {
    const ZorvLanguage language = viewModel_.language();
    return glassCard(16, 14, 12, [&](QVBoxLayout& card) {
        card.addWidget(titledSymbol("cursorarrow.click.2",
                                    zorvText("Right-Click Kill Everywhere", "Her Yerde Sağ Tıkla Öldür", {}, language),
                                    headline(), ZorvGlassTokens::textPrimary));
        for (const RightClickTip& tip : rightClickTips(language)) {
            QHBoxLayout* tipRow = nullptr;
            QWidget* tipWidget = row(10, tipRow);
            // The detail text may wrap over several lines; the alignment keeps the icon beside the
            // title.
            tipRow->setAlignment(Qt::AlignTop);
            auto* iconBox = new QWidget(tipWidget);
            // The same width for each icon makes the texts line up from tip to tip. The side
            // margins of 2 leave 16 of the 20, exactly the icon's size.
            iconBox->setFixedWidth(20);
            auto* iconLayout = new QVBoxLayout(iconBox);
            iconLayout->setContentsMargins(2, 2, 2, 0);
            iconLayout->addWidget(
                new ZorvSymbolIcon(tip.icon, 16, toQColor(ZorvProductPalette::deepCrimson.accentColor()), iconBox));
            iconLayout->addStretch(1);
            tipRow->addWidget(iconBox);
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = column(2, texts, tipWidget);
            texts->addWidget(label(tip.title, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary));
            QLabel* detail = label(tip.detail, subheadline(), ZorvGlassTokens::textSecondary);
            detail->setWordWrap(true);
            texts->addWidget(detail);
            tipRow->addWidget(textColumn, 1);
            card.addWidget(tipWidget);
        }
    });
}

QWidget* KillSettingsView::buildSafetyCard() {
    const ZorvLanguage language = viewModel_.language();
    // On a rebuild the vector still points to the switches of the old column. It must be empty
    // before the new ones are added, because showSettings matches switch and table entry by index,
    // and leftovers would shift the pairs and run past the table's end.
    toggles_.clear();
    return glassCard(16, 14, 12, [&](QVBoxLayout& card) {
        card.addWidget(titledSymbol("slider.horizontal.3",
                                    zorvText("Safety & Monitoring", "Güvenlik ve İzleme Ayarları", {}, language),
                                    headline(), ZorvGlassTokens::textPrimary));
        // While the state file cannot be read the settings take no changes, and say why where they are made.
        if (const auto notice = viewModel_.protectionNotice()) {
            QLabel* standing = label(*notice, subheadline(), ZorvGlassTokens::danger);
            standing->setWordWrap(true);
            standing->setObjectName("settingsProtectionNotice");
            card.addWidget(standing);
        }
        for (const SettingsToggleBinding& binding : settingsToggleBindings()) {
            auto* toggle = new GlassSwitch(QString::fromStdString(zorvText(binding.en, binding.tr, {}, language)),
                                           ZorvGlassTokens::success);
            toggle->setObjectName(qText(binding.name));
            // The signal is clicked and not toggled, so the setChecked calls in showSettings do
            // not come back here as saves. Capturing the binding by reference is sound because it
            // names an entry of the static table, not the loop's own variable.
            connect(toggle, &QAbstractButton::clicked, this, [this, &binding](bool on) {
                // Starts from the view model's settings at the time of the click, so changes made
                // since the card was built are kept.
                viewModel_.saveSettings(withToggle(viewModel_.settings(), binding, on));
                showSettings(); // a refused change springs back
            });
            toggles_.push_back(toggle);
            card.addWidget(toggle);
        }
        // Kept apart from the table's switches because it is backed by the view model's own
        // launch-at-login state and not by a field of the settings.
        launchAtLogin_ = new GlassSwitch(
            QString::fromStdString(zorvText("Launch ZorvKill automatically at login",
                                            "Bilgisayar açıldığında ZorvKill'i otomatik başlat", {}, language)),
            ZorvGlassTokens::success);
        launchAtLogin_->setObjectName("launchAtLoginToggle");
        connect(launchAtLogin_, &QAbstractButton::clicked, this, [this] {
            // The switch shows what the view model holds: a refused change springs back.
            viewModel_.toggleLaunchAtLogin();
            showSettings();
        });
        card.addWidget(launchAtLogin_);

        // Both pickers share this code. The loop runs over the addresses of the two static
        // bindings, which stay valid for the handlers and also tell which member receives the
        // finished picker.
        for (const SettingsPickerBinding* binding : {&refreshIntervalPicker(), &autoFreezeDelayPicker()}) {
            QHBoxLayout* pickerRow = nullptr;
            QWidget* pickerWidget = row(8, pickerRow);
            pickerRow->addWidget(
                label(zorvText(binding->en, binding->tr, {}, language), callout(), ZorvGlassTokens::textPrimary));
            pickerRow->addStretch(1);
            std::vector<QString> options;
            for (const auto& option : binding->options) {
                options.push_back(qText(option.text));
            }
            // Starts with nothing selected; showSettings marks the stored option once the card is
            // complete.
            auto* picker = new SegmentedPicker(
                options, std::nullopt, 220,
                [this, binding](std::size_t index) {
                    // The index counts in the same order as the binding's options, since the texts
                    // were copied from them one by one.
                    viewModel_.saveSettings(withPickerOption(viewModel_.settings(), *binding, index));
                },
                pickerWidget);
            picker->setObjectName(qText(binding->name));
            pickerRow->addWidget(picker);
            (binding == &refreshIntervalPicker() ? refreshPicker_ : freezePicker_) = picker;
            card.addWidget(pickerWidget);
        }

        QHBoxLayout* sliderRow = nullptr;
        QWidget* sliderWidget = row(8, sliderRow);
        sliderRow->addWidget(label(zorvText("Runaway CPU warning threshold:", "Aşırı CPU uyarı eşiği:", {}, language),
                                   callout(), ZorvGlassTokens::textPrimary));
        sliderRow->addStretch(1);
        slider_ = new QSlider(Qt::Horizontal, sliderWidget);
        slider_->setObjectName("runawayCPUSlider");
        // The slider counts steps, not percent: 60 to 180 in steps of 5 becomes 12 to 36. It can
        // therefore stop only at multiples of the step, and each value has to be multiplied on the
        // way out and divided on the way in.
        slider_->setRange(runawaySliderMinimum / runawaySliderStep, runawaySliderMaximum / runawaySliderStep);
        slider_->setSingleStep(1);
        slider_->setPageStep(1);
        slider_->setFixedWidth(180);
        // Every step passed writes its value: each is a save of its own.
        connect(slider_, &QSlider::valueChanged, this, [this](int step) {
            ZorvKillSettings changed = viewModel_.settings();
            // Slider position 18 is stored as 90. The other fields keep the values of the copy
            // taken above.
            changed.runawayCPUThreshold = step * runawaySliderStep;
            viewModel_.saveSettings(changed);
        });
        sliderRow->addWidget(slider_);
        // Empty until showSettings writes the stored threshold into it.
        sliderValue_ = label({}, monospaced(10, QFont::Bold), ZorvGlassTokens::textPrimary, sliderWidget);
        // With a fixed width, the change from "95%" to "100%" does not push the slider aside while
        // it is being dragged.
        sliderValue_->setFixedWidth(44);
        sliderValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sliderRow->addWidget(sliderValue_);
        card.addWidget(sliderWidget);
    });
}

// Copies the view model's state into the controls and sets which of them may be used. It runs
// after each build, after a change of the settings and after a click on a switch, and it must not
// cause a save itself.
void KillSettingsView::showSettings() {
    // The slider is the last control that buildSafetyCard creates, so once it exists the switches
    // and pickers used below exist too.
    if (slider_ == nullptr) {
        return;
    }
    const ZorvKillSettings& settings = viewModel_.settings();
    const auto& bindings = settingsToggleBindings();
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        toggles_[i]->setChecked(settings.*bindings[i].field);
    }
    launchAtLogin_->setChecked(viewModel_.launchAtLogin());
    // A stored value that matches none of a picker's options gives an empty selection, so no
    // segment is marked.
    for (auto [picker, binding] :
         {std::pair{refreshPicker_, &refreshIntervalPicker()}, std::pair{freezePicker_, &autoFreezeDelayPicker()}}) {
        picker->setSelected(selectedOption(*binding, settings));
    }
    // The launch at login is no setting of the state file: it stays changeable.
    const bool changeable = !viewModel_.stateFileProblem();
    for (auto* toggle : toggles_) {
        toggle->setEnabled(changeable);
    }
    refreshPicker_->setEnabled(changeable);
    freezePicker_->setEnabled(changeable);
    slider_->setEnabled(changeable);
    // The slider's valueChanged also fires for changes made by code. Without the blocker, showing
    // a stored 92 would move the slider to 90 and save that 90 over the user's value.
    const QSignalBlocker quiet(slider_);
    // The position comes back in percent and is divided into slider steps: a stored 92 stands at
    // 90, which is step 18.
    slider_->setValue(runawaySliderPosition(settings.runawayCPUThreshold) / runawaySliderStep);
    // Uses the stored value and not the slider's, so a 92 is shown as "92%" although the handle
    // stands at 90.
    sliderValue_->setText(QString::fromStdString(runawayThresholdText(settings.runawayCPUThreshold)));
}

QWidget* KillSettingsView::buildAccessibilityCard() {
    const ZorvLanguage language = viewModel_.language();
    // Remembers which state the card shows. The snapshot branch of propertyChanged compares
    // against it, and the card's visibility is derived from it, so it has to be set on each build.
    shownAccessibility_ = viewModel_.snapshot().accessibilityEnabled;
    const AccessibilityStatus status = accessibilityStatus(shownAccessibility_, language);
    return glassCard(16, 14, 0, [&](QVBoxLayout& card) {
        QHBoxLayout* line = nullptr;
        QWidget* lineWidget = row(8, line);
        QVBoxLayout* texts = nullptr;
        QWidget* textColumn = column(4, texts, lineWidget);
        texts->addWidget(
            label(zorvText("Not Responding Detection (X Display)", "'Yanıt Vermiyor' Tespiti (X Ekranı)", {}, language),
                  callout(QFont::DemiBold), ZorvGlassTokens::textPrimary));
        QLabel* statusLabel = label(status.text, subheadline(), status.colour);
        statusLabel->setObjectName("accessibilityStatus");
        // The text for a missing display is long and would otherwise widen the card.
        statusLabel->setWordWrap(true);
        texts->addWidget(statusLabel);
        line->addWidget(textColumn, 1);
        // No settings page grants this on Linux, so no button offers to open one.
        card.addWidget(lineWidget);
    });
}

namespace {

// The tool is installed beside the app (the same folder in a build tree and after installing).
std::string installedToolProgram() {
    // findExecutable searches the directories of PATH and returns an empty string when it finds
    // nothing.
    const bool onPath = !QStandardPaths::findExecutable(QStringLiteral("zorvkill")).isEmpty();
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/zorvkill"));
    // Both tests are needed, because a directory of that name can count as executable too. The
    // path is absolute so that the copied command works from whatever folder the terminal is in.
    return toolProgramText(onPath, beside.isFile() && beside.isExecutable()
                                       ? std::optional<std::string>(beside.absoluteFilePath().toStdString())
                                       : std::nullopt);
}

} // namespace

QWidget* KillSettingsView::buildCommandLineCard() {
    const ZorvLanguage language = viewModel_.language();
    return glassCard(16, 14, 8, [&](QVBoxLayout& card) {
        QHBoxLayout* header = nullptr;
        QWidget* headerWidget = row(8, header);
        header->addWidget(titledSymbol("terminal.fill",
                                       zorvText("Terminal & Suite CLI Tool (`zorvkill`)",
                                                "Terminal & Ekosistem Aracı (`zorvkill` CLI)", {}, language),
                                       callout(QFont::DemiBold), ZorvGlassTokens::textPrimary));
        header->addStretch(1);
        auto* copy =
            button(zorvText("Copy Command", "Komutu Kopyala", {}, language), ZorvGlassButtonStyle{false}, "doc.on.doc");
        copy->setObjectName("copyCommand");
        // Looked up once per build and used for both the copied command and the list, so the two
        // name the same program. A tool installed later shows up with the next rebuild.
        const std::string program = installedToolProgram();
        // The program text is captured by value because the handler outlives this method.
        connect(copy, &QAbstractButton::clicked, this,
                [this, program] { viewModel_.copyPath(commandLineCopyText(program)); });
        header->addWidget(copy);
        card.addWidget(headerWidget);
        // Lines break only between the command words, never at the hyphens inside them.
        auto* commands = new SpaceWrappedLabel(QString::fromStdString(commandLineList(program)));
        commands->setObjectName("commandList");
        commands->setFont(monospaced(10));
        QPalette colours = commands->palette();
        // The colour is set for both text roles, so it holds whichever of them the label paints
        // with.
        colours.setColor(QPalette::WindowText, toQColor(ZorvGlassTokens::textSecondary));
        colours.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textSecondary));
        commands->setPalette(colours);
        // Lets the user mark and copy single words of the list, beside the button that copies one
        // complete command.
        commands->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card.addWidget(commands);
        QLabel* note = label(zorvText("Zero-prompt by default: startup scanning never invokes admin dialogs unless you "
                                      "explicitly click 'Deep Scan (Admin)'.",
                                      "Varsayılan sıfır-şifre: başlangıç taraması siz açıkça 'Derin Tarama (Yönetici)' "
                                      "tıklamadıkça asla yönetici izni istemez.",
                                      {}, language),
                             caption2(), ZorvGlassTokens::success);
        note->setWordWrap(true);
        card.addWidget(note);
    });
}

} // namespace zorv::app
