#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemDesktop.hpp"

#include <gtest/gtest.h>

using zorv::app::KillStudioSystemDesktop;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

TEST(KillStudioSystemDesktop, PanelsAndClipboardAnswerOnlyOnceTheAppInstallsThem) {
    KillStudioSystemDesktop desktop;
    KillStudioSystemDesktop::FileRequest request;
    request.proposedName = "zorvkill-history.csv";
    EXPECT_FALSE(desktop.chooseSaveLocation(request).has_value());
    EXPECT_FALSE(desktop.chooseOpenLocation(request).has_value());
    desktop.copyText("lost"); // nothing installed: nothing happens

    std::vector<std::string> copied;
    std::vector<std::string> asked;
    desktop.setPanels({[&](const KillStudioSystemDesktop::FileRequest& r) -> std::optional<std::filesystem::path> {
                           asked.push_back("save " + r.proposedName);
                           return "/tmp/out.csv";
                       },
                       [&](const KillStudioSystemDesktop::FileRequest&) -> std::optional<std::filesystem::path> {
                           asked.push_back("open");
                           return std::nullopt;
                       },
                       [&](const std::string& text) { copied.push_back(text); }});
    EXPECT_EQ(desktop.chooseSaveLocation(request), std::filesystem::path("/tmp/out.csv"));
    EXPECT_FALSE(desktop.chooseOpenLocation(request).has_value());
    desktop.copyText("4242");
    EXPECT_EQ(asked, (std::vector<std::string>{"save zorvkill-history.csv", "open"}));
    EXPECT_EQ(copied, std::vector<std::string>{"4242"});
}

TEST(KillStudioSystemDesktop, OnlyAnExistingDesktopEntryNamesAnApplication) {
    TemporaryFolder folder;
    testing::writeFile(folder / "org.example.Editor.desktop", "[Desktop Entry]\n");
    testing::writeFile(folder / "editor", "#!/bin/sh\n");
    KillStudioSystemDesktop desktop;
    EXPECT_EQ(desktop.bundleIdentifierAt(folder / "org.example.Editor.desktop"), "org.example.Editor.desktop");
    EXPECT_FALSE(desktop.bundleIdentifierAt(folder / "editor").has_value());
    EXPECT_FALSE(desktop.bundleIdentifierAt(folder / "missing.desktop").has_value());
}

} // namespace
} // namespace zorv
