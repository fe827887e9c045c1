#pragma once

#include <QObject>

namespace zorv::app {

// Whether a drag carrying a file is over the unlocker's drop zone. Owned by the ports and locks
// screen for its lifetime; a new screen starts with a new one, not targeted.
class DropZoneState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isTargeted() const { return isTargeted_; }
    void setTargeted(bool targeted) {
        if (targeted != isTargeted_) {
            isTargeted_ = targeted;
            emit changed();
        }
    }

signals:
    void changed();

private:
    bool isTargeted_ = false;
};

} // namespace zorv::app
