#pragma once

#include <QObject>

class QSocketNotifier;

namespace ostrane {

// Turns SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C in the terminal) into a Qt signal
// delivered by the event loop, so that the program can close its window the normal way, saving
// everything, instead of dying on the spot. The handler only writes one byte to a pipe; all the
// work happens in the event loop. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace ostrane
