#pragma once
// The simulated radio as a process of its own, for the benchmarks: its CPU time stays out of
// the figures. The including target defines PTTPROG_SIM_PATH.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>

class SimProcess {
public:
    explicit SimProcess(const QStringList& args) {
        process_.start(QStringLiteral(PTTPROG_SIM_PATH), args);
        process_.waitForReadyRead(5000);
        path_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimProcess() {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const QString& path() const { return path_; }

    // SIGUSR1 unplugs the radio or plugs it back in, SIGUSR2 plugs in a new one.
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

    // The frame log (with --log) written since the last call, once it has been quiet a while.
    QByteArray TakeLog() {
        QByteArray log;
        while (process_.waitForReadyRead(200))
            log += process_.readAllStandardError();
        return log + process_.readAllStandardError();
    }

private:
    QProcess process_;
    QString path_;
};
