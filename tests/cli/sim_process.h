#pragma once
// The simulated radio as a process of its own (the real pttprog-sim, PTTPROG_SIM), on a kernel
// pseudo-terminal, with the frames it heard read from its log.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <unistd.h>

namespace pttprog::test {

class SimulatedRadio {
public:
    explicit SimulatedRadio(const QStringList& arguments = {}) {
        process_.start(QStringLiteral(PTTPROG_SIM), QStringList{"--log"} + arguments);
        const QDeadlineTimer deadline(10'000);
        while (!process_.canReadLine() && !deadline.hasExpired())
            process_.waitForReadyRead(100);
        path_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimulatedRadio() {
        process_.terminate();
        if (!process_.waitForFinished(5'000))
            process_.kill();
        process_.waitForFinished(5'000);
    }
    SimulatedRadio(const SimulatedRadio&) = delete;
    SimulatedRadio& operator=(const SimulatedRadio&) = delete;

    const QString& path() const { return path_; }

    // Frames heard since the last call, in order.
    QList<QByteArray> TakeHeard() {
        log_ += process_.readAllStandardError();
        QList<QByteArray> heard;
        const qsizetype complete = log_.lastIndexOf('\n') + 1;
        for (const QByteArray& line : log_.left(complete).split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() > 3 && words[2] == "heard")
                heard.append(QByteArray::fromHex(words.mid(3).join()));
        }
        log_.remove(0, complete);
        return heard;
    }

    // Frames heard until the expected number has arrived or the deadline passed.
    QList<QByteArray> WaitHeard(qsizetype count) {
        QList<QByteArray> heard;
        const QDeadlineTimer deadline(10'000);
        while (heard.size() < count && !deadline.hasExpired()) {
            process_.waitForReadyRead(50);
            heard += TakeHeard();
        }
        return heard;
    }

    // Frames heard until the given one has arrived or the deadline passed.
    QList<QByteArray> WaitHeardUntil(const QByteArray& last) {
        QList<QByteArray> heard;
        const QDeadlineTimer deadline(10'000);
        while (!heard.contains(last) && !deadline.hasExpired()) {
            process_.waitForReadyRead(50);
            heard += TakeHeard();
        }
        return heard;
    }

protected:
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

private:
    QProcess process_;
    QString path_;
    QByteArray log_;
};

} // namespace pttprog::test
