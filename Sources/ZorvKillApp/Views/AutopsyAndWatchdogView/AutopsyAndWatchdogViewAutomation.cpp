// The automation cards of the autopsy screen: the thermal radar and the focus modes, the auto-freeze
// card, and the watchdog rules with their composer.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/LeakFreezePresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalFocusPresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/WatchdogRulePresenter.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconWidget.hpp"
#include "ZorvKillApp/Views/ScreenSupport/GlassSwitch.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace zorv::app {

using namespace screen;

namespace {

// Makes a one-line field in the glass style that starts with the given text, which is how a
// rebuilt card puts back what was typed before. Without a parent, the field belongs to the widget
// whose layout it is added to.
QLineEdit* glassField(const std::string& text, const std::string& placeholder, const QFont& font, double radius,
                      double horizontal, double vertical, QWidget* parent = nullptr) {
    auto* field = new QLineEdit(QString::fromStdString(text), parent);
    field->setPlaceholderText(QString::fromStdString(placeholder));
    zorvGlassInputField(*field, radius, horizontal, vertical);
    field->setFont(font);
    return field;
}

} // namespace

// MARK: focus and RAM recovery modes

QWidget* AutopsyAndWatchdogView::buildFocusModes() {
    // The names typed but not yet added are an input as well, so a rebuild during typing fills
    // each profile's field with its own text again.
    const FocusModesDisplay display = makeFocusModes(viewModel_.focusProfiles(), viewModel_.activeFocusSession(),
                                                     composer_.newFocusAppByProfile, viewModel_.language());
    QWidget* card = glassCard(14, 13, 10, [&](QVBoxLayout& stack) {
        QHBoxLayout* header = nullptr;
        QWidget* headerWidget = row(8, header);
        header->addWidget(titledSymbol("sparkles.rectangle.stack.fill", display.title, callout(QFont::Bold),
                                       ZorvGlassTokens::textPrimary));
        header->addStretch(1);
        // The restore button exists only while the presenter supplies a text for it.
        if (display.restoreText) {
            auto* restore = button(*display.restoreText, ZorvPrimaryButtonStyle{}, "arrow.uturn.backward.circle.fill");
            restore->setObjectName("restoreFocus");
            connect(restore, &QAbstractButton::clicked, this, [this] { viewModel_.restoreActiveFocusSession(); });
            header->addWidget(restore);
        }
        stack.addWidget(headerWidget);

        if (display.sessionTitle) {
            auto* box = new FilledBox(faded(ZorvGlassTokens::success, 0.14), 9);
            box->setObjectName("focusSession");
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(9, 9, 9, 9);
            line->setSpacing(8);
            line->addWidget(new ZorvSymbolIcon("bolt.shield.fill", 16, toQColor(ZorvGlassTokens::success)));
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = column(2, texts);
            // A long profile name ends with "…" (whole on hover) rather than widening the card.
            texts->addWidget(
                makeElidedLabel(*display.sessionTitle, subheadline(QFont::Bold), ZorvGlassTokens::success));
            // The footprint is read without a check of its own, so the presenter has to set it
            // whenever it sets the session's title.
            texts->addWidget(
                makeElidedLabel(*display.sessionFootprint, monospaced(10), ZorvGlassTokens::textSecondary));
            line->addWidget(textColumn, 1);
            stack.addWidget(box);
        }

        // The display's boxes and the model's profiles are matched by index: box 0 shows profile
        // 0, and so on. The presenter must therefore give the boxes in the model's order and never
        // more of them than there are profiles.
        const auto& profiles = viewModel_.focusProfiles();
        for (std::size_t index = 0; index < display.profiles.size(); ++index) {
            const FocusProfileBox& profileBox = display.profiles[index];
            // This is a copy, because the click handler that takes it runs later, when the model's
            // list may have changed.
            const FocusProfile profile = profiles[index];
            auto* box = new FilledBox(ZorvGlassTokens::surface1, 9);
            box->setObjectName("focusProfile");
            auto* boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(8, 8, 8, 8);
            boxLayout->setSpacing(6);

            QHBoxLayout* title = nullptr;
            QWidget* titleWidget = row(8, title);
            auto* name = makeElidedLabel(profileBox.name, subheadline(QFont::DemiBold), ZorvGlassTokens::textPrimary);
            // The name may shrink but not grow past its text, so the mode badge follows it
            // directly and the stretch takes the spare room.
            name->setSizePolicy(QSizePolicy::Maximum, name->sizePolicy().verticalPolicy());
            title->addWidget(name);
            title->addWidget(pill(profileBox.modeBadge, zorvSystemFont(9.5, QFont::Bold),
                                  ZorvProductPalette::deepCrimson.accentColor(), ZorvGlassTokens::surface2, 6, 2));
            title->addStretch(1);
            auto* activate = button(display.activateText, ZorvGlassButtonStyle{profileBox.activateIsActive});
            activate->setObjectName("activateFocus");
            activate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            connect(activate, &QAbstractButton::clicked, this,
                    [this, profile] { viewModel_.activateFocusProfile(profile); });
            title->addWidget(activate);
            boxLayout->addWidget(titleWidget);

            // The apps wrap onto further lines, so every name shows whole and the card grows to hold
            // them; only a name wider than a whole line ends with "…" (whole on hover).
            auto* chipRow = new QWidget;
            chipRow->setObjectName("focusProfileApps");
            auto* chips = new ZorvFlowLayout(5, 5, chipRow);
            chips->setWideItemsGiveWay(true);
            for (const std::string& name : profileBox.chips) {
                auto* chip = new FilledBox(ZorvGlassTokens::surface2, -1);
                chip->setObjectName("focusChip");
                auto* chipLayout = new QHBoxLayout(chip);
                // The right margin is smaller because the cross brings 3 points of room of its
                // own: 4 + 3 gives the same 7 as on the left.
                chipLayout->setContentsMargins(7, 3, 4, 3);
                chipLayout->setSpacing(1);
                auto* chipName = makeElidedLabel(name, caption2(), ZorvGlassTokens::textPrimary);
                chipName->setObjectName("focusChipName");
                chipLayout->addWidget(chipName);
                // Room around the 9-point cross, where its focus ring shows clear of the glyph.
                QAbstractButton* remove = iconButton("xmark", ZorvGlassTokens::textMuted, 9, nullptr, 3);
                remove->setObjectName("removeFocusApp");
                // The handler keeps copies of the profile's id and the app's name, not the loop's
                // references, which are gone once the card is built.
                connect(remove, &QAbstractButton::clicked, this,
                        [this, id = profile.id, name] { viewModel_.removeAppFromFocusProfile(id, name); });
                chipLayout->addWidget(remove);
                chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
                chips->addWidget(chip);
            }
            // A profile without apps hides the row, so it leaves no gap between the title and the
            // field.
            chipRow->setVisible(!profileBox.chips.empty());
            boxLayout->addWidget(chipRow);

            QHBoxLayout* add = nullptr;
            QWidget* addRow = row(6, add);
            QLineEdit* field = glassField(profileBox.addText, display.addPlaceholder, caption2(), 6, 7, 4);
            field->setObjectName("focusAppField");
            // textEdited comes only from the user's typing, not from text set by the program. Each
            // edit is stored at once under the profile's id, since a rebuild can replace this
            // field at any moment and would otherwise lose the text.
            connect(field, &QLineEdit::textEdited, this, [this, id = profile.id](const QString& text) {
                composer_.newFocusAppByProfile[id] = text.toStdString();
            });
            add->addWidget(field, 1);
            QAbstractButton* plus = iconButton("plus.circle.fill", ZorvProductPalette::deepCrimson.accentColor(), 18);
            plus->setObjectName("addFocusApp");
            connect(plus, &QAbstractButton::clicked, this, [this, id = profile.id] { addFocusApp(id); });
            add->addWidget(plus);
            boxLayout->addWidget(addRow);
            stack.addWidget(box);
        }
    });
    card->setObjectName("focusModesCard");
    return card;
}

