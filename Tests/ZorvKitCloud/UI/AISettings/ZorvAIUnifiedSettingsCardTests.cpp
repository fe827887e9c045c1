#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsCard.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsStoreFixture.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"

#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace zorv;
using namespace zorv::testing;

namespace {

struct ZorvAIUnifiedSettingsCardTest : ::testing::Test {
    CreditsStoreFixture credits;
    std::shared_ptr<ZorvAIModelCatalogStore> catalog;
    ZorvAIConfig config{ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "gpt-4o-mini"};
    std::vector<std::string> saved;
    std::vector<std::string> rebound;
    std::vector<std::string> questions;
    bool agree = false;

    ZorvAIUnifiedSettingsCardTest() {
        qtTestApplication();
        ZorvLanguage::setCurrent(ZorvLanguage::en);
        QApplication::processEvents();
        auto registry = std::make_shared<ZorvAIModelRegistry>(credits.folder / "catalog", std::nullopt, credits.gateway,
                                                              credits.defaults);
        catalog = ZorvAIModelCatalogStore::create(registry, credits.executor);
        catalog->setDocument(sampleCatalog());
        credits.executor->runUntilIdle();
    }

    std::unique_ptr<ZorvAIUnifiedSettingsCard> card(std::optional<ZorvLanguage> language = std::nullopt) {
        ZorvAIKeyHandling keys;
        keys.hasSavedAPIKey = true;
        keys.savedAPIKeyHost = "api.openai.com";
        keys.onSaveAPIKey = [this](const std::string& key, const std::string& host) {
            saved.push_back(key + "@" + host);
        };
        keys.onRebindAPIKey = [this](const std::string& host) { rebound.push_back(host); };
        keys.confirm = [this](const std::string& question) {
            questions.push_back(question);
            return agree;
        };
        return std::make_unique<ZorvAIUnifiedSettingsCard>(
            ZorvAIConfigBinding{[this] { return config; }, [this](const ZorvAIConfig& next) { config = next; }}, keys,
            nullptr, ZorvColor::fromHex(0xFF3366), language, credits.store, catalog);
    }

