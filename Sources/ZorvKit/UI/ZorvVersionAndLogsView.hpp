#pragma once

#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvVersionLogsViewState.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;
class QLabel;

namespace zorv {

class ZorvButton;
class ZorvCapsuleLabel;

// The panel about one app: its version and build, its release history and the newest entries of its
// log with a level filter and Refresh, Copy, Folder and Clear. With a close action it draws its own
// ground and a header with a close button (Escape closes too).
class ZorvVersionAndLogsView : public QWidget {
    Q_OBJECT
public:
    ZorvVersionAndLogsView(std::string appName, ZorvAppVersion version, std::shared_ptr<ZorvAppLogger> logger,
                           ZorvProductPalette palette, ZorvLanguage language,
                           std::vector<ZorvReleaseLogRecord> fallbackReleases, std::function<void()> onClose,
                           QWidget* parent = nullptr);

    const ZorvVersionLogsViewState& uiState() const { return state_; }
    // Where the release log is read from; the program's own resources unless set (before showing).
    void setResourceFolder(std::filesystem::path folder) { resources_ = std::move(folder); }

    void reloadAll();
    void chooseLevel(ZorvLogLevel level);
    void refresh();
    void copyLog();
    void revealLog();
    void clearLog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSummaryCard();
    QWidget* makeReleaseCard();
    QWidget* makeLogsCard();
    void fillReleases();
    void fillEntries();

    std::string appName_;
    ZorvAppVersion version_;
    std::shared_ptr<ZorvAppLogger> logger_;
    ZorvProductPalette palette_;
    ZorvLanguage language_;
    std::vector<ZorvReleaseLogRecord> fallbackReleases_;
    std::function<void()> onClose_;
    std::optional<std::filesystem::path> resources_;
    ZorvVersionLogsViewState state_;

    QVBoxLayout* releaseList_ = nullptr;
    QVBoxLayout* entryList_ = nullptr;
    std::vector<ZorvCapsuleLabel*> levelButtons_;
    ZorvButton* copyButton_ = nullptr;
};

// The version badge as a button that opens the version and logs panel in a dialog of its own, with
// the feedback button beside it when asked.
class ZorvVersionBadgeButton : public QWidget {
    Q_OBJECT
public:
    ZorvVersionBadgeButton(std::string appName, ZorvAppVersion version, std::shared_ptr<ZorvAppLogger> logger,
                           ZorvProductPalette palette, ZorvLanguage language, bool showBuild, bool showFeedbackButton,
                           QWidget* parent = nullptr);

    static std::string helpText(const ZorvAppVersion& version, ZorvLanguage language);
    bool isPresented() const { return isPresented_; }
    void present();

private:
    std::string appName_;
    ZorvAppVersion version_;
    std::shared_ptr<ZorvAppLogger> logger_;
    ZorvProductPalette palette_;
    ZorvLanguage language_;
    bool isPresented_ = false;
};

} // namespace zorv
