#include "Support/QtTestApplication.hpp"
#include "ZorvKit/DesignData/ZorvSymbolTable.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace zorv;

namespace {

const std::filesystem::path kSourcesDir = std::filesystem::path(ZORV_FIXTURES_DIR) / ".." / ".." / "Sources";

// Parts of a dotted literal that make it a file, library, service or host name, not a symbol.
bool namesAFile(const std::string& literal) {
    static const std::set<std::string> notSymbolParts = {"json", "lzfse", "lock", "so",  "plist",   "txt",
                                                         "log",  "ips",   "png",  "svg", "md",      "sh",
                                                         "com",  "org",   "net",  "io",  "desktop", "service"};
    std::stringstream parts(literal);
    std::string part;
    while (std::getline(parts, part, '.')) {
        if (notSymbolParts.count(part) != 0) {
            return true;
        }
    }
    return false;
}

// Every symbol name the sources hand out, with the first file that names it: each dotted name in
// the symbol grammar, and each one-word name on a line that speaks of a symbol, glyph or icon.
std::map<std::string, std::string> symbolNamesInSources() {
    static const std::regex dotted(R"re("([a-z]+(?:\.[a-z0-9]+)+)")re");
    static const std::regex word(R"re("([a-z]+)")re");
    static const std::regex symbolLine("symbol|glyph|icon", std::regex::icase);
    std::map<std::string, std::string> names;
    for (const char* folder : {"ZorvKillApp", "ZorvKit"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourcesDir / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) {
                continue;
            }
            std::ifstream file(entry.path());
            const std::string where = std::filesystem::relative(entry.path(), kSourcesDir).string();
            for (std::string line; std::getline(file, line);) {
                for (std::sregex_iterator it(line.begin(), line.end(), dotted), end; it != end; ++it) {
                    if (!namesAFile((*it)[1])) {
                        names.emplace((*it)[1], where);
                    }
                }
                if (!std::regex_search(line, symbolLine)) {
                    continue;
                }
                for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
                    // A Qt property's own name ("symbol" in setProperty("symbol", …)) is no symbol.
                    const std::string before = line.substr(0, static_cast<std::size_t>(it->position()));
                    if (!before.ends_with("property(") && !before.ends_with("Property(")) {
                        names.emplace((*it)[1], where);
                    }
                }
            }
        }
    }
    return names;
}

// Paints a symbol on a clear image and returns it.
QImage painted(std::string_view symbol, const QColor& colour, int side = 32) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbolGlyph(painter, QRectF(0, 0, side, side), symbol, colour);
    painter.end();
    return image;
}

int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return covered;
}

} // namespace

TEST(ZorvSymbolGlyph, EverySymbolTheSourcesNameIsDrawnAsItself) {
    zorv::testing::qtTestApplication();
    zorvUseSymbolIconTheme();
    const auto names = symbolNamesInSources();
    // The scan must see the screens' names, or it would pass on nothing.
    ASSERT_TRUE(names.count("gearshape.2.fill") != 0 && names.count("doc.on.doc") != 0) << names.size();
    for (const auto& [name, file] : names) {
        EXPECT_TRUE(zorvIsSymbolDrawable(name))
            << '"' << name << "\" (" << file
            << ") has no icon in the symbol table that this machine has, and no drawing of our own";
    }
    for (const auto& entry : zorvSymbolTable()) {
        EXPECT_FALSE(zorvSymbolIconPath(entry.themeIconName).isEmpty())
            << entry.symbolName << " -> " << entry.themeIconName << " is not installed";
    }
}