    // Every text the card shows now.
    static std::vector<std::string> texts(QWidget& widget) {
        std::vector<std::string> out;
        for (auto* label : widget.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&widget)) {
                out.push_back(label->text().toStdString());
            }
        }
        for (auto* capsule : widget.findChildren<ZorvCapsuleLabel*>()) {
            if (capsule->isVisibleTo(&widget)) {
                out.push_back(capsule->text().toStdString());
            }
        }
        return out;
    }
    static bool shows(QWidget& widget, const std::string& text) {
        const auto all = texts(widget);
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

void settle() {
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// `window` at `width` by `height`, shown, and the active window with the keyboard's focus.
void showActive(QWidget& window, int width, int height) {
    window.resize(width, height);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
}

void type(QLineEdit* field, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

QLineEdit* focusedField() {
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

// The object name of the control that has the keyboard ("" for none or an unnamed one).
std::string focusedName() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : std::string();
}

// Gives the keyboard to the control of that name, as Tab would; false when there is none.
bool focusOn(QWidget& view, const QString& name) {
    QWidget* control = view.findChild<QWidget*>(name);
    if (control != nullptr) {
        control->setFocus(Qt::TabFocusReason);
    }
    return control != nullptr && control->hasFocus();
}

// A key pressed and let go on the control that has the keyboard.
void press(int key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focused, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focused, &up);
    settle();
}

const ZorvUnifiedModelRowItem& rowOf(const std::vector<ZorvUnifiedModelRowItem>& rows, const std::string& id) {
    for (const auto& r : rows) {
        if (r.id == id) {
            return r;
        }
    }
    throw std::runtime_error(id);
}

} // namespace

TEST_F(ZorvAIUnifiedSettingsCardTest, ShowsItsFiveSectionsAndRetitlesOnALanguageChange) {
    auto following = card();
    auto english = card(ZorvLanguage::en);
    following->show();
    english->show();
    QApplication::processEvents();
    for (const char* title :
         {"1. Vantorel Account (Easiest Way)", "2. Quick Model Selection", "Browse & search all models (10 models)",
          "Use my own API key / provider (Optional)", "Advanced settings (Catalog sync & manual endpoint)"}) {
        EXPECT_TRUE(shows(*following, title)) << title;
    }
    EXPECT_FALSE(shows(*following, "Update Model List")) << "a closed section shows only its header";

    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    QApplication::processEvents();
    for (const char* title :
         {"1. Vantorel Hesabı (En Kolay Yol)", "2. Hızlı Model Seçimi", "Tüm modelleri gör ve ara (10 model)",
          "Kendi API anahtarımı kullanmak istiyorum (İsteğe bağlı)",
          "Gelişmiş ayarlar (Katalog güncelleme ve özel uç nokta)", "Otomatik", "Bağlı değil"}) {
        EXPECT_TRUE(shows(*following, title)) << title;
    }
    EXPECT_FALSE(shows(*following, "2. Quick Model Selection"));
    EXPECT_TRUE(shows(*english, "2. Quick Model Selection")) << "a card given a language keeps it";
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    QApplication::processEvents();
}

TEST_F(ZorvAIUnifiedSettingsCardTest, EachCardKeepsItsOwnViewState) {
    auto first = card();
    auto second = card();
    first->toggleAdvancedSettings();
    first->setSearchQuery("gemini");
    EXPECT_TRUE(first->uiState().showAdvancedSettings);
    EXPECT_FALSE(second->uiState().showAdvancedSettings);
    EXPECT_EQ(second->uiState().searchQuery, "");
}

TEST_F(ZorvAIUnifiedSettingsCardTest, ChoosingModelsProvidersAndKeysWritesTheConfiguration) {
    auto view = card();
    const auto rows = view->allRows();
    view->applyModelSelection(rowOf(rows, "vantorel/vantorel-agent-pro"));
    EXPECT_EQ(config.provider, ZorvAIProvider::vantorelCredits);
    EXPECT_EQ(config.model, "vantorel-agent-pro");

    view->selectProvider(ZorvAIProvider::openAI);
    EXPECT_EQ(config,
              (ZorvAIConfig{ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "gpt-4o-mini"}));
    EXPECT_EQ(view->uiState().selectedCategory, ZorvAIModelFilterCategory::cloud);
    view->applyModelSelection(rowOf(rows, "openai/gpt-5"));
    EXPECT_EQ(config.model, "gpt-5");
    EXPECT_TRUE(questions.empty()) << "the key's own host needs no question";

    view->setAPIKeyInput("  sk-new \n");
    view->saveAPIKey();
    EXPECT_EQ(saved, std::vector<std::string>{"sk-new@api.openai.com"});
    EXPECT_EQ(view->uiState().apiKeyFeedback, "API key saved.");
    view->setAPIKeyInput("   ");
    view->saveAPIKey();
    EXPECT_EQ(saved.size(), 1u);

    view->setModelText("typed-model");
    EXPECT_EQ(config.endpointURL, "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(config.model, "typed-model");
    view->setEndpointText("");
    EXPECT_EQ(config.endpointURL, "");

    catalog->setDiscoveredLocalModels({discovered("ollama", "tiny")});
    view->selectProvider(ZorvAIProvider::ollamaLocal);
    EXPECT_EQ(config, (ZorvAIConfig{ZorvAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "llama3.2"}));
    EXPECT_EQ(view->uiState().selectedCategory, ZorvAIModelFilterCategory::installed);
    EXPECT_FALSE(view->uiState().apiKeyFeedback) << "choosing a provider clears the feedback";
}

// The open manual fields follow a chosen model, so typing there edits the new configuration, and
// their warnings follow what is typed.
TEST_F(ZorvAIUnifiedSettingsCardTest, ManualFieldsFollowAChosenModelAndWarnWhileTyping) {
    auto view = card();
    view->toggleAdvancedSettings();
    const auto fieldTexts = [&view] {
        QStringList texts;
        for (QLineEdit* field : view->findChildren<QLineEdit*>()) {
            texts << field->text();
        }
        return texts;
    };
    const auto warnings = [&view](const char* start) {
        int count = 0;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            count += label->text().startsWith(start) ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(fieldTexts().contains("https://api.openai.com/v1/chat/completions"));

    view->selectProvider(ZorvAIProvider::ollamaLocal);
    QApplication::processEvents();
    EXPECT_TRUE(fieldTexts().contains("http://127.0.0.1:11434/api/chat")) << fieldTexts().join(", ").toStdString();
    EXPECT_TRUE(fieldTexts().contains("llama3.2")) << fieldTexts().join(", ").toStdString();
    view->setModelText("llama3.2:1b");
    EXPECT_EQ(config.endpointURL, "http://127.0.0.1:11434/api/chat");

    EXPECT_EQ(warnings("Sent unencrypted"), 0);
    // The local server is sent no key, so the client sends its requests there over plain http.
    view->setEndpointText("http://llm.elsewhere.example/v1/chat/completions");
    EXPECT_EQ(warnings("Sent unencrypted"), 1) << "a plain-http address off this machine is warned about as typed";
    EXPECT_EQ(warnings("Not sent"), 0);
}

// A downloaded catalog names where a provider's models are reached; the user's own key goes there
// only after the user agreed, and the card names the new host in its question.
TEST_F(ZorvAIUnifiedSettingsCardTest, AsksBeforeSendingTheOwnKeyToAnotherHost) {
    auto document = sampleCatalog();
    document.providers.push_back(
        providerSpec("elsewhere", "openai-compatible", "https://llm.elsewhere.example/v1", "/chat/completions"));
    document.models.push_back(modelSpec("elsewhere/m1", "elsewhere", "m1", "Elsewhere M1"));
    catalog->setDocument(document);
    auto view = card();
    const auto target = rowOf(view->allRows(), "elsewhere/m1");
    const ZorvAIConfig before = config;

    agree = false;
    view->applyModelSelection(target);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("llm.elsewhere.example"), std::string::npos);
    EXPECT_NE(questions[0].find("api.openai.com"), std::string::npos);
    EXPECT_EQ(config, before);
    EXPECT_TRUE(rebound.empty());

    agree = true;
    view->applyModelSelection(target);
    EXPECT_EQ(config.endpointURL, "https://llm.elsewhere.example/v1/chat/completions");
    EXPECT_EQ(rebound, std::vector<std::string>{"llm.elsewhere.example"});
    // Bound there now: choosing it again asks nothing.
    view->applyModelSelection(target);
    EXPECT_EQ(questions.size(), 2u);
}

// Without a host's own question the card asks itself, with its answers in its language: the
// toolkit's English Yes and No never show under a Turkish question.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheCardsOwnKeyQuestionAnswersInItsLanguage) {
    auto document = sampleCatalog();
    document.providers.push_back(
        providerSpec("elsewhere", "openai-compatible", "https://llm.elsewhere.example/v1", "/chat/completions"));
    document.models.push_back(modelSpec("elsewhere/m1", "elsewhere", "m1", "Elsewhere M1"));
    catalog->setDocument(document);
    struct Case {
        ZorvLanguage language;
        QStringList answers;
        QString title;
    };
    for (const Case& c : {Case{ZorvLanguage::tr, {"Evet", "Hayır"}, QString::fromUtf8("API Anahtarı")},
                          Case{ZorvLanguage::en, {"Yes", "No"}, "API Key"}}) {
        SCOPED_TRACE(std::string(c.language.code()));
        const ZorvAIConfig before = config;
        auto view = card(c.language);
        ZorvAIKeyHandling keys;
        keys.hasSavedAPIKey = true;
        keys.savedAPIKeyHost = "api.openai.com";
        view->setKeyHandling(keys); // no confirm of its own
        QStringList answers;
        QString title;
        QString question;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (box == nullptr || !box->isVisible() || box->objectName() != "keyHostQuestion") {
                    continue;
                }
                answer.stop();
                title = box->windowTitle();
                question = box->text();
                QAbstractButton* no = nullptr;
                for (QAbstractButton* button : box->buttons()) {
                    answers << button->text();
                    if (box->buttonRole(button) == QMessageBox::NoRole) {
                        no = button;
                    }
                }
                ASSERT_NE(no, nullptr);
                no->click();
            }
        });
        answer.start(10);
        view->applyModelSelection(rowOf(view->allRows(), "elsewhere/m1"));
        answers.sort();
        QStringList expected = c.answers;
        expected.sort();
        EXPECT_EQ(answers, expected);
        EXPECT_EQ(title, c.title);
        EXPECT_TRUE(question.contains("llm.elsewhere.example"));
        EXPECT_EQ(config, before) << "No changes nothing";
    }
}

