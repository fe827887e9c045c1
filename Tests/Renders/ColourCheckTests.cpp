#include "Renders/ColourCheck.hpp"
#include "Support/QtTestApplication.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

// The check the renders run, on the two faults a desktop once showed while the renders looked right: a
// field drawn as a white box on the dark ground, and dark text on the dark panel.
namespace {

struct Sheet {
    std::unique_ptr<zorv::ZorvGroundBackground> ground =
        std::make_unique<zorv::ZorvGroundBackground>(zorv::ZorvProductPalette::deepCrimson);
    QLabel* label = new QLabel(QStringLiteral("Notes \u2014 org.example.Notes.desktop"), ground.get());
    QLineEdit* field = new QLineEdit(ground.get());

    Sheet() {
        auto* layout = new QVBoxLayout(ground.get());
        layout->addWidget(label);
        layout->addWidget(field);
        field->setPlaceholderText(QStringLiteral("Filter apps…"));
        ground->resize(360, 120);
    }

    std::vector<std::string> faults() {
        ground->show();
        QApplication::processEvents();
        return zorv::testing::colourFaults(*ground, ground->grab().toImage());
    }
};

void ink(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

} // namespace

TEST(ColourCheck, PassesLightTextAndAGlassField) {
    zorv::testing::qtTestApplication();
    Sheet sheet;
    ink(*sheet.label, zorv::toQColor(zorv::ZorvGlassTokens::textPrimary));
    zorv::zorvGlassInputField(*sheet.field, 8, 8, 5);
    EXPECT_EQ(sheet.faults(), std::vector<std::string>{});
}

TEST(ColourCheck, FailsDarkTextOnTheDarkPanel) {
    zorv::testing::qtTestApplication();
    Sheet sheet;
    ink(*sheet.label, Qt::black);
    zorv::zorvGlassInputField(*sheet.field, 8, 8, 5);
    const auto faults = sheet.faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("QLabel"), std::string::npos) << faults[0];
}

TEST(ColourCheck, FailsALightFieldWhateverItsText) {
    zorv::testing::qtTestApplication();
    Sheet sheet;
    ink(*sheet.label, zorv::toQColor(zorv::ZorvGlassTokens::textPrimary));
    // The toolkit's own field: its white base, as a style sheet above it once made it on X11.
    QPalette palette = sheet.field->palette();
    palette.setColor(QPalette::Text, zorv::toQColor(zorv::ZorvGlassTokens::textPrimary));
    palette.setColor(QPalette::PlaceholderText, zorv::toQColor(zorv::ZorvGlassTokens::textMuted));
    sheet.field->setPalette(palette);
    sheet.field->setFrame(true);
    const auto faults = sheet.faults();
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find("light field"), std::string::npos) << faults[0];
}
