/*
 * Checks which image ProcessIconCache picks for a process and how long it keeps it. The fake theme
 * gives every icon name its own solid colour, so the colour at the centre of the result tells
 * which source was used, and its counters tell how often the theme was really asked. Whether an
 * image was reused is seen from QPixmap's cacheKey(), which copies of one pixmap share. Each test
 * creates the Qt application first, since pixmaps need one.
 */
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <map>

using zorv::ProcessEntry;
using zorv::app::ProcessIconCache;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

QIcon solidIcon(QColor colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The position is taken from the image's own pixel size, so it is the centre at any device pixel
// ratio.
QColor centreColour(const QPixmap& image) {
    return image.toImage().pixelColor(image.width() / 2, image.height() / 2);
}

ProcessEntry process(std::optional<std::string> bundle, std::string executable) {
    ProcessEntry entry;
    entry.bundlePath = std::move(bundle);
    entry.executablePath = std::move(executable);
    return entry;
}

// A theme that knows a few names, each a solid colour, and counts what it is asked.
struct FakeTheme {
    std::map<std::string, QColor> icons;
    std::map<std::string, int> asked;

    // The function captures this, so the theme must outlive the cache that uses it. A name the
    // theme lacks is counted too and gets a null icon.
    ProcessIconCache::Lookup lookup() {
        return {{}, [this](const std::string& name) {
                    ++asked[name];
                    auto found = icons.find(name);
                    return found == icons.end() ? QIcon() : solidIcon(found->second);
                }};
    }
};

} // namespace

TEST(ProcessIconCache, PicksTheSourceByWhatExistsOnDisk) {
    zorv::testing::qtTestApplication();
    TemporaryFolder folder;
    const std::string program = (folder / "bin/tool").string();
    writeFile(program, "#!/bin/sh\n");
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const std::string redFile = (folder / "red.png").string();
    ASSERT_TRUE(red.save(QString::fromStdString(redFile)));
    const std::string byFile = (folder / "apps/file.desktop").string();
    writeFile(byFile, "[Desktop Entry]\nType=Application\nName=File\nIcon=" + redFile + "\n");
    const std::string byName = (folder / "apps/named.desktop").string();
    writeFile(byName, "[Desktop Entry]\nType=Application\nName=Named\nIcon=zorv-named\n");
    const std::string unknownName = (folder / "apps/unknown.desktop").string();
    writeFile(unknownName, "[Desktop Entry]\nType=Application\nName=Unknown\nIcon=zorv-not-in-theme\n");
    const std::string noIcon = (folder / "apps/plain.desktop").string();
    writeFile(noIcon, "[Desktop Entry]\nType=Application\nName=Plain\n");

    FakeTheme theme;
    theme.icons = {
        {"zorv-named", Qt::blue}, {"application-x-executable", Qt::green}, {"utilities-terminal", Qt::yellow}};
    ProcessIconCache cache(theme.lookup());
    struct Case {
        const char* what;
        ProcessEntry process;
        QColor expected;
    };
    // The order of preference shows in the colours: the desktop entry's own icon, red from a file
    // or blue from the theme, then the generic program icon in green if the executable exists, and
    // the terminal symbol in yellow if it does not. An entry that is missing, names no icon or
    // names an unknown one falls through to the executable.
    const std::vector<Case> cases = {
        {"entry naming a file", process(byFile, program), Qt::red},
        {"entry naming a theme icon", process(byName, program), Qt::blue},
        {"entry naming an icon the theme lacks", process(unknownName, program), Qt::green},
        {"entry without an icon", process(noIcon, program), Qt::green},
        {"entry gone, program there", process((folder / "gone.desktop").string(), program), Qt::green},
        {"program without an entry", process(std::nullopt, program), Qt::green},
        {"program gone", process(std::nullopt, (folder / "bin/gone").string()), Qt::yellow},
        {"no path at all", process(std::nullopt, ""), Qt::yellow},
    };
    for (const auto& c : cases) {
        const QPixmap image = cache.icon(c.process);
        // The size is compared in logical pixels, so the 40-pixel file and the 32-pixel theme
        // icons must both come out as 28 by 28 on any screen scale.
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(28, 28)) << c.what;
        EXPECT_EQ(centreColour(image), c.expected) << c.what;
    }
    EXPECT_EQ(theme.asked["zorv-named"], 1);
    EXPECT_EQ(theme.asked["zorv-not-in-theme"], 1);
}