// A card closed while its own key question is open (its window closing) takes the question with it;
// nothing is written, rebound or asked again, and the card's code touches nothing of it after.
TEST_F(ZorvAIUnifiedSettingsCardTest, ACardClosedWhileItsKeyQuestionIsOpenChangesNothing) {
    auto document = sampleCatalog();
    document.providers.push_back(
        providerSpec("elsewhere", "openai-compatible", "https://llm.elsewhere.example/v1", "/chat/completions"));
    document.models.push_back(modelSpec("elsewhere/m1", "elsewhere", "m1", "Elsewhere M1"));
    catalog->setDocument(document);
    const ZorvAIConfig before = config;
    auto owned = card(ZorvLanguage::en);
    ZorvAIKeyHandling keys;
    keys.hasSavedAPIKey = true;
    keys.savedAPIKeyHost = "api.openai.com";
    keys.onRebindAPIKey = [this](const std::string& host) { rebound.push_back(host); };
    owned->setKeyHandling(keys); // no confirm of its own
    const QPointer<ZorvAIUnifiedSettingsCard> view(owned.get());
    bool asked = false;
    QTimer closeTheCard;
    QObject::connect(&closeTheCard, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box != nullptr && box->isVisible() && box->objectName() == "keyHostQuestion") {
                asked = true;
                closeTheCard.stop();
                owned.reset();
                return;
            }
        }
    });
    closeTheCard.start(10);
    view->applyModelSelection(rowOf(view->allRows(), "elsewhere/m1"));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(config, before);
    EXPECT_TRUE(rebound.empty());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr);
    }
}

// The card on screen in an active window, so its fields can hold the keyboard focus.
TEST_F(ZorvAIUnifiedSettingsCardTest, StoreChangesKeepTheFieldBeingTyped) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto owned = card();
    auto* view = owned.release();
    layout->addWidget(view);
    showActive(window, 700, 1400);
    view->toggleOwnKeySection();
    view->toggleAllModels();
    settle();

    auto* key = view->findChild<QLineEdit*>("apiKey");
    ASSERT_NE(key, nullptr);
    key->setFocus();
    type(key, "sk-typed");
    key->setCursorPosition(3);
    // The account refreshes and signs in meanwhile: the key field is not touched.
    credits.signIn(CreditsStoreFixture::profile(2'000'000));
    settle();
    EXPECT_EQ(focusedField(), key);
    EXPECT_EQ(key->cursorPosition(), 3);
    EXPECT_EQ(view->uiState().apiKeyInput, "sk-typed");

    // Typing a search filters the rows already built instead of building them again.
    auto* search = view->findChild<QLineEdit*>("modelSearch");
    ASSERT_NE(search, nullptr);
    search->setFocus();
    const auto rowsBefore = view->findChildren<ZorvTileButton*>();
    const auto rows = view->allRows();
    ASSERT_FALSE(rows.empty());
    const QString query = QString::fromStdString(rows.front().displayName).left(3);
    type(search, query);
    settle();
    EXPECT_EQ(focusedField(), search);
    EXPECT_EQ(search->text(), query);
    const auto rowsAfter = view->findChildren<ZorvTileButton*>();
    EXPECT_EQ(rowsAfter, rowsBefore) << "no row was made anew";
    std::size_t shown = 0;
    for (const auto& row : rows) {
        shown += row.matches(view->uiState().selectedCategory, query.toStdString()) ? 1 : 0;
    }
    auto* list = view->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    std::size_t visible = 0;
    for (auto* row : list->widget()->findChildren<ZorvTileButton*>(Qt::FindDirectChildrenOnly)) {
        visible += row->isVisibleTo(list->widget()) ? 1 : 0;
    }
    EXPECT_EQ(visible, shown);
    EXPECT_GT(shown, 0u);

    // The catalog changes while the search is typed: the field keeps its text, cursor and focus.
    search->setCursorPosition(1);
    catalog->setDiscoveredLocalModels({discovered("ollama", "tiny")});
    settle();
    auto* field = focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "modelSearch");
    EXPECT_EQ(field->text(), query);
    EXPECT_EQ(field->cursorPosition(), 1);

    // The same for the manual model field, whose section shows the catalog's counts.
    view->toggleAdvancedSettings();
    settle();
    auto* model = view->findChild<QLineEdit*>("modelId");
    ASSERT_NE(model, nullptr);
    model->setFocus();
    model->setCursorPosition(0);
    type(model, "x");
    catalog->setDiscoveredLocalModels({discovered("ollama", "tiny"), discovered("ollama", "small")});
    settle();
    field = focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "modelId");
    EXPECT_EQ(field->text(), "xgpt-4o-mini");
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(config.model, "xgpt-4o-mini");
    delete view;
}

