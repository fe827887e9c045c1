/*
 * Builds ready-sized widgets that show the kit's shared views over fixed sample data. Most
 * functions follow one path: `ground` makes the backdrop and its column, views go into that column
 * or into a `row` of it, and the sheet gets a fixed size and passes to the caller. The version and
 * feedback functions return the view itself, with no backdrop around it. Each function reads the
 * current language once, at its start, so the caller has to choose the language before the call.
 */
#include "Renders/SuiteViewSheets.hpp"

#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"
#include "ZorvKit/UI/ZorvFeedbackSheet.hpp"
#include "ZorvKit/UI/ZorvLanguagePicker.hpp"
#include "ZorvKit/UI/ZorvOffloadProgressBanner.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"
#include "ZorvKit/UI/ZorvVersionAndLogsView.hpp"
#include "ZorvKit/UI/ZorvVersionBadge.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryBadgeView.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <filesystem>
#include <unistd.h>

namespace zorv::testing {

namespace {

const ZorvProductPalette palette = ZorvProductPalette::deepCrimson;

// Hands back two things: the sheet, which the caller owns, and through `column` the layout
// installed on it. The sheet owns that layout, so `column` may be used only while the sheet lives.
// Top alignment leaves spare height below the views instead of spreading them out.
std::unique_ptr<ZorvGroundBackground> ground(QVBoxLayout*& column) {
    auto sheet = std::make_unique<ZorvGroundBackground>(palette);
    column = new QVBoxLayout(sheet.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignTop);
    return sheet;
}

// `addLayout` makes the column the owner of the new layout, so nothing here has to delete it. The
// column already sits on a sheet, so widgets added to the row become children of that sheet.
QHBoxLayout* row(QVBoxLayout* column) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addLayout(layout);
    return layout;
}

// Round figures that are easy to check in a picture: 11.6 of 16 GB of memory is 72.5 %, and 1.2 of
// 4 GB of swap is 30 %. It returns a new value on each call, so a caller can change its copy, as
// the header sheet does for the critical pill.
ZorvVirtualMemorySummary busySummary() {
    ZorvVirtualMemorySummary s;
    s.physicalTotalBytes = 16'000'000'000;
    s.physicalUsedBytes = 11'600'000'000;
    s.swapTotalBytes = 4'000'000'000;
    s.swapUsedBytes = 1'200'000'000;
    s.swapFileCount = 3;
    s.swapEncrypted = true;
    s.pressureLevel = "warning";
    s.isZorvRAMRunning = true;
    s.activeDiskPoolCount = 1;
    s.diskPoolVirtualBytes = 64'000'000'000;
    s.diskPoolActualDiskBytes = 9'500'000'000;
    s.diskPoolNames = {"pool-a"};
    s.mountedSparseDiskCount = 1;
    s.sparseDiskVirtualBytes = 32'000'000'000;
    s.sparseDiskActualBytes = 2'000'000'000;
    s.sparseDiskNames = {"Scratch"};
    s.frozenAppCount = 3;
    s.reclaimedFromFrozenBytes = 850'000'000;
    return s;
}

// The two flags give the three states the banner sheet uses: true/false is running, false/true is
// completed, false/false is stopped. Only `completed` picks the title and the fraction, so a
// stopped offload keeps the texts of a running one.
ZorvRAMOffloadLiveProgress offload(bool running, bool completed, std::int64_t step) {
    ZorvRAMOffloadLiveProgress p;
    p.isRunning = running;
    p.isCompletedSummary = completed;
    p.stepIndex = step;
    p.totalSteps = 4;
    // The fraction is not worked out from the step: step 2 of 4 and step 3 of 4 both give 0.42,
    // and only completion gives 1.
    p.fractionCompleted = completed ? 1 : 0.42;
    p.phaseTitleEN = completed ? "Offload complete" : "Freezing idle apps";
    p.phaseTitleTR = completed ? "Rahatlatma tamamlandı" : "Pasif uygulamalar donduruluyor";
    p.detailEN = "Paused 3 background apps, 850 MB handed back to the system";
    p.detailTR = "3 arka plan uygulaması duraklatıldı, 850 MB sisteme iade edildi";
    p.allocatedBytes = 850'000'000;
    p.targetBytes = 4'000'000'000;
    p.livePressure = "warning";
    return p;
}

} // namespace

