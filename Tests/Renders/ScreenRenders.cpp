#include "Renders/ComponentSheet.hpp"
#include "Renders/EmblemContactSheet.hpp"
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QDir>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

// Draws every screen of the app offscreen, in English and Turkish, at its default size, into
// <build>/renders/<screen>.<en|tr>.png, and checks that each picture holds a drawing.
namespace {

struct Screen {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"studio", [] { return std::make_unique<zorv::app::StudioWindow>(); }},
        {"components", [] { return zorv::testing::makeComponentSheet(); }},
        {"emblems", [] { return std::make_unique<zorv::testing::EmblemContactSheet>(); }},
    };
    return all;
}

struct RenderCase {
    std::size_t screen;
    zorv::ZorvLanguage language;
};

std::string caseName(const testing::TestParamInfo<RenderCase>& info) {
    return screens()[info.param.screen].name + "_" + std::string(info.param.language.code());
}

std::vector<RenderCase> allCases() {
    std::vector<RenderCase> cases;
    for (std::size_t i = 0; i < screens().size(); ++i) {
        cases.push_back({i, zorv::ZorvLanguage::en});
        cases.push_back({i, zorv::ZorvLanguage::tr});
    }
    return cases;
}

// A blank picture is one colour (or nearly): a drawn screen shows many.
std::size_t distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

class ScreenRenders : public testing::TestWithParam<RenderCase> {};

} // namespace

TEST_P(ScreenRenders, WritesAPictureThatIsNotBlank) {
    zorv::testing::qtTestApplication();
    const auto& screen = screens()[GetParam().screen];
    const auto language = GetParam().language;
    zorv::ZorvLanguage::setCurrent(language);

    auto widget = screen.make();
    widget->show();
    QApplication::processEvents();
    const QImage picture = widget->grab().toImage();

    const std::filesystem::path folder = ZORV_RENDER_DIR;
    std::filesystem::create_directories(folder);
    const auto file = folder / (screen.name + "." + std::string(language.code()) + ".png");
    std::filesystem::remove(file);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));

    QImage written(QString::fromStdString(file.string()));
    ASSERT_FALSE(written.isNull()) << file;
    EXPECT_EQ(written.size(), widget->size());
    EXPECT_GT(distinctColours(written), 16u) << file << " looks blank";
}

INSTANTIATE_TEST_SUITE_P(AllScreens, ScreenRenders, testing::ValuesIn(allCases()), caseName);
