#include "protocol/trace.h"

#include "protocol/codecs.h"
#include "protocol/exchange.h"
#include "protocol/radio.h"
#include "protocol/user_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtDebug>
#include <algorithm>

namespace pttprog {

namespace {

struct TraceText {
    Q_DECLARE_TR_FUNCTIONS(Trace)
};

constexpr char kTraceSuffix[] = ".trace";

QString Stamped(QTime time, const QString& text) {
    return time.toString(QStringLiteral("HH:mm:ss.zzz ")) + text;
}

// Written through, or the reason it was not.
QString WriteAll(QFile& file, const QByteArray& text) {
    if (file.write(text) != text.size() || !file.flush())
        return TraceText::tr("cannot write the trace file %1: %2").arg(file.fileName(), file.errorString());
    return {};
}

QString CannotOpen(const QFile& file) {
    return TraceText::tr("cannot write the trace file %1: %2").arg(file.fileName(), file.errorString());
}

// Traces of one millisecond are numbered on from the highest kept, not from the first free
// number: a number freed by the removal of the oldest would sort before the others.
int NextNumber(const QDir& dir, const QString& stamp) {
    int next = 0;
    for (const QString& name : dir.entryList({stamp + QStringLiteral("-*") + kTraceSuffix}, QDir::Files))
        next = std::max(next, name.mid(stamp.size() + 1, 2).toInt() + 1);
    return next;
}

// A new file whose name sorts after every earlier one of this folder.
QString CreateTraceFile(const QDir& dir, const QByteArray& text, const QDateTime& time) {
    const QString stamp = time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int number = NextNumber(dir, stamp); number < 100; ++number) {
        QFile file(dir.filePath(
            QStringLiteral("%1-%2%3").arg(stamp).arg(number, 2, 10, QChar('0')).arg(kTraceSuffix)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFilePermissions))
            return WriteAll(file, text);
        if (!file.exists())
            return CannotOpen(file);
    }
    return TraceText::tr("cannot name a new trace file in %1").arg(dir.path());
}

void RemoveOldest(QDir dir, int keep) {
    QStringList names = dir.entryList({QStringLiteral("*") + kTraceSuffix}, QDir::Files, QDir::Name);
    while (names.size() > keep)
        dir.remove(names.takeFirst());
}

} // namespace

QString TraceBytesLine(bool sent, const QByteArray& bytes, QTime time) {
    return Stamped(time, (sent ? QStringLiteral("> ") : QStringLiteral("< ")) +
                             QString::fromLatin1(bytes.toHex(' ').toUpper()));
}

namespace {

// A read or write frame: 'R' or 'W', the address (high byte first), the count; a write's bytes
// for that address on follow, and a reply repeats the four bytes before its data.
constexpr qsizetype kFrameHeaderBytes = 4;

int FrameAddress(const QByteArray& frame) {
    return (static_cast<quint8>(frame[1]) << 8) | static_cast<quint8>(frame[2]);
}

// Whether byte i of a frame we send belongs to a password: everything after a login's prefix,
// and in a write, the bytes at a password's addresses.
bool SentPasswordByte(const QByteArray& frame, qsizetype i) {
    if (frame.startsWith(kLoginPrefix))
        return i >= kLoginPrefix.size();
    if (frame.size() > kFrameHeaderBytes && frame.front() == 'W')
        return i >= kFrameHeaderBytes &&
               radio::HoldsPasswordText(FrameAddress(frame) + static_cast<int>(i - kFrameHeaderBytes));
    return false;
}

} // namespace

QByteArray MaskedForTrace(const QByteArray& sentFrame) {
    QByteArray masked = sentFrame;
    for (qsizetype i = 0; i < masked.size(); ++i)
        if (SentPasswordByte(sentFrame, i))
            masked[i] = '*';
    return masked;
}

void ReplyMask::Sent(const QByteArray& frame) {
    frame_ = frame;
    received_ = 0;
    read_ = frame.size() == kFrameHeaderBytes && frame.front() == 'R';
    if (read_) {
        address_ = FrameAddress(frame);
        count_ = static_cast<quint8>(frame[3]);
    }
    // A read's reply repeats the frame's four bytes, so on an echoing line they come twice.
    echo_ = read_ ? frame + frame : frame;
    echoing_ = true;
}