std::unique_ptr<QWidget> makeSuiteHeaderSheet() {
    const auto language = ZorvLanguage::current();
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    auto* badges = row(column);
    badges->addWidget(ZorvVersionBadge{{"2.0", "310"}, false}.makeView());
    badges->addWidget(ZorvVersionBadge{{"2.0", "310"}, true}.makeView());
    badges->addWidget(new ZorvLanguageMenuButton(language, nullptr));
    badges->addWidget(new ZorvFeedbackButton("ZorvKill", {"2.0", "310"}, ZorvFeedbackKind::feature, language,
                                             ZorvFeedbackButtonStyle::compactIcon, std::nullopt));
    badges->addWidget(new ZorvFeedbackButton("ZorvKill", {"2.0", "310"}, ZorvFeedbackKind::feature, language,
                                             ZorvFeedbackButtonStyle::labeledPill, std::nullopt));
    // The four pills go from calm to severe: all defaults, swap figures alone, the busy summary at
    // "warning", and the same summary raised to "critical".
    ZorvVirtualMemorySummary quiet;
    ZorvVirtualMemorySummary swap;
    swap.swapUsedBytes = 1'200'000'000;
    swap.swapTotalBytes = 4'000'000'000;
    ZorvVirtualMemorySummary critical = busySummary();
    critical.pressureLevel = "critical";
    auto* pills = row(column);
    for (const auto& summary : {quiet, swap, busySummary(), critical}) {
        pills->addWidget(new ZorvVirtualMemoryHeaderPill(summary, language, [] {}));
    }
    auto* pickers = row(column);
    pickers->addWidget(new ZorvLanguagePicker(std::nullopt, language, true, nullptr));
    pickers->addWidget(new ZorvLanguagePicker(std::nullopt, language, false, nullptr));
    sheet->resize(960, 220);
    return sheet;
}

std::unique_ptr<QWidget> makeGaugeCardSheet() {
    const auto language = ZorvLanguage::current();
    // The RAM app installed (in the test's own home folder), so the cards show their action buttons.
    std::filesystem::create_directories(platform::paths::home() / "Applications" / "ZorvRAM.app");
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    auto* wide =
        new ZorvVirtualMemoryGaugeCard(busySummary(), language, palette.accentColor(), ZorvSuiteApp::zorvKill, nullptr);
    // Fixed widths keep the layout from stretching the cards to the column. The wide one fits the
    // sheet: 720 plus two margins of 24 is 768, within 780.
    wide->setFixedWidth(720);
    column->addWidget(wide);
    // The narrow card gets an empty `{}` where the wide one gets the busy summary, so one picture
    // covers both the filled and the empty case.
    auto* narrow = new ZorvVirtualMemoryGaugeCard({}, language, palette.accentColor(), ZorvSuiteApp::zorvKill, nullptr);
    narrow->setFixedWidth(420);
    column->addWidget(narrow);
    sheet->resize(780, 640);
    return sheet;
}

std::unique_ptr<QWidget> makeOffloadBannerSheet() {
    const auto language = ZorvLanguage::current();
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    // The callbacks differ by state: the running banner gets only the first, the completed one
    // only the second, and the stopped and compact ones neither.
    column->addWidget(new ZorvOffloadProgressBanner(
        offload(true, false, 2), language, false, [] {}, nullptr));
    column->addWidget(new ZorvOffloadProgressBanner(offload(false, true, 4), language, false, nullptr, [] {}));
    auto stopped = offload(false, false, 3);
    // Overrides the "warning" that `offload` sets, so this is the one banner on the sheet at
    // critical pressure.
    stopped.livePressure = "critical";
    column->addWidget(new ZorvOffloadProgressBanner(stopped, language, false, nullptr, nullptr));
    auto* compact = new ZorvOffloadProgressBanner(offload(true, false, 2), language, true, nullptr, nullptr);
    compact->setFixedWidth(360);
    column->addWidget(compact);
    sheet->resize(760, 560);
    return sheet;
}

std::unique_ptr<QWidget> makeQuickActionsSheet() {
    const auto language = ZorvLanguage::current();
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    // Answers true for whichever app it is asked about, so its answer does not depend on what is
    // installed on the machine.
    const auto everyone = [](ZorvSuiteApp) { return true; };
    ZorvKillLiveStatus troubled;
    troubled.problematicCount = 3;
    column->addWidget(new ZorvSuiteQuickActionsStrip(ZorvSuiteApp::zorvKill, busySummary(), std::nullopt, language,
                                                     false, nullptr, everyone));
    column->addWidget(new ZorvSuiteQuickActionsStrip(ZorvSuiteApp::zorvKill, busySummary(), std::nullopt, language,
                                                     true, nullptr, everyone));
    // The reverse of the two strips above: seen from the RAM app there is no memory summary, but a
    // kill status with three problematic processes.
    column->addWidget(new ZorvSuiteQuickActionsStrip(ZorvSuiteApp::zorvRAM, std::nullopt, troubled, language, false,
                                                     nullptr, everyone));
    sheet->resize(1100, 200);
    return sheet;
}