// Takes what was typed for one profile, empties its stored text, hands the name to the view model
// and rebuilds the card.
void AutopsyAndWatchdogView::addFocusApp(const ZorvUUID& profileID) {
    const auto entry = composer_.newFocusAppByProfile.find(profileID);
    // The text is copied before the entry is emptied below. A profile whose field was never edited
    // has no entry and counts as empty.
    const std::string typed = entry != composer_.newFocusAppByProfile.end() ? entry->second : std::string();
    // The box empties whatever the view model made of the name.
    composer_.newFocusAppByProfile[profileID] = std::string();
    // The stored text is emptied before this call because a changed profile list rebuilds the
    // card, and the new field would otherwise start with the name just added.
    viewModel_.addAppToFocusProfile(profileID, typed);
    // The field reads the stored text only when it is built. If the profiles stay as they were, no
    // property change rebuilds the card, so it is done here to empty the field in that case too.
    focus_->rebuild();
}

// MARK: auto-freeze

QWidget* AutopsyAndWatchdogView::buildAutoFreezeCard() {
    // The card depends on the rules, the frozen processes and the delay from the settings;
    // propertyChanged() rebuilds it for each of these. An input added here needs its property
    // added there as well.
    const AutoFreezeCardDisplay display =
        makeAutoFreezeCard(viewModel_.autoFreezeRules(), viewModel_.autoFrozenPIDs(),
                           viewModel_.settings().autoFreezeDelaySeconds, viewModel_.language());
    QWidget* card = glassCard(14, 13, 10, [&](QVBoxLayout& stack) {
        QHBoxLayout* header = nullptr;
        QWidget* headerWidget = row(8, header);
        header->addWidget(titledSymbol("snowflake", display.title, callout(QFont::Bold), ZorvGlassTokens::textPrimary));
        header->addStretch(1);
        // The wake button is made only when the presenter gives it a text.
        if (display.wakeAllText) {
            auto* wake = button(*display.wakeAllText, ZorvPrimaryButtonStyle{}, "sun.max.fill");
            wake->setObjectName("wakeAllAutoFrozen");
            connect(wake, &QAbstractButton::clicked, this, [this] { viewModel_.wakeAllAutoFrozen(); });
            header->addWidget(wake);
        }
        stack.addWidget(headerWidget);
        QLabel* explanation = label(display.explanation, subheadline(), ZorvGlassTokens::textSecondary);
        explanation->setWordWrap(true);
        explanation->setObjectName("autoFreezeExplanation");
        stack.addWidget(explanation);
        for (const AutoFreezeRuleRow& rule : display.rules) {
            QHBoxLayout* line = nullptr;
            QWidget* lineWidget = row(8, line);
            lineWidget->setObjectName("autoFreezeRule");
            line->setContentsMargins(0, 3, 0, 3);
            line->addWidget(new ZorvSymbolIcon("snowflake", 14, toQColor(snowflakeCyan)));
            line->addWidget(label(rule.displayName, callout(QFont::DemiBold), ZorvGlassTokens::textPrimary));
            // The identifier is optional in a rule; without one, the row shows the name alone.
            if (rule.bundleIdentifier) {
                line->addWidget(label(*rule.bundleIdentifier, monospaced(10), ZorvGlassTokens::textMuted));
            }
            line->addStretch(1);
            auto* remove = button(display.removeText, ZorvGlassButtonStyle{false});
            remove->setObjectName("removeAutoFreezeRule");
            // The handler keeps the rule's id and not its place in the list, so it still means the
            // same rule after others are added or removed.
            connect(remove, &QAbstractButton::clicked, this,
                    [this, id = rule.id] { viewModel_.removeAutoFreezeRule(id); });
            line->addWidget(remove);
            stack.addWidget(lineWidget);
        }
    });
    card->setObjectName("autoFreezeCard");
    return card;
}