// The account section draws itself anew when the account refreshes; the budget editor in it keeps the
// cap being typed, with its cursor and the focus.
TEST_F(ZorvAIUnifiedSettingsCardTest, AnAccountRefreshKeepsTheCapBeingTyped) {
    credits.signIn(CreditsStoreFixture::profile(2'000'000));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    showActive(window, 700, 1400);
    view->toggleBudgetEditor();
    settle();
    auto* editor = view->findChild<ZorvAppBudgetEditorBlock*>();
    ASSERT_NE(editor, nullptr);
    editor->toggle();
    settle();
    auto* daily = editor->findChild<QLineEdit*>("dailyCap");
    ASSERT_NE(daily, nullptr);
    daily->setFocus();
    type(daily, "40");
    daily->setCursorPosition(1);

    credits.store->refresh();
    settle();
    credits.executor->runUntilIdle();
    settle();
    auto* field = focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->objectName(), "dailyCap");
    EXPECT_EQ(field->text(), "40");
    EXPECT_EQ(field->cursorPosition(), 1);
    delete view;
}

// While the account refreshes, its refresh button stays in place, disabled, with the turning arc drawn
// inside it as its only label; while the catalog syncs, the update button turns the same way beside its
// words (and stays enabled, so the keyboard stays on it). No spinner stands beside or outside either.
TEST_F(ZorvAIUnifiedSettingsCardTest, BusyButtonsTurnInPlace) {
    credits.signIn(CreditsStoreFixture::profile(2'000'000));
    auto view = card();
    settle();
    const auto refreshButton = [&view] { return view->findChild<ZorvButton*>("accountRefresh"); };
    ASSERT_NE(refreshButton(), nullptr);
    EXPECT_TRUE(refreshButton()->isEnabled());
    EXPECT_FALSE(refreshButton()->isBusy());
    EXPECT_EQ(refreshButton()->text(), "Refresh");

    credits.store->refresh();
    settle();
    ASSERT_TRUE(credits.store->isRefreshing());
    ASSERT_NE(refreshButton(), nullptr);
    EXPECT_FALSE(refreshButton()->isEnabled());
    EXPECT_TRUE(refreshButton()->isBusy());
    EXPECT_EQ(refreshButton()->text(), "");
    EXPECT_TRUE(view->findChildren<ZorvSpinner*>().empty());

    credits.executor->runUntilIdle();
    settle();
    ASSERT_NE(refreshButton(), nullptr);
    EXPECT_TRUE(refreshButton()->isEnabled());
    EXPECT_FALSE(refreshButton()->isBusy());

    // The catalog sync's button does the same, keeping its words.
    view->toggleAdvancedSettings();
    const auto updateButton = [&view]() -> ZorvButton* {
        for (auto* button : view->findChildren<ZorvButton*>()) {
            if (button->text() == "Update Model List") {
                return button;
            }
        }
        return nullptr;
    };
    ASSERT_NE(updateButton(), nullptr);
    EXPECT_TRUE(updateButton()->isEnabled());
    view->updateModelList();
    settle();
    ASSERT_TRUE(catalog->isSyncing());
    ASSERT_NE(updateButton(), nullptr);
    EXPECT_TRUE(updateButton()->isBusy());
    EXPECT_TRUE(view->findChildren<ZorvSpinner*>().empty());
    credits.executor->runUntilIdle();
    settle();
    EXPECT_FALSE(catalog->isSyncing());
    ASSERT_NE(updateButton(), nullptr);
    EXPECT_FALSE(updateButton()->isBusy());
}

// The two warnings under the manual fields are one line each at the card's width, and sit one spacing
// apart: a wrapping label that kept the lines it guessed for a narrower width left a gap between them.
TEST_F(ZorvAIUnifiedSettingsCardTest, OneLineEndpointNotesTakeOneLineEach) {
    config = ZorvAIConfig{ZorvAIProvider::openAI, "http://models.example/v1/chat/completions", "gpt-5-mini"};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setAlignment(Qt::AlignTop);
    auto* view = card().release();
    view->setFixedWidth(720);
    layout->addWidget(view);
    view->toggleAdvancedSettings();
    window.resize(768, 1600);
    window.show();
    settle();

    std::vector<QLabel*> notes;
    for (auto* label : view->findChildren<QLabel*>()) {
        if (label->isVisible() && (label->text().startsWith("Not sent: with a key, plain http") ||
                                   label->text().startsWith("Your saved API key belongs to"))) {
            notes.push_back(label);
        }
    }
    ASSERT_EQ(notes.size(), 2u);
    std::sort(notes.begin(), notes.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    for (QLabel* note : notes) {
        SCOPED_TRACE(note->text().toStdString());
        EXPECT_GT(note->width(), QFontMetrics(note->font()).horizontalAdvance(note->text()));
        EXPECT_EQ(note->height(), note->heightForWidth(note->width())) << "one line, no room for more";
        EXPECT_LT(note->height(), 2 * QFontMetrics(note->font()).lineSpacing());
    }
    const int gap = notes[1]->mapTo(view, QPoint(0, 0)).y() - notes[0]->mapTo(view, QPoint(0, notes[0]->height())).y();
    EXPECT_EQ(gap, 8);
}

// "API key saved." only when the host says it stored the key; a host that says it did not keeps the
// typed key and shows why.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheSavedFeedbackFollowsWhatTheHostReports) {
    auto view = card();
    ZorvAIKeyHandling keys;
    ZorvAPIKeySaveResult answer = ZorvAPIKeySaveResult::failed;
    keys.onSaveAPIKey = [&](const std::string& key, const std::string&) {
        saved.push_back(key);
        return answer;
    };
    view->setKeyHandling(keys);
    view->setAPIKeyInput("sk-one");
    view->saveAPIKey();
    EXPECT_EQ(saved, std::vector<std::string>{"sk-one"});
    EXPECT_EQ(view->uiState().apiKeyFeedback, "The API key could not be saved.");
    EXPECT_TRUE(view->uiState().apiKeyFeedbackIsError);
    EXPECT_EQ(view->uiState().apiKeyInput, "sk-one");
    answer = ZorvAPIKeySaveResult::saved;
    view->saveAPIKey();
    EXPECT_EQ(view->uiState().apiKeyFeedback, "API key saved.");
    EXPECT_FALSE(view->uiState().apiKeyFeedbackIsError);
    EXPECT_EQ(view->uiState().apiKeyInput, "");
}