std::unique_ptr<QWidget> makeVersionAndLogsSheet() {
    const auto language = ZorvLanguage::current();
    // The process id and the language code keep apart test processes running at once and pictures
    // of different languages: process 4211 with code "tr" uses `zorv-render-logs-4211-tr`.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zorv-render-logs-" + std::to_string(::getpid()) + "-" + std::string(language.code()));
    // A reused process id or a second call in this process would find the earlier log here, and
    // its entries would add to the new ones. A folder that does not exist is no error.
    std::filesystem::remove_all(folder);
    auto logger = std::make_shared<ZorvAppLogger>("ZorvKill", folder, 1 << 20, 2, [] {
        return ZorvAppVersion{"2.0", "310"};
    });
    // One entry for each of four levels, written before the view is made so that the log is
    // already filled when the view receives the logger.
    logger->info("Studio window opened", "app");
    logger->debug("Refresh took 41 ms for 312 processes", "refresh");
    logger->warn("Port 8080 is held by a process of another user", "ports");
    logger->error("Could not resume 4211: no such process", "freeze");
    ZorvReleaseLogRecord release;
    release.timestamp = "2026-11-30T09:12:00Z";
    release.app = "ZorvKill";
    release.fromVersion = "1.9.0";
    release.toVersion = "2.0";
    release.toBuild = 310;
    release.bumpKind = "major";
    release.section = "Added";
    release.summary = "Suite quick actions and the virtual-memory pill";
    release.details = {"Chips for the sibling apps", "Offload progress in the studio window"};
    // The plain fields hold the English text and the maps hold translations by language code, so
    // both languages come from one record.
    release.summaryI18n["tr"] = "Suite hızlı işlemleri ve sanal bellek göstergesi";
    release.detailsI18n["tr"] = {"Kardeş uygulamalar için düğmeler", "Stüdyo penceresinde rahatlatma ilerlemesi"};
    auto view = std::make_unique<ZorvVersionAndLogsView>("ZorvKill", ZorvAppVersion{"2.0", "310"}, logger, palette,
                                                         language, std::vector{release}, [] {});
    // Nothing here creates this subfolder, and its parent was emptied above, so no resource files
    // from the machine can get into the picture.
    view->setResourceFolder(folder / "no-resources");
    view->resize(820, 900);
    return view;
}

std::unique_ptr<QWidget> makeFeedbackSheet() {
    const auto language = ZorvLanguage::current();
    auto sheet = std::make_unique<ZorvFeedbackSheet>("ZorvKill", ZorvAppVersion{"2.0", "310"}, palette, language,
                                                     std::nullopt, [] {});
    // This has to be a reference: changes to a copy would never reach the sheet.
    auto& state = sheet->uiState();
    state.kind = ZorvFeedbackKind::bug;
    state.email = "ada@example.org";
    state.subject = "Crosshair misses a window";
    state.message = "Clicking a frozen window on the second screen selects the desktop instead.";
    QImage image(240, 140, QImage::Format_ARGB32);
    // A `QImage` made from a size and a format starts with undefined pixels, so the fill is needed
    // for the same picture on every run.
    image.fill(QColor(40, 60, 120));
    QPainter painter(&image);
    painter.fillRect(20, 20, 120, 60, QColor(220, 90, 110));
    // Ends painting before the image is read for encoding below.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // `toStdString` copies by length, so the zero bytes inside PNG data do not cut it short.
    state.screenshots.push_back({ZorvUUID::random(), "shot.png", "image/png", bytes.toStdString()});
    state.statusHint =
        language == ZorvLanguage::tr ? "Panodaki ekran görüntüsü eklendi." : "Screenshot pasted from clipboard.";
    state.errorMessage = language == ZorvLanguage::tr ? "Lütfen geçerli bir e-posta adresi girin."
                                                      : "Please enter a valid email address.";
    // Comes after the last change to the state, since the fields were set behind the widgets' back
    // and the sheet has to be built again from them.
    sheet->rebuild();
    sheet->resize(640, 980);
    return sheet;
}

} // namespace zorv::testing
