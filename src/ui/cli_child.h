#pragma once
// pttprog-cli run as a child of the window program, for the work the windows hand to the
// command line (the programming station, a profile read from a radio): one engine, the same
// behaviour and records as in a terminal. The window only shows what it reports.

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pttprog {

// pttprog-cli beside this program's own executable (a build tree, an installed package, a
// Windows folder), else the one on PATH; empty when there is none.
QString CliProgram();

// What Ctrl+C in a terminal does to a station: radios in progress finish and are reported, then
// it prints its summary and ends.
void InterruptChild(QProcess& child);

// A child is interrupted that way when this program ends without stopping it (killed, or the
// session ended): it is never left running on its own.
void InterruptWhenThisProgramEnds(QProcess& child);

class CliChild : public QObject {
    Q_OBJECT
public:
    explicit CliChild(QObject* parent = nullptr);
    // A child still running is interrupted and waited for: none is left behind.
    ~CliChild() override;
    CliChild(const CliChild&) = delete;
    CliChild& operator=(const CliChild&) = delete;

    // The dealer password reaches the child through its environment, never its arguments,
    // which any user of the machine can read; input, when given, is its whole standard input.
    // False when pttprog-cli cannot be found.
    bool Start(const QStringList& arguments, const QString& dealerPassword, const QByteArray& input = {});
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    // Once only: a second Ctrl+C would end the station at once, leaving radios unreported.
    void Interrupt();
    bool Interrupted() const { return interrupted_; }
    // What it printed on stderr (with --json, what did not fit one of its JSON lines), or why it
    // could not be run at all.
    const QString& Errors() const { return errors_; }
    // How the last child ended, as a dealer is told: its exit code, or the signal that ended it.
    QString EndText() const;
    qint64 ProcessId() const { return process_.processId(); }

signals:
    void Reported(const QJsonObject& line); // each JSON line on stdout, as it comes
    void Finished(int exitCode);            // -1: it did not start, or ended abnormally

private:
    void ReadLines();
    void ChildFinished(int exitCode, QProcess::ExitStatus status);

    QProcess process_;
    QByteArray partLine_;
    QString errors_;
    bool interrupted_ = false;
    bool finished_ = true;
    bool crashed_ = false;
    int exitCode_ = 0;
};

} // namespace pttprog