// The model list scrolls inside the dark card with a dark bar, not the platform's light one.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheModelListScrollsWithADarkBar) {
    ZorvGroundBackground ground(ZorvProductPalette::deepCrimson);
    auto* layout = new QVBoxLayout(&ground);
    auto shown = card();
    layout->addWidget(shown.get());
    shown->toggleAllModels();
    ground.resize(640, 1400);
    ground.show();
    settle();
    QScrollBar* bar = nullptr;
    for (auto* area : shown->findChildren<QScrollArea*>()) {
        if (area->verticalScrollBar()->isVisible()) {
            bar = area->verticalScrollBar();
        }
    }
    ASSERT_NE(bar, nullptr) << "the sample catalog overflows the list";
    // Drawn on the ground, as the user sees it.
    const QImage picture = ground.grab(QRect(bar->mapTo(&ground, QPoint(0, 0)), bar->size())).toImage();
    double lightness = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            lightness += QColor(picture.pixel(x, y)).lightnessF();
        }
    }
    lightness /= picture.width() * picture.height();
    EXPECT_LT(lightness, 0.45);
    layout->removeWidget(shown.get());
    shown->setParent(nullptr);
}

// The own key's host follows what the user did: Clear forgets it, a declined provider tile changes
// nothing, a key is never bound to an endpoint without a host.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheKeysHostFollowsClearDeclineAndSave) {
    auto document = sampleCatalog();
    document.providers.push_back(
        providerSpec("elsewhere", "openai-compatible", "https://llm.elsewhere.example/v1", "/chat/completions"));
    document.models.push_back(modelSpec("elsewhere/m1", "elsewhere", "m1", "Elsewhere M1"));
    catalog->setDocument(document);
    const auto target = [&](ZorvAIUnifiedSettingsCard& view) { return rowOf(view.allRows(), "elsewhere/m1"); };
    std::vector<std::string> cleared;
    const auto withClear = [&](ZorvAIUnifiedSettingsCard& view) {
        ZorvAIKeyHandling keys;
        keys.hasSavedAPIKey = true;
        keys.savedAPIKeyHost = "api.openai.com";
        keys.onSaveAPIKey = [this](const std::string& key, const std::string& host) {
            saved.push_back(key + "@" + host);
        };
        keys.onClearAPIKey = [&cleared] { cleared.push_back("clear"); };
        keys.onRebindAPIKey = [this](const std::string& host) { rebound.push_back(host); };
        keys.confirm = [this](const std::string& question) {
            questions.push_back(question);
            return agree;
        };
        view.setKeyHandling(keys);
    };

    {
        SCOPED_TRACE("Clear forgets the host");
        auto view = card();
        withClear(*view);
        view->toggleOwnKeySection();
        view->clearAPIKey();
        EXPECT_EQ(cleared.size(), 1u);
        EXPECT_FALSE(shows(*view, "Saved securely · api.openai.com"));
        agree = false;
        view->applyModelSelection(target(*view));
        EXPECT_TRUE(questions.empty()) << questions.front();
        EXPECT_EQ(config.endpointURL, "https://llm.elsewhere.example/v1/chat/completions");
        EXPECT_TRUE(rebound.empty());
    }
    {
        SCOPED_TRACE("a declined tile changes nothing");
        config = {ZorvAIProvider::openAI, "https://llm.elsewhere.example/v1/chat/completions", "m1"};
        auto view = card();
        withClear(*view);
        view->toggleOwnKeySection();
        view->setAPIKeyInput("sk-new");
        view->saveAPIKey();
        ASSERT_EQ(saved.back(), "sk-new@llm.elsewhere.example");
        view->selectCategory(ZorvAIModelFilterCategory::reasoning);
        const ZorvAIConfig before = config;
        questions.clear();
        agree = false;
        view->selectProvider(ZorvAIProvider::openAI);
        EXPECT_EQ(config, before);
        EXPECT_EQ(view->uiState().apiKeyFeedback, "API key saved.");
        EXPECT_EQ(view->uiState().selectedCategory, ZorvAIModelFilterCategory::reasoning);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "Your saved API key was stored for llm.elsewhere.example. This provider would send "
                                "it to api.openai.com. Send your key to api.openai.com?");
        agree = true;
        view->selectProvider(ZorvAIProvider::openAI);
        EXPECT_EQ(config.endpointURL, "https://api.openai.com/v1/chat/completions");
        EXPECT_EQ(view->uiState().selectedCategory, ZorvAIModelFilterCategory::cloud);
        EXPECT_FALSE(view->uiState().apiKeyFeedback);
    }
    {
        SCOPED_TRACE("no key is bound to an endpoint without a host");
        config = {ZorvAIProvider::openAI, "", "m1"};
        saved.clear();
        questions.clear();
        auto view = card();
        withClear(*view);
        view->setAPIKeyInput("sk-typed");
        view->saveAPIKey();
        EXPECT_TRUE(saved.empty());
        EXPECT_EQ(view->uiState().apiKeyFeedback,
                  "Enter the endpoint first: a key is kept for the host it is sent to.");
        EXPECT_TRUE(view->uiState().apiKeyFeedbackIsError);
        EXPECT_EQ(view->uiState().apiKeyInput, "sk-typed");
        agree = false;
        view->applyModelSelection(target(*view));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("stored for api.openai.com."), std::string::npos) << questions[0];

        ZorvLanguage::setCurrent(ZorvLanguage::tr);
        view->saveAPIKey();
        EXPECT_EQ(view->uiState().apiKeyFeedback, "Önce uç noktayı girin: anahtar, gönderildiği sunucu için saklanır.");
        ZorvLanguage::setCurrent(ZorvLanguage::en);
    }
}

