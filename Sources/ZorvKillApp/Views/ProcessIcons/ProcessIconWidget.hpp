#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <QPixmap>
#include <QWidget>

namespace zorv::app {

// A process's own icon from the shared cache, drawn at a fixed size.
class ProcessIconWidget final : public QWidget {
public:
    ProcessIconWidget(const ProcessEntry& process, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
};

} // namespace zorv::app