TEST(ZorvSymbolGlyph, ThemeIconsTakeTheAskedColourAndAreCached) {
    zorv::testing::qtTestApplication();
    const QColor orange(255, 128, 0);
    const QImage image = painted("trash", orange);
    ASSERT_GT(coveredPixels(image), 20);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(image.pixel(x, y));
            if (pixel.alpha() == 255) {
                ASSERT_EQ(pixel.rgb(), orange.rgb()) << x << "," << y;
            }
        }
    }
    const QPixmap first = zorvThemedSymbolPixmap("trash", 24, orange);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(24, 24));
    EXPECT_EQ(zorvThemedSymbolPixmap("trash", 24, orange).cacheKey(), first.cacheKey());
    EXPECT_NE(zorvThemedSymbolPixmap("trash", 24, Qt::blue).cacheKey(), first.cacheKey());
    EXPECT_TRUE(zorvThemedSymbolPixmap("snowflake", 24, orange).isNull()); // ours alone
}

TEST(ZorvSymbolGlyph, NamesWithoutAnIconUseOurDrawingsAndUnknownOnesADot) {
    zorv::testing::qtTestApplication();
    const QImage dot = painted("no.such.symbol", Qt::white);
    EXPECT_GT(coveredPixels(dot), 0); // never blank
    for (const char* ours : {"snowflake", "cpu", "flame.fill", "chart.pie.fill", "thermometer.medium"}) {
        EXPECT_TRUE(zorvHasOwnSymbolDrawing(ours)) << ours;
        const QImage image = painted(ours, Qt::white);
        EXPECT_GT(coveredPixels(image), 0) << ours;
        EXPECT_NE(image, dot) << ours;
    }
    EXPECT_FALSE(zorvHasOwnSymbolDrawing("no.such.symbol"));
    EXPECT_FALSE(zorvIsSymbolDrawable("no.such.symbol"));
}

// The filled circle symbols are drawn as a disc with their sign cut out (the theme's pause and plus
// have no circle), and the dock differs from the folder it used to look like.
TEST(ZorvSymbolGlyph, CircleSymbolsAreDiscsAndTheDockIsNoFolder) {
    zorv::testing::qtTestApplication();
    zorvUseSymbolIconTheme();
    // A disc covers about three quarters of its box, the bare sign far less; the sign is cut out of it.
    for (const auto& [circled, cutAt] :
         {std::pair{"pause.circle.fill", QPoint(19, 24)}, std::pair{"plus.circle.fill", QPoint(24, 24)}}) {
        const QImage image = painted(circled, Qt::white, 48);
        EXPECT_GT(coveredPixels(image), 48 * 48 * 2 / 5) << circled;
        EXPECT_EQ(qAlpha(image.pixel(cutAt)), 0) << circled;
        EXPECT_GT(qAlpha(image.pixel(24, 6)), 0) << circled;
    }
    EXPECT_NE(painted("dock.rectangle", Qt::white), painted("folder.badge.minus", Qt::white));
    EXPECT_TRUE(zorvIsSymbolDrawable("dock.rectangle"));
}

// Our drawings are worked out once per name and size: a symbol painted again elsewhere, and at another
// size after that, lands where and as large as it is asked each time.
TEST(ZorvSymbolGlyph, OwnDrawingsLandWhereAndAsLargeAsAsked) {
    zorv::testing::qtTestApplication();
    for (const char* ours : {"snowflake", "pause.circle.fill", "no.such.symbol"}) {
        const QImage alone = painted(ours, Qt::white);
        for (const QPoint offset : {QPoint(0, 0), QPoint(40, 8), QPoint(13, 51)}) {
            QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintSymbolGlyph(painter, QRectF(offset, QSizeF(32, 32)), ours, Qt::white);
            painter.end();
            EXPECT_EQ(image.copy(QRect(offset, QSize(32, 32))), alone) << ours << " at " << offset.x();
            EXPECT_EQ(coveredPixels(image), coveredPixels(alone)) << ours << " at " << offset.x();
        }
        const QImage larger = painted(ours, Qt::white, 48);
        EXPECT_GT(coveredPixels(larger), coveredPixels(alone)) << ours;
        EXPECT_EQ(painted(ours, Qt::white), alone) << ours;
    }
}