TEST(ProcessIconCache, LooksEachKeyUpOnceAndSharesTheImage) {
    zorv::testing::qtTestApplication();
    FakeTheme theme;
    theme.icons = {{"utilities-terminal", Qt::yellow}};
    ProcessIconCache cache(theme.lookup());

    // An app and its helper share the entry's path; the entry is gone, so the terminal symbol is kept under it.
    const QPixmap first = cache.icon(process("/nowhere/app.desktop", "/nowhere/app"));
    const QPixmap helper = cache.icon(process("/nowhere/app.desktop", "/nowhere/helper"));
    // The executables differ but the bundle path is the same, so both calls must return the one
    // stored image.
    EXPECT_EQ(first.cacheKey(), helper.cacheKey());
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(theme.asked["utilities-terminal"], 1);

    // The empty key is a key like any other.
    const QPixmap empty = cache.icon(process(std::nullopt, ""));
    EXPECT_EQ(cache.icon(process(std::nullopt, "")).cacheKey(), empty.cacheKey());
    EXPECT_EQ(cache.size(), 2u);
    // One lookup for each of the two keys. The result is kept by key and not by icon name, so the
    // same symbol is fetched again for the second key.
    EXPECT_EQ(theme.asked["utilities-terminal"], 2);
}

TEST(ProcessIconCache, EmptiesItselfBeforeStoringTheKeyPastItsCapacity) {
    zorv::testing::qtTestApplication();
    FakeTheme theme;
    ProcessIconCache cache(theme.lookup());
    // Fills the cache exactly to its limit with distinct executable paths, none of which should
    // evict another.
    for (std::size_t i = 0; i < ProcessIconCache::capacity; ++i) {
        cache.icon(process(std::nullopt, "/gone/" + std::to_string(i)));
    }
    EXPECT_EQ(cache.size(), 251u);
    // A key already stored is answered from the full cache without emptying it.
    const QPixmap kept = cache.icon(process(std::nullopt, "/gone/0"));
    EXPECT_EQ(cache.size(), 251u);

    // The first key beyond the limit: all 251 images are dropped, then this one is stored, which
    // leaves a size of 1 and not 252.
    cache.icon(process(std::nullopt, "/gone/new"));
    EXPECT_EQ(cache.size(), 1u);
    // The earlier keys are looked up afresh.
    EXPECT_NE(cache.icon(process(std::nullopt, "/gone/0")).cacheKey(), kept.cacheKey());
    EXPECT_EQ(cache.size(), 2u);
}

TEST(ProcessIconCache, AnUnknownAppGetsAVisibleFallbackWithoutAnyTheme) {
    zorv::testing::qtTestApplication();
    FakeTheme empty; // not even the generic icons
    ProcessIconCache cache(empty.lookup());
    // One process with paths that lead nowhere and one with no path at all, so neither the disk
    // nor the theme can supply an image.
    for (const auto& entry : {process("/nowhere/unknown.desktop", "/nowhere/unknown"), process(std::nullopt, "")}) {
        const QImage image = cache.icon(entry).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Counts pixels that are at least partly opaque, as a fully transparent image
                // would pass the null check above and still show nothing.
                drawn += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 20) << "the drawn symbol is never blank";
    }
    // The shared cache, with the real theme lookup, answers an unknown app too.
    const QPixmap shared = ProcessIconCache::shared().icon(process(std::nullopt, "/nowhere/zorv-unknown"));
    EXPECT_EQ(shared.deviceIndependentSize(), QSizeF(28, 28));
    // The second call must reach the same cache instance and find the stored image, or the keys
    // would differ.
    EXPECT_EQ(ProcessIconCache::shared().icon(process(std::nullopt, "/nowhere/zorv-unknown")).cacheKey(),
              shared.cacheKey());
}
