#pragma once

#include <QWidget>
#include <memory>

class QLabel;

namespace zorv {
class ZorvButton;
class ZorvElidedLabel;
class ZorvSuiteAppEnvironment;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class StudioSymbolButton;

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
    StudioSymbolButton* fileManagerRescueButton() const { return fileManagerButton_; }
    StudioSymbolButton* panelRescueButton() const { return panelButton_; }
    QLabel* virtualMemoryValue() const { return virtualMemoryValue_; }
    QLabel* cpuLabel() const { return cpu_; }
    ZorvElidedLabel* sensorValue() const { return sensorValue_; }
    StudioSymbolButton* ramButton() const { return ramButton_; }
    StudioSymbolButton* pulseButton() const { return pulseButton_; }

private:
    QWidget* makeContent();

    KillStudioViewModel& viewModel_;
    std::shared_ptr<ZorvSuiteAppEnvironment> suite_;
    QLabel* heading_ = nullptr;
    ZorvButton* pause_ = nullptr;
    QLabel* cpu_ = nullptr;
    QLabel* processes_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* virtualMemoryTitle_ = nullptr;
    QLabel* virtualMemoryValue_ = nullptr;
    QWidget* sensorRow_ = nullptr;
    ZorvElidedLabel* sensorValue_ = nullptr;
    StudioSymbolButton* ramButton_ = nullptr;
    StudioSymbolButton* pulseButton_ = nullptr;
    QLabel* rescueHeading_ = nullptr;
    StudioSymbolButton* fileManagerButton_ = nullptr;
    StudioSymbolButton* panelButton_ = nullptr;
};

} // namespace zorv::app
