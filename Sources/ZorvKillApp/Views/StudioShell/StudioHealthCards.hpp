#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class QLabel;

namespace zorv {
class ZorvButton;
class ZorvIconButton;
class ZorvElidedLabel;
class ZorvSuiteAppEnvironment;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;

// The card that asks for the access hung-app detection needs; the sidebar shows it only while the
// snapshot says the access is missing.
class StudioFreezeRadarCard final : public QWidget {
    Q_OBJECT
public:
    StudioFreezeRadarCard(KillStudioViewModel& viewModel, QWidget* parent = nullptr);
    void refresh();

    // Its natural height is that of the whole explanation at the card's present width (the sidebar
    // fixes the width); its minimum is the title and one line, so in a short sidebar this card gives
    // way before the health card below it.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KillStudioViewModel& viewModel_;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
};

// The always-present card at the foot of the sidebar: polling pause, host figures, the sibling apps'
// status and the desktop rescue buttons. Its texts are updated in place on every refresh.
class StudioSystemHealthCard final : public QWidget {
    Q_OBJECT
public:
    StudioSystemHealthCard(KillStudioViewModel& viewModel, std::shared_ptr<ZorvSuiteAppEnvironment> suite,
                           QWidget* parent = nullptr);
    void refresh();

    QWidget* pauseButton() const;
    ZorvButton* fileManagerRescueButton() const { return fileManagerButton_; }
    ZorvButton* panelRescueButton() const { return panelButton_; }
    QLabel* virtualMemoryValue() const { return virtualMemoryValue_; }
    QLabel* cpuLabel() const { return cpu_; }
    ZorvElidedLabel* sensorValue() const { return sensorValue_; }
    ZorvButton* ramButton() const { return ramButton_; }
    ZorvButton* pulseButton() const { return pulseButton_; }

private:
    QWidget* makeContent();
    // The size each figure label took for each text it showed in its font: a figure comes back to the
    // same few texts (a percentage, a count), and measuring a text lays it out again. In a font whose
    // characters are all as wide, texts that differ in their digits alone take the same size.
    struct FigureSizes {
        QFont font;
        int dpi = 0;
        bool fixedPitch = false;
        QHash<QString, QSize> sizes;
        QSize widest; // the room the label keeps
    };
    static void setFigureText(QLabel& label, FigureSizes& sizes, const QString& text);

    KillStudioViewModel& viewModel_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    FigureSizes cpuSizes_;
    FigureSizes processesSizes_;
    FigureSizes memorySizes_;
    QLabel* heading_ = nullptr;
    ZorvIconButton* pause_ = nullptr;
    QLabel* cpu_ = nullptr;
    QLabel* processes_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* virtualMemoryTitle_ = nullptr;
    QLabel* virtualMemoryValue_ = nullptr;
    QWidget* sensorRow_ = nullptr;
    ZorvElidedLabel* sensorValue_ = nullptr;
    ZorvButton* ramButton_ = nullptr;
    ZorvButton* pulseButton_ = nullptr;
    QLabel* rescueHeading_ = nullptr;
    ZorvButton* fileManagerButton_ = nullptr;
    ZorvButton* panelButton_ = nullptr;
};

} // namespace zorv::app
