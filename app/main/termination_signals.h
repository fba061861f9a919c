#ifndef TOVIX_APP_MAIN_TERMINATION_SIGNALS_H
#define TOVIX_APP_MAIN_TERMINATION_SIGNALS_H

// SIGINT (Ctrl-C) and SIGTERM as an orderly end of the program: the first
// signal reaches the GUI thread as received(int) and the program shuts down
// as after "Tovix.System.Exit", so that recordings are finished and
// completed; a second signal ends the process at once with status 128 +
// signal number.
//
// The handler only counts and writes one byte into a pipe (both
// async-signal-safe); a socket notifier on the thread that created the
// object reads the pipe.  One object per process; it restores the default
// handling when destroyed.  A signal the program was started with ignored
// (a background job of a shell, nohup) stays ignored.

#include <QObject>

class QSocketNotifier;

class TovixTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TovixTerminationSignals(QObject* parent = nullptr);
    ~TovixTerminationSignals() override;
    TovixTerminationSignals(const TovixTerminationSignals&) = delete;
    TovixTerminationSignals& operator=(const TovixTerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up (reported).
    bool isInstalled() const { return m_pNotifier != nullptr; }

signals:
    // The first SIGINT or SIGTERM (its number).
    void received(int iSignal);

private slots:
    void readPipe();

private:
    QSocketNotifier* m_pNotifier = nullptr;
    int m_aiHandled[2] = {0, 0};  // SIGINT, SIGTERM when this object handles them
};

#endif
