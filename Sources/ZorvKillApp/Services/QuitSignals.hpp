#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>

namespace zorv::app {

// Turns SIGTERM, SIGINT and SIGHUP into `quitRequested` on the event loop, so a signal ends the app
// through its orderly quit (resuming what it paused, saving what it keeps) instead of killing it
// mid-way. The handler only writes the signal number into a pipe, the one thing safe to do there.
// One object at a time; the previous handlers come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe could not be made; the signals then keep their default effect.
    bool active() const { return notifier_ != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readPending();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
};

} // namespace zorv::app
