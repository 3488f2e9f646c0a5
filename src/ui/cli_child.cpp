#include "ui/cli_child.h"

#include "i18n/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace pttprog {

namespace {

constexpr char kCliName[] = "pttprog-cli";
// A station finishes the radios in progress before it ends: a full load and verify at the
// slowest baud rate, with every retry, stays well within this.
constexpr int kFinishDeadlineMs = 120'000;
constexpr int kKilledDeadlineMs = 5'000;

} // namespace

// findExecutable adds the system's suffix for programs (.exe) where there is one. One beside
// this program that may not be run is still the one it came with: trying it tells why it fails.
QString CliProgram() {
    const QString name = QString::fromLatin1(kCliName);
    const QDir own(QCoreApplication::applicationDirPath());
    if (const QString beside = QStandardPaths::findExecutable(name, {own.path()}); !beside.isEmpty())
        return beside;
    if (QFileInfo(own.filePath(name)).isFile())
        return own.filePath(name);
    return QStandardPaths::findExecutable(name);
}

CliChild::CliChild(QObject* parent)
    : QObject(parent) {
    InterruptWhenThisProgramEnds(process_);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &CliChild::ReadLines);
    connect(&process_, &QProcess::readyReadStandardError, this,
            [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
    connect(&process_, &QProcess::finished, this, &CliChild::ChildFinished);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        errors_ = tr("无法运行 pttprog-cli: %1: %2")
                      .arg(QDir::toNativeSeparators(process_.program()), process_.errorString());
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

bool CliChild::Start(const QStringList& arguments, const QString& dealerPassword, const QByteArray& input) {
    const QString program = CliProgram();
    if (program.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PTTPROG_DEALER"), dealerPassword);
    // The child's messages are shown in this window: they speak its language, whatever the
    // environment the program was started from says.
    environment.insert(QString::fromLatin1(kLanguageVariable), LanguageCode(CurrentLanguage()));
    process_.setProcessEnvironment(environment);
    partLine_.clear();
    errors_.clear();
    interrupted_ = false;
    finished_ = false;
    process_.start(program, arguments);
    if (!input.isEmpty()) {
        process_.write(input);
        process_.closeWriteChannel();
    }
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
    crashed_ = status != QProcess::NormalExit;
    exitCode_ = exitCode;
    emit Finished(status == QProcess::NormalExit ? exitCode : -1);
}

// For a child that crashed, Qt gives the signal as its exit code; on Windows, the exception code.
QString CliChild::EndText() const {
    if (!crashed_)
        return tr("退出码 %1").arg(exitCode_);
#ifdef Q_OS_WIN
    return tr("退出码 0x%1").arg(static_cast<quint32>(exitCode_), 8, 16, QChar('0'));
#else
    return tr("信号 %1").arg(exitCode_);
#endif
}

} // namespace pttprog