// MARK: watchdog rules and the composer

QWidget* AutopsyAndWatchdogView::buildWatchdogCard() {
    const ZorvLanguage language = viewModel_.language();
    QWidget* card = glassCard(14, 13, 10, [&](QVBoxLayout& stack) {
        stack.addWidget(
            titledSymbol("eye.trianglebadge.exclamationmark.fill",
                         zorvText("Automated Watchdog Rules", "Otomatik Watchdog Koruma Kuralları", {}, language),
                         callout(QFont::Bold), ZorvGlassTokens::textPrimary));
        // The loop's rule is a reference into the model's list, so the handlers below copy its id
        // and don't hold on to the rule itself.
        for (const WatchdogRule& rule : viewModel_.watchdogRules()) {
            auto* box = new FilledBox(ZorvGlassTokens::surface1, 8);
            box->setObjectName("watchdogRule");
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(8, 8, 8, 8);
            line->setSpacing(10);
            auto* enabled = new GlassSwitch({}, ZorvGlassTokens::success);
            enabled->setObjectName("watchdogEnabled");
            enabled->setChecked(rule.isEnabled);
            // clicked comes from the user and not from setChecked() above, so building the card
            // flips no rule. The new state isn't passed on: the model turns the rule over by
            // itself, which relies on the switch having been set from that same rule.
            connect(enabled, &QAbstractButton::clicked, this,
                    [this, id = rule.id] { viewModel_.toggleWatchdogRule(id); });
            line->addWidget(enabled);
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = column(2, texts);
            texts->addWidget(
                label(presetDisplayName(rule.name, language), callout(QFont::DemiBold), ZorvGlassTokens::textPrimary));
            QLabel* sentence = label(describeRule(rule, language), caption2(), ZorvGlassTokens::textSecondary);
            sentence->setObjectName("watchdogSentence");
            texts->addWidget(sentence);
            line->addWidget(textColumn);
            line->addStretch(1);
            auto* response = new GlassPopUpPicker;
            response->setObjectName("watchdogResponse");
            response->setFixedWidth(145);
            for (WatchdogResponseAction action : allWatchdogResponseActions) {
                response->addItem(QString::fromStdString(responseTitle(action, language)));
                // The item just added is the last one, so count() - 1 is its index: after the
                // third item, count() is 3 and the index is 2.
                if (action == rule.action) {
                    response->setCurrentIndex(response->count() - 1);
                }
            }
            // activated comes only from a choice by the user, so selecting the current action
            // above writes nothing back.
            connect(response, &QComboBox::activated, this, [this, id = rule.id](int index) {
                // The items were added in the order of allWatchdogResponseActions, so the picker's
                // index is also the place in that list: index 1 is its second action. Sorting the
                // items or adding one in between would break this.
                viewModel_.updateWatchdogRuleAction(id, allWatchdogResponseActions.at(static_cast<std::size_t>(index)));
            });
            line->addWidget(response);
            QAbstractButton* remove = iconButton("trash", ZorvGlassTokens::textMuted, 16);
            remove->setObjectName("deleteWatchdogRule");
            connect(remove, &QAbstractButton::clicked, this,
                    [this, id = rule.id] { viewModel_.deleteWatchdogRule(id); });
            line->addWidget(remove);
            stack.addWidget(box);
        }
        stack.addWidget(divider(ZorvGlassTokens::borderSubtle));
        // The composer is in the same section as the rules, so a change to a rule builds it anew
        // as well. Its inputs survive that only because they are held in composer_ and not in the
        // widgets.
        stack.addWidget(buildComposerRow());
    });
    card->setObjectName("watchdogCard");
    return card;
}