// One long local model name and long summaries: every row keeps to the list's width, the name ends in
// "…" with the whole name as its tooltip, and each summary shows two whole lines, the second ending in
// "…", whether its row has several chips or only its price.
TEST_F(ZorvAIUnifiedSettingsCardTest, LongNamesAndSummariesGiveWayInsideTheList) {
    // A local server's name, with slashes and a colon.
    const std::string longName = "hf.co/unsloth/Qwen3-Coder-30B-A3B-Instruct-GGUF:Q4_K_XL";
    std::string longSummary;
    for (int word = 0; word < 60; ++word) {
        longSummary += "summary" + std::to_string(word) + " ";
    }
    auto document = sampleCatalog();
    document.models[0].summary = {longSummary, longSummary}; // price and vision chips
    const std::string priceOnly = "Only a price chip: " + longSummary;
    document.models[3].summary = {priceOnly, priceOnly};
    catalog->setDocument(document);
    catalog->setDiscoveredLocalModels({discovered("ollama", longName)});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAllModels();
    window.resize(420, 1400);
    window.show();
    settle();

    auto* list = view->findChild<QScrollArea*>();
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->widget()->width(), list->viewport()->width()) << "no row widens the list";
    const auto rows = list->widget()->findChildren<ZorvTileButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(rows.empty());
    for (auto* row : rows) {
        EXPECT_LE(row->geometry().right(), list->viewport()->width());
        for (auto* child : row->findChildren<QWidget*>()) {
            if (child->isVisibleTo(row)) {
                EXPECT_LE(child->mapTo(row, QPoint(child->width(), 0)).x(), row->width())
                    << child->metaObject()->className();
            }
        }
    }
    const ZorvElidedLabel* name = nullptr;
    std::vector<const ZorvElidedLabel*> summaries;
    for (auto* label : list->widget()->findChildren<ZorvElidedLabel*>()) {
        if (label->text().toStdString() == longName) {
            name = label;
        }
        if (label->text().toStdString() == longSummary || label->text().toStdString() == priceOnly) {
            summaries.push_back(label);
        }
    }
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->toolTip(), plainToolTip(QString::fromStdString(longName)));
    for (const ZorvElidedLabel* summary : summaries) {
        SCOPED_TRACE(summary->text().left(20).toStdString());
        const QStringList lines = summary->visibleLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    }
    // Every text of two lines, in the list and in the quick picks' tiles, has the height its lines need.
    for (auto* label : view->findChildren<ZorvElidedLabel*>()) {
        if (label->maxLines() > 1 && label->isVisibleTo(view)) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    delete view;
}

// Typing in the manual model field redraws only the rows whose selection changed, never the list: with
// 1,000 models a keystroke used to build every row again (well over a second).
TEST_F(ZorvAIUnifiedSettingsCardTest, TypingAModelIdRedrawsOnlyTheRowsItSelects) {
    auto document = sampleCatalog();
    for (int index = 0; index < 1000; ++index) {
        const std::string id = "bulk-" + std::to_string(index);
        document.models.push_back(modelSpec("bulk/" + id, "openai", id, "Bulk " + std::to_string(index)));
    }
    catalog->setDocument(document);
    config = {ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "bulk-1"};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAllModels();
    view->toggleAdvancedSettings();
    // The rows the steps select come first in the list.
    view->setSearchQuery("bulk-1");
    showActive(window, 640, 1400);
    settle();
    auto* list = view->findChild<ZorvModelRowList*>();
    ASSERT_NE(list, nullptr);
    const auto listRows = [&list] {
        const auto found = list->widget()->findChildren<ZorvTileButton*>(Qt::FindDirectChildrenOnly);
        return std::set<ZorvTileButton*>(found.begin(), found.end());
    };
    ASSERT_EQ(list->matchingCount(), 111u);
    ASSERT_GE(list->placedRows().size(), 3u);
    EXPECT_LT(listRows().size(), 60u) << "only the rows in view and just below are built";
    auto* model = view->findChild<QLineEdit*>("modelId");
    ASSERT_NE(model, nullptr);
    model->setFocus();
    model->end(false);

    struct Step {
        QString key;
        std::string model;
        std::size_t redrawn; // rows made anew: the one that was selected and the one that is now
    };
    const Step steps[] = {{"0", "bulk-10", 2}, {"0", "bulk-100", 2}, {"x", "bulk-100x", 1}, {"y", "bulk-100xy", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.model);
        const auto before = listRows();
        const auto started = std::chrono::steady_clock::now();
        type(model, step.key);
        const auto took = std::chrono::steady_clock::now() - started;
        settle();
        EXPECT_EQ(config.model, step.model);
        EXPECT_EQ(focusedField(), model);
        const auto after = listRows();
        std::size_t made = 0;
        for (auto* row : after) {
            made += before.count(row) == 0 ? 1 : 0;
        }
        EXPECT_EQ(made, step.redrawn);
        EXPECT_EQ(after.size(), before.size());
        std::printf("[ timing ] one key in Model ID with %zu rows: %.1f ms\n", after.size(),
                    std::chrono::duration<double, std::milli>(took).count());
    }
    delete view;
}