bool ReplyMask::ReadPasswordByte(qsizetype dataOffset) const {
    return read_ && dataOffset >= 0 && dataOffset < count_ &&
           radio::HoldsPasswordText(address_ + static_cast<int>(dataOffset));
}

// Both readings stay open while the bytes allow them: a reply straight away, or our own frame
// coming back first (a line that echoes every byte) with the reply after it. A byte a password's
// in either reading is masked.
QByteArray ReplyMask::Received(QByteArray bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qsizetype at = received_ + i;
        const bool inEcho = echoing_ && at < frame_.size();
        const bool mask = ReadPasswordByte(at - kFrameHeaderBytes) ||
                          (inEcho && SentPasswordByte(frame_, at)) ||
                          (echoing_ && ReadPasswordByte(at - frame_.size() - kFrameHeaderBytes));
        if (at < echo_.size() && bytes[i] != echo_[at])
            echoing_ = false;
        if (mask)
            bytes[i] = '*';
    }
    received_ += bytes.size();
    return bytes;
}

QString TraceHead() {
    return QStringLiteral(
        "# pttprog trace: passwords (the account's, the dealer's, the APN's) are masked in "
        "logins, in writes, in their echoes and in replies to reads, each byte shown as 2A (\"*\")");
}

QString TraceAttemptLine(int attempt, QTime time) {
    return Stamped(time,
                   QStringLiteral("attempt %1 at %2 baud").arg(attempt + 1).arg(AttemptBaudRate(attempt)));
}

LinkTrace::LinkTrace(Link& link, TraceOutput output)
    : link_(link)
    , output_(std::move(output))
    , previous_(std::exchange(link.Trace, [output = output_, replies = std::make_shared<ReplyMask>()](
                                              bool sent, const QByteArray& bytes) {
        if (sent)
            replies->Sent(bytes);
        output(TraceBytesLine(sent, sent ? MaskedForTrace(bytes) : replies->Received(bytes)));
    })) {}

LinkTrace::~LinkTrace() {
    link_.Trace = std::move(previous_);
}

AttemptHook LinkTrace::Attempts(AttemptHook next) const {
    return [output = output_, next = std::move(next)](int attempt) {
        output(TraceAttemptLine(attempt));
        if (next)
            next(attempt);
    };
}

QString DefaultTraceFolder() {
    return CacheHome() + QStringLiteral("/pttprog/traces");
}

QString KeepTrace(const QString& folder, const QByteArray& text, int keep, const QDateTime& time) {
    const QDir dir(folder);
    if (!MakeOwnFolder(folder))
        return TraceText::tr("cannot make the trace folder %1").arg(folder);
    if (QString error = CreateTraceFile(dir, text, time); !error.isEmpty())
        return error;
    RemoveOldest(dir, keep);
    return {};
}

QString AppendTrace(const QString& file, const QByteArray& text) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append, kPrivateFilePermissions))
        return CannotOpen(out);
    return WriteAll(out, text);
}

QString StartTraceFile(const QString& file) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kPrivateFilePermissions))
        return CannotOpen(out);
    return {};
}

ExchangeTraceRecorder::ExchangeTraceRecorder(Link& link, TraceFiles files)
    : files_(std::move(files))
    , lines_(std::make_shared<QStringList>()) {
    if (!link.InUse())
        trace_.emplace(link, [lines = lines_](const QString& line) { lines->append(line); });
}

// A trace that cannot be kept must not disturb the exchange it describes: it is only reported.
ExchangeTraceRecorder::~ExchangeTraceRecorder() {
    if (lines_->isEmpty())
        return;
    const QByteArray text = (TraceHead() + '\n' + lines_->join('\n') + '\n').toUtf8();
    QStringList errors;
    if (!files_.folder.isEmpty())
        errors << KeepTrace(files_.folder, text, files_.keep);
    if (!files_.file.isEmpty())
        errors << AppendTrace(files_.file, text);
    for (const QString& error : errors)
        if (!error.isEmpty())
            qWarning().noquote() << "pttprog:" << error;
}

} // namespace pttprog
