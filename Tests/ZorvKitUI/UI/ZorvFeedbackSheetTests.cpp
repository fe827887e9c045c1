/*
 * Runs the feedback sheet and its button in a real Qt application, with a small HTTP server on
 * this machine standing for the service. A test fills the sheet's state directly, submits, and
 * then turns the event loop until the outcome is there. The server can hold back its answer, which
 * lets a test close the sheet in the middle of a send. The server's handler runs on another thread
 * than the tests, so what they share is read and written under one mutex.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"
#include "ZorvKit/UI/ZorvFeedbackSheet.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace zorv;

namespace {

// A feedback service on the loopback interface that accepts every form and keeps what it received.
class LoopbackFeedbackServer {
public:
    // Copied out of the request, so it stays valid after the handler returns. A multimap, because
    // a form may repeat a field name, as with several screenshots.
    struct Received {
        std::string contentType;
        std::multimap<std::string, httplib::MultipartFormData> parts;
    };

    LoopbackFeedbackServer() {
        server_.Post("/api/v1/feedback", [this](const httplib::Request& request, httplib::Response& response) {
            std::shared_future<void> hold;
            {
                // Counts the arrival before any wait, so a test can see that a form is here while
                // its answer is held. The lock ends before the wait: kept, it would block
                // arrived() in the very test that has to release the answer.
                std::lock_guard guard(mutex_);
                ++arrived_;
                hold = hold_;
            }
            // A default-made future is not valid and must not be waited on; without a hold the
            // answer goes out at once.
            if (hold.valid()) {
                hold.wait();
            }
            std::lock_guard guard(mutex_);
            // Recorded only after the hold, so during it arrived() gives 1 while received() is
            // still empty.
            received_.push_back(
                {request.get_header_value("Content-Type"), {request.files.begin(), request.files.end()}});
            response.status = 200;
            response.set_content(R"({"reference_code":"FB-77","attachments_count":1,"message":"Got it"})",
                                 "application/json");
        });
        // The system picks a free port, known before the thread starts, so baseURL() needs no
        // lock.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Listening blocks, hence the thread; this gives it up to 500 × 10 ms = 5 s to come up
        // before a test sends anything.
        for (int attempt = 0; attempt < 500 && !server_.is_running(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~LoopbackFeedbackServer() {
        // Stopping makes the listening call return; without it the join would wait for good, and
        // destroying an unjoined thread ends the program.
        server_.stop();
        thread_.join();
    }
    std::vector<Received> received() {
        // Returns a copy made under the lock, so the caller can go through it while the handler
        // adds more.
        std::lock_guard guard(mutex_);
        return received_;
    }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Forms that arrive from now on are answered only once `hold` is ready.
    void holdAnswersUntil(std::shared_future<void> hold) {
        std::lock_guard guard(mutex_);
        hold_ = std::move(hold);
    }
    int arrived() {
        std::lock_guard guard(mutex_);
        return arrived_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_; // guards what was received, the count of arrivals and the hold
    std::vector<Received> received_;
    int arrived_ = 0;
    std::shared_future<void> hold_;
};

// Runs the event loop until `done` holds or ten seconds pass.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Sleeping alone would not do: what is queued for this thread is delivered only while its
        // events are processed.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so a condition that came true in the last round before the deadline still
    // counts.
    return done();
}

ZorvFeedbackScreenshot screenshot() {
    // The length is given by hand: 1 byte for \x89, which ends there as P is no hex digit, and 20
    // for the rest.
    return {ZorvUUID::random(), "shot.png", "image/png", std::string("\x89PNG fake image bytes", 21)};
}

} // namespace

TEST(ZorvFeedbackSheet, SendsTheFormAsMultipartAndShowsTheReceipt) {
    zorv::testing::qtTestApplication();
    LoopbackFeedbackServer server;
    ZorvFeedbackSheet sheet("ZorvKill", {"2.0", "310"}, ZorvProductPalette::deepCrimson, ZorvLanguage::en,
                            server.baseURL(), nullptr);
    auto& state = sheet.uiState();
    state.kind = ZorvFeedbackKind::bug;
    state.email = "ada@example.org";
    state.senderName = "Ada";
    state.subject = "Crosshair";
    state.message = "The crosshair misses windows on the second screen.";
    state.screenshots.push_back(screenshot());

    sheet.submitFeedback();
    // Checked before the event loop turns again: the submit returns at once and leaves the form in
    // uploading.
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::uploading);
    state.message = "edited while sending"; // not what is sent
    ASSERT_TRUE(waitFor([&] { return !state.isSubmitting; }));

    ASSERT_TRUE(state.receipt) << state.errorMessage.value_or("");
    EXPECT_EQ(state.receipt->referenceCode, "FB-77");
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // rfind with position 0 looks only at the start, so this tests the prefix; the boundary after
    // it is not fixed.
    EXPECT_EQ(received[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u) << received[0].contentType;
    const auto& parts = received[0].parts;
    // Has to stop the test on a failure, since the finds below are dereferenced without a check.
    ASSERT_TRUE(parts.contains("email") && parts.contains("message") && parts.contains("screenshots[]"));
    EXPECT_EQ(parts.find("email")->second.content, "ada@example.org");
    EXPECT_EQ(parts.find("message")->second.content, "The crosshair misses windows on the second screen.");
    EXPECT_EQ(parts.find("screenshots[]")->second.filename, "shot.png");
}

TEST(ZorvFeedbackSheet, AServiceRefusalKeepsTheFormWithTheMessage) {
    zorv::testing::qtTestApplication();
    LoopbackFeedbackServer server;
    ZorvFeedbackSheet sheet("ZorvKill", {"2.0", "310"}, ZorvProductPalette::deepCrimson, ZorvLanguage::en,
                            server.baseURL(), nullptr);
    auto& state = sheet.uiState();
    state.email = "a@b."; // four characters: refused before anything is sent
    state.message = "Long enough details here";
    sheet.submitFeedback();
    // Waits for the end of the submit whether the refusal came at once or through the event loop.
    ASSERT_TRUE(waitFor([&] { return !state.isSubmitting; }));
    EXPECT_FALSE(state.receipt);
    EXPECT_TRUE(state.errorMessage);
    EXPECT_EQ(state.message, "Long enough details here");
    EXPECT_TRUE(server.received().empty());
}

TEST(ZorvFeedbackSheet, ASheetClosedWhileItsFormIsSentDropsTheLateOutcome) {
    zorv::testing::qtTestApplication();
    LoopbackFeedbackServer server;
    // Declared after the server and so destroyed before it: if an assertion leaves the test early,
    // the dropped promise makes the future ready and the held handler can finish.
    std::promise<void> answer;
    server.holdAnswersUntil(answer.get_future().share());
    auto sheet =
        std::make_unique<ZorvFeedbackSheet>("ZorvKill", ZorvAppVersion{"2.0", "310"}, ZorvProductPalette::deepCrimson,
                                            ZorvLanguage::en, server.baseURL(), nullptr);
    // Refers into the sheet, so it must not be used once the sheet is reset.
    auto& state = sheet->uiState();
    state.email = "ada@example.org";
    state.subject = "Crosshair";
    state.message = "The crosshair misses windows on the second screen.";
    sheet->submitFeedback();
    // The form has to reach the server first; otherwise the sheet might go before anything was
    // sent.
    ASSERT_TRUE(waitFor([&] { return server.arrived() == 1; }));
    // The sheet goes while the service has not answered; the answer then comes to no one.
    sheet.reset();
    answer.set_value();
    ASSERT_TRUE(waitFor([&] { return server.received().size() == 1; }));
    // Nothing is expected at the end of these 300 ms: they give a late outcome time to reach this
    // thread, where a touch of the destroyed sheet could show.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    waitFor([&] { return std::chrono::steady_clock::now() > settle; });
}

TEST(ZorvFeedbackSheet, PasteAndPickGoThroughTheirPorts) {
    zorv::testing::qtTestApplication();
    ZorvFeedbackSheet sheet("ZorvKill", {"2.0", "310"}, ZorvProductPalette::deepCrimson, ZorvLanguage::tr, std::nullopt,
                            nullptr);
    sheet.setClipboardReader([] { return std::optional(screenshot()); });
    bool picked = false;
    // An empty list is what a picker gives when nothing was chosen; it must leave the pasted
    // screenshot as the only one.
    sheet.setFilePicker([&](QWidget*) {
        picked = true;
        return std::vector<std::filesystem::path>{};
    });
    sheet.pasteFromClipboard();
    EXPECT_EQ(sheet.uiState().screenshots.size(), 1u);
    EXPECT_EQ(sheet.uiState().statusHint, "Panodaki ekran görüntüsü eklendi.");
    sheet.pickScreenshotsFromDisk();
    EXPECT_TRUE(picked);
    EXPECT_EQ(sheet.uiState().screenshots.size(), 1u);
}

TEST(ZorvFeedbackSheet, ASheetClosedWhileItsOpenPanelIsUpIsLeftAlone) {
    zorv::testing::qtTestApplication();
    // A QPointer turns null when its object is destroyed, which is how the test later knows the
    // sheet is gone.
    QPointer<ZorvFeedbackSheet> sheet = new ZorvFeedbackSheet(
        "ZorvKill", {"2.0", "310"}, ZorvProductPalette::deepCrimson, ZorvLanguage::en, std::nullopt, nullptr);
    bool panelWasUp = false;
    QTimer closeTheSheet;
    // The picker below blocks in an event loop of its own, so only a timer can act meanwhile; it
    // tries every 10 ms until the file dialog is up.
    QObject::connect(&closeTheSheet, &QTimer::timeout, [&] {
        if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Read before the delete, because the panel is a child of the sheet and goes with it.
            panelWasUp = panel->parentWidget() == sheet.data();
            closeTheSheet.stop();
            delete sheet.data();
        }
    });
    closeTheSheet.start(10);
    // The system's own picker: the panel goes with the sheet, and the sheet's code touches nothing after.
    sheet->pickScreenshotsFromDisk();
    EXPECT_TRUE(panelWasUp);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ZorvFeedbackButton, PassesItsParametersUnchanged) {
    zorv::testing::qtTestApplication();
    for (const auto style : {ZorvFeedbackButtonStyle::compactIcon, ZorvFeedbackButtonStyle::labeledPill}) {
        ZorvFeedbackButton button("ZorvKill", {"", "9"}, ZorvFeedbackKind::newApp, ZorvLanguage::tr, style,
                                  std::string("https://example.org"));
        std::string opened;
        button.setOpener([&](const std::string& name, const ZorvAppVersion& version, ZorvFeedbackKind kind,
                             ZorvLanguage language, const std::optional<std::string>& base) {
            // The empty version has to arrive empty, hence the two bars in a row in the expected
            // text; "none" would show that the address was lost.
            opened = name + "|" + version.shortVersion + "|" + std::string(rawValue(kind)) + "|" +
                     std::string(language.code()) + "|" + base.value_or("none");
        });
        button.press();
        EXPECT_EQ(opened, "ZorvKill||new_app|tr|https://example.org");
        EXPECT_EQ(button.control()->toolTip().toStdString(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    }
}