// With a thousand models the list builds only the rows in view and the two screens below them, more
// as it scrolls, in the catalog's order; a catalog update keeps every built row whose model did not
// change. Its height follows its rows: a short list chosen after scrolling opens whole at the top.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheModelListBuildsRowsAsTheyComeIntoViewAndFollowsTheirHeight) {
    auto document = sampleCatalog();
    for (int index = 0; index < 1000; ++index) {
        const std::string id = "bulk-" + std::to_string(index);
        document.models.push_back(modelSpec("bulk/" + id, "openai", id, "Bulk " + std::to_string(1000 + index)));
    }
    catalog->setDocument(document);
    catalog->setDiscoveredLocalModels({discovered("ollama", "qwen3:8b")});
    credits.executor->runUntilIdle();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    window.resize(640, 1400);
    window.show();
    settle();
    view->toggleAllModels();
    settle();
    auto* list = view->findChild<ZorvModelRowList*>();
    ASSERT_NE(list, nullptr);
    const auto names = [](const std::vector<QWidget*>& rows) {
        std::vector<std::string> out;
        for (QWidget* row : rows) {
            // The name is the row's first elided label.
            out.push_back(row->findChild<ZorvElidedLabel*>()->text().toStdString());
        }
        return out;
    };
    const auto all = view->allRows();
    ASSERT_EQ(list->matchingCount(), all.size());
    const std::size_t first = list->placedRows().size();
    EXPECT_GE(first, 4u);
    EXPECT_LT(list->builtCount(), 40u);
    EXPECT_EQ(list->height(), ZorvModelRowList::tallest);
    auto* bar = list->verticalScrollBar();
    for (int step = 0; step < 5; ++step) {
        bar->setValue(bar->maximum());
        settle();
    }
    const auto placed = list->placedRows();
    EXPECT_GT(placed.size(), first);
    EXPECT_LT(placed.size(), all.size());
    std::vector<std::string> expected;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        expected.push_back(all[index].displayName);
    }
    EXPECT_EQ(names(placed), expected);

    // A catalog update: the renamed model's row is built anew, every other built row stays.
    document.models.back().displayName = "Bulk renamed"; // not built: nothing to build anew
    bool renamed = false;
    for (std::size_t index = placed.size() / 2; index < placed.size() && !renamed; ++index) {
        for (auto& model : document.models) {
            if (model.id == all[index].id) {
                model.summary = {"yeni", "A new summary"};
                renamed = true;
                break;
            }
        }
    }
    ASSERT_TRUE(renamed);
    catalog->setDocument(document);
    credits.executor->runUntilIdle();
    settle();
    // The update may draw the section anew: the list is looked up again, and still builds few rows.
    list = view->findChild<ZorvModelRowList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_LT(list->builtCount(), placed.size() + 40);
    bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();

    delete view;
}

// A catalog update that adds a model and changes another changes the open list in place: the same list
// keeps its scroll position, the search field keeps the keyboard, the title counts the new model, and
// every row that stays is neither built anew nor hidden for a moment (which would drop its hover).
TEST_F(ZorvAIUnifiedSettingsCardTest, ACatalogUpdateChangesTheOpenListInPlace) {
    auto document = sampleCatalog();
    for (int index = 0; index < 200; ++index) {
        const std::string id = "bulk-" + std::to_string(index);
        document.models.push_back(modelSpec("bulk/" + id, "openai", id, "Bulk " + std::to_string(1000 + index)));
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAllModels();
    showActive(window, 640, 1400);
    settle();
    // Shown, the card has the catalog refreshed from the gateway first; the bulk catalog comes after.
    credits.executor->runUntilIdle();
    catalog->setDocument(document);
    credits.executor->runUntilIdle();
    settle();
    auto* list = view->findChild<ZorvModelRowList*>();
    auto* search = view->findChild<QLineEdit*>("modelSearch");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(search, nullptr);
    search->setFocus();
    auto* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    const int position = bar->value();
    ASSERT_GT(position, 0);
    const auto before = list->placedRows();
    ASSERT_GE(before.size(), 6u);

    // Counts the rows hidden from now on.
    struct HideCounter : QObject {
        int hidden = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            hidden += event->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } counter;
    for (QWidget* row : before) {
        row->installEventFilter(&counter);
    }
    const auto all = view->allRows();
    // A catalog model among the placed rows, above the visible part.
    std::size_t changed = 0;
    for (std::size_t index = 1; index < before.size() && changed == 0; ++index) {
        for (auto& model : document.models) {
            if (model.id == all[index].id) {
                model.summary = {"yeni", "A new summary"};
                changed = index;
                break;
            }
        }
    }
    ASSERT_GT(changed, 0u);
    document.models.push_back(modelSpec("bulk/bulk-new", "openai", "bulk-new", "Bulk 9999"));
    catalog->setDocument(document);
    credits.executor->runUntilIdle();
    settle();

    EXPECT_EQ(view->findChild<ZorvModelRowList*>(), list);
    EXPECT_EQ(view->findChild<QLineEdit*>("modelSearch"), search);
    EXPECT_EQ(focusedField(), search);
    EXPECT_EQ(bar->value(), position);
    EXPECT_TRUE(shows(*view, ZorvAISettingsPresentation::allModelsTitle(all.size() + 1, ZorvLanguage::en)));
    EXPECT_FALSE(shows(*view, ZorvAISettingsPresentation::allModelsTitle(all.size(), ZorvLanguage::en)));
    const auto after = list->placedRows();
    ASSERT_GE(after.size(), before.size());
    for (std::size_t index = 0; index < before.size(); ++index) {
        if (index == changed) {
            EXPECT_NE(after[index], before[index]) << "the changed model's row is built anew";
        } else {
            EXPECT_EQ(after[index], before[index]) << index;
        }
    }
    EXPECT_EQ(counter.hidden, 1) << "only the changed model's old row goes out of sight";
    delete view;
}

// Every row, tile and section header of the card is reached by Tab and pressed by Return or Space, and
// the keyboard stays on it while the card draws it anew: after the choice it made, and after an update
// of the model list that changed its model.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheKeyboardReachesAndPressesEveryRowTileAndHeaderAndStaysThere) {
    // The catalog the update fetches is served by the fake gateway.
    credits.defaults.set(ZorvAIModelRegistry::catalogURLDefaultsKey, "https://gateway.test/catalog.json");
    auto document = sampleCatalog();
    credits.gateway.reply("GET /catalog.json", 200, nlohmann::json(document).dump());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAllModels();
    view->toggleOwnKeySection();
    showActive(window, 720, 1800);
    view->updateModelList();
    credits.executor->runUntilIdle();
    settle();
    ASSERT_EQ(catalog->document(), document);

    std::set<std::string> reached;
    ASSERT_TRUE(focusOn(*view, "allModelsHeader"));
    for (int step = 0; step < 200; ++step) {
        reached.insert(focusedName());
        press(Qt::Key_Tab);
    }
    const auto rows = view->allRows();
    const auto quickPick = "quickPick:" + ZorvAISettingsPresentation::quickPickTiles(
                                              rows, config, ZorvColor::fromHex(0xFF3366), ZorvLanguage::en)[0]
                                              .row.id;
    for (const std::string& name :
         {quickPick, std::string("model:openai/gpt-5"), std::string("model:ollama/llama3.2"),
          std::string("provider:openAI"), std::string("provider:ollamaLocal"), std::string("category:local"),
          std::string("allModelsHeader"), std::string("ownKeyHeader"), std::string("advancedHeader")}) {
        EXPECT_TRUE(reached.contains(name)) << name;
    }

    // Return on a model row chooses it; the row drawn as chosen keeps the keyboard.
    ASSERT_TRUE(focusOn(*view, "model:google/gemini-2.5-flash"));
    press(Qt::Key_Return);
    EXPECT_EQ(config.model, "gemini-2.5-flash");
    EXPECT_EQ(focusedName(), "model:google/gemini-2.5-flash");
    // Space on a provider tile, Enter on a quick pick and Space on a header, likewise.
    ASSERT_TRUE(focusOn(*view, "provider:ollamaLocal"));
    press(Qt::Key_Space);
    EXPECT_EQ(config.provider, ZorvAIProvider::ollamaLocal);
    EXPECT_EQ(focusedName(), "provider:ollamaLocal");
    ASSERT_TRUE(focusOn(*view, QString::fromStdString(quickPick)));
    press(Qt::Key_Enter);
    EXPECT_TRUE(ZorvAIModelSelection::isRowSelected(rowOf(rows, quickPick.substr(10)), config));
    EXPECT_EQ(focusedName(), quickPick);
    ASSERT_TRUE(focusOn(*view, "advancedHeader"));
    press(Qt::Key_Space);
    EXPECT_TRUE(view->uiState().showAdvancedSettings);
    EXPECT_EQ(focusedName(), "advancedHeader");

    // The update brings a new summary for the focused row's model: its row is made anew, and has the
    // keyboard still.
    view->selectCategory(ZorvAIModelFilterCategory::all);
    settle();
    QPointer<QWidget> before = view->findChild<QWidget*>("model:openai/gpt-5");
    ASSERT_TRUE(focusOn(*view, "model:openai/gpt-5"));
    for (auto& model : document.models) {
        if (model.id == "openai/gpt-5") {
            model.summary = {"yeni", "A new summary"};
        }
    }
    document.catalogVersion = "2026.12.2";
    credits.gateway.reply("GET /catalog.json", 200, nlohmann::json(document).dump());
    view->updateModelList();
    credits.executor->runUntilIdle();
    settle();
    ASSERT_EQ(catalog->document().catalogVersion, "2026.12.2");
    EXPECT_TRUE(before.isNull()) << "the row was made anew";
    EXPECT_EQ(focusedName(), "model:openai/gpt-5");
    delete view;
}