// Builds the row for a new rule from composer_. Each field starts with the stored value and writes
// the user's changes straight back, so composer_ is always what addComposedRule() needs to read.
QWidget* AutopsyAndWatchdogView::buildComposerRow() {
    const ZorvLanguage language = viewModel_.language();
    QHBoxLayout* line = nullptr;
    QWidget* composerRow = row(8, line);
    composerRow->setObjectName("watchdogComposer");

    QLineEdit* name =
        glassField(composer_.ruleName, zorvText("Rule name...", "Kural adı...", {}, language), callout(), 6, 6, 3);
    name->setObjectName("composerName");
    // The name field gives up some width in a narrow card, so the Turkish Add button keeps its label.
    name->setMinimumWidth(110);
    name->setMaximumWidth(150);
    connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { composer_.ruleName = text.toStdString(); });
    line->addWidget(name);

    auto* condition = new GlassPopUpPicker;
    condition->setObjectName("composerCondition");
    condition->setFixedWidth(128);
    for (WatchdogConditionKind kind : allWatchdogConditionKinds) {
        condition->addItem(QString::fromStdString(conditionTitle(kind, language)));
        // The stored condition is selected again, so a rebuild doesn't put the picker back on its
        // first entry.
        if (kind == composer_.condition) {
            condition->setCurrentIndex(condition->count() - 1);
        }
    }
    line->addWidget(condition);

    // The 120 is a placeholder, shown only while the field is empty; it is not stored as the
    // threshold.
    QLineEdit* threshold = glassField(composer_.thresholdText, "120", callout(), 6, 6, 3);
    threshold->setObjectName("composerThreshold");
    threshold->setFixedWidth(58);
    // A not-responding rule is set up without a number, so the field is hidden, but its text stays
    // in composer_ and returns with another condition.
    threshold->setVisible(composer_.condition != WatchdogConditionKind::notResponding);
    connect(threshold, &QLineEdit::textEdited, this,
            [this](const QString& text) { composer_.thresholdText = text.toStdString(); });
    line->addWidget(threshold);
    // The field is shown or hidden directly, without rebuilding the card, so the other inputs keep
    // their widgets. The handler may hold the plain pointer because picker and field sit in the
    // same row and go away with it.
    connect(condition, &QComboBox::activated, this, [this, threshold](int index) {
        // As with the response picker, the index is the place in the list the items were made
        // from, so both must keep the same order.
        composer_.condition = allWatchdogConditionKinds.at(static_cast<std::size_t>(index));
        threshold->setVisible(composer_.condition != WatchdogConditionKind::notResponding);
    });

    // The filter may stay empty; it is then passed on as an empty string.
    QLineEdit* filter = glassField(
        composer_.appFilter, zorvText("App filter (optional)", "Uygulama (ops.)", {}, language), callout(), 6, 6, 3);
    filter->setObjectName("composerFilter");
    filter->setFixedWidth(130);
    connect(filter, &QLineEdit::textEdited, this,
            [this](const QString& text) { composer_.appFilter = text.toStdString(); });
    line->addWidget(filter);

    auto* add = button(zorvText("Add Rule", "Kural Ekle", {}, language), ZorvPrimaryButtonStyle{}, "plus");
    add->setObjectName("composerAdd");
    connect(add, &QAbstractButton::clicked, this, [this] { addComposedRule(); });
    line->addWidget(add);
    line->addStretch(1);
    return composerRow;
}

// Turns the composer's inputs into a rule: reads them, clears those that belong to this rule
// alone, then hands the copy to the view model.
void AutopsyAndWatchdogView::addComposedRule() {
    // Read also while the threshold field is hidden: a not-responding rule keeps the hidden number.
    const double threshold = KillStudioViewModel::watchdogThresholdFromText(composer_.thresholdText);
    // The copy is needed because the name and the filter are cleared before they are used. They
    // are cleared first so that the card, rebuilt when the list of rules changes, shows them
    // empty.
    const WatchdogComposerState inputs = composer_;
    // Only the name and the filter start over; the condition and the threshold carry on to the next rule.
    composer_.ruleName.clear();
    composer_.appFilter.clear();
    // The duration and the action have no field in the composer's row, so they go along with the
    // values composer_ holds. The action can be changed afterwards with the picker in the rule's
    // own row.
    viewModel_.addCustomWatchdogRule(inputs.ruleName, inputs.condition, threshold, inputs.durationSeconds,
                                     inputs.action, inputs.appFilter);
}

} // namespace zorv::app
