#include "ui/cli_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace pttprog {

namespace {

constexpr char kCliName[] = "pttprog-cli";
// A station finishes the radios in progress before it ends: a full load and verify at the
// slowest baud rate, with every retry, stays well within this.
constexpr int kFinishDeadlineMs = 120'000;
constexpr int kKilledDeadlineMs = 5'000;

} // namespace

QString CliProgram() {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kCliName));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QString::fromLatin1(kCliName));
}

void InterruptChild(QProcess& child) {
    if (child.processId() > 0)
        ::kill(static_cast<pid_t>(child.processId()), SIGINT);
}

void InterruptWhenThisProgramEnds(QProcess& child) {
    child.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
        if (::getppid() != parent) // it ended before the request was made
            ::raise(SIGINT);
    });
}

CliChild::CliChild(QObject* parent)
    : QObject(parent) {
    InterruptWhenThisProgramEnds(process_);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &CliChild::ReadLines);
    connect(&process_, &QProcess::readyReadStandardError, this,
            [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
    connect(&process_, &QProcess::finished, this, &CliChild::ChildFinished);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ChildFinished(-1, QProcess::CrashExit);
    });
}

CliChild::~CliChild() {
    if (!Running())
        return;
    Interrupt();
    if (process_.waitForFinished(kFinishDeadlineMs))
        return;
    process_.kill();
    process_.waitForFinished(kKilledDeadlineMs);
}

bool CliChild::Start(const QStringList& arguments, const QString& dealerPassword) {
    const QString program = CliProgram();
    if (program.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PTTPROG_DEALER"), dealerPassword);
    process_.setProcessEnvironment(environment);
    partLine_.clear();
    errors_.clear();
    interrupted_ = false;
    finished_ = false;
    process_.start(program, arguments);
    return true;
}

void CliChild::Interrupt() {
    if (interrupted_ || !Running())
        return;
    interrupted_ = true;
    InterruptChild(process_);
}

void CliChild::ReadLines() {
    partLine_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = partLine_.indexOf('\n')) >= 0) {
        const QByteArray line = partLine_.left(end);
        partLine_.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            emit Reported(document.object());
        else if (!line.trimmed().isEmpty())
            errors_ += QString::fromUtf8(line) + '\n';
    }
}

void CliChild::ChildFinished(int exitCode, QProcess::ExitStatus status) {
    if (std::exchange(finished_, true))
        return; // errorOccurred and finished both told of the same end
    ReadLines();
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    emit Finished(status == QProcess::NormalExit ? exitCode : -1);
}

} // namespace pttprog
