#pragma once
// Sleep and resume: logind's PrepareForSleep signal on the system D-Bus, where there is one.
// Going to sleep is logged; resuming is logged and, half a second later, asks for a restart
// of the program, which reopens every device. Lives on the GUI thread.
#include <QObject>
#include <QStringList>

namespace lw {

class PowerMonitor : public QObject {
    Q_OBJECT
public:
    explicit PowerMonitor(QObject* parent = nullptr);
    // Whether the system bus and logind's signal could be subscribed to.
    bool isAvailable() const { return available_; }

    static constexpr int RESUME_DELAY_MS = 500;

public slots:
    // start = true before sleeping, false after resuming.
    void prepareForSleep(bool start);

signals:
    void suspending();
    void restartRequested();

private:
    bool available_ = false;
};

// Starts a detached new instance of this program with the given arguments, logs "Close App"
// and quits the application. The caller releases the single-instance lock first, so that the
// new instance does not hand over to this one and exit.
void restartProgram(const QStringList& arguments);

} // namespace lw