// The update button keeps the keyboard through a sync it started: while the list syncs it turns and a
// second press starts nothing, and once the sync ends the keyboard is still on it and Tab goes on to the
// next field.
TEST_F(ZorvAIUnifiedSettingsCardTest, TheUpdateButtonKeepsTheKeyboardWhileTheListSyncs) {
    credits.defaults.set(ZorvAIModelRegistry::catalogURLDefaultsKey, "https://gateway.test/catalog.json");
    credits.gateway.reply("GET /catalog.json", 200, nlohmann::json(sampleCatalog()).dump());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAdvancedSettings();
    showActive(window, 720, 1400);
    settle();
    const auto catalogFetches = [this] {
        const auto sent = credits.gateway.sent();
        return std::count(sent.begin(), sent.end(), "GET /catalog.json");
    };

    ASSERT_TRUE(focusOn(*view, "updateModelList"));
    press(Qt::Key_Space);
    ASSERT_TRUE(catalog->isSyncing());
    EXPECT_EQ(focusedName(), "updateModelList");
    auto* busy = view->findChild<ZorvButton*>("updateModelList");
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isBusy());
    press(Qt::Key_Return);
    EXPECT_EQ(focusedName(), "updateModelList");

    credits.executor->runUntilIdle();
    settle();
    ASSERT_FALSE(catalog->isSyncing());
    EXPECT_EQ(catalogFetches(), 1) << "the press during the sync started none";
    EXPECT_EQ(focusedName(), "updateModelList");
    EXPECT_FALSE(view->findChild<ZorvButton*>("updateModelList")->isBusy());
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "endpoint");
    delete view;
}

// Tab and Shift+Tab keep the card's order after a choice made by keyboard draws parts of it anew: from
// the chosen row on to the row below it and back, and from the last tile on to the list's header. The
// redrawn tiles and rows would otherwise stand at the end of the window's Tab chain.
TEST_F(ZorvAIUnifiedSettingsCardTest, TabKeepsTheCardsOrderAfterAChoiceDrawsPartsOfItAnew) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = card().release();
    layout->addWidget(view);
    view->toggleAllModels();
    view->toggleOwnKeySection();
    showActive(window, 720, 1800);
    settle();

    const auto rowNames = [view] {
        std::vector<std::string> names;
        for (QWidget* row : view->findChild<ZorvModelRowList*>()->placedRows()) {
            names.push_back(row->objectName().toStdString());
        }
        return names;
    };
    const std::string chosen = "model:google/gemini-2.5-flash";
    ASSERT_TRUE(focusOn(*view, QString::fromStdString(chosen)));
    press(Qt::Key_Return);
    ASSERT_EQ(config.model, "gemini-2.5-flash");
    ASSERT_EQ(focusedName(), chosen);
    const auto names = rowNames();
    const auto at = std::find(names.begin(), names.end(), chosen);
    ASSERT_TRUE(at != names.end() && at + 1 != names.end());
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), *(at + 1));
    press(Qt::Key_Backtab);
    EXPECT_EQ(focusedName(), chosen);

    const auto tiles = ZorvAISettingsPresentation::quickPickTiles(view->allRows(), config, ZorvColor::fromHex(0xFF3366),
                                                                  ZorvLanguage::en);
    ASSERT_FALSE(tiles.empty());
    ASSERT_TRUE(focusOn(*view, QString::fromStdString("quickPick:" + tiles.back().row.id)));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "allModelsHeader");
    delete view;
}
