#pragma once
// The support trace: every byte on the line with its time, and each attempt's line speed, in the
// one format that the command line prints and that the windows keep in files for a dealer to
// send in.

#include "protocol/link.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

namespace pttprog {

// "12:34:56.789 > 56 65 72 5F 52" for bytes sent, "<" for bytes received.
QString TraceBytesLine(bool sent, const QByteArray& bytes, QTime time = QTime::currentTime());
// A trace goes to a dealer's support: the passwords (radio::HoldsPasswordText) in a login frame
// and in writes are replaced by as many "*" (2A), so the frame keeps its length. Other bytes stay.
QByteArray MaskedForTrace(const QByteArray& sentFrame);

// The reply to a read that covers a password's text shows those bytes (the whole field, whatever
// its length byte says) as "*", as the reply arrives, in pieces or whole. On a line that echoes
// every byte, the frame sent comes back before the reply: its passwords are masked as when sent,
// and the reply after it as any reply.
class ReplyMask {
public:
    void Sent(const QByteArray& frame); // the frame the next bytes received answer
    QByteArray Received(QByteArray bytes);

private:
    bool ReadPasswordByte(qsizetype dataOffset) const;

    QByteArray frame_;     // the frame sent
    QByteArray echo_;      // what an echoing line puts before the reply's data
    bool echoing_ = false; // the bytes received so far are an echo's
    bool read_ = false;    // the frame sent was a read
    int address_ = 0;      // its first address
    int count_ = 0;
    qsizetype received_ = 0;
};
// The first line of every trace, saying what is masked.
QString TraceHead();
// "12:34:56.789 attempt 2 at 57600 baud"; attempt counts from 0.
QString TraceAttemptLine(int attempt, QTime time = QTime::currentTime());

using TraceOutput = std::function<void(const QString& line)>; // one line, without its end
using AttemptHook = std::function<void(int attempt)>;

// Sends the link's bytes to output while it lives; the link's previous trace comes back after.
class LinkTrace {
public:
    LinkTrace(Link& link, TraceOutput output);
    ~LinkTrace();
    LinkTrace(const LinkTrace&) = delete;
    LinkTrace& operator=(const LinkTrace&) = delete;

    // Traces each attempt's line speed, then calls next (when set).
    AttemptHook Attempts(AttemptHook next) const;

private:
    Link& link_;
    TraceOutput output_;
    decltype(Link::Trace) previous_;
};

// Where the windows keep their traces. Empty paths keep none.
struct TraceFiles {
    QString folder; // one file per exchange; only the newest `keep` stay
    QString file;   // every exchange of this run appended, for a trace asked for by name
    int keep = 10;
};

// $XDG_CACHE_HOME/pttprog/traces, or ~/.cache/pttprog/traces without it.
QString DefaultTraceFolder();

// Writes text as a new file in folder (made when missing), named by the time so that names
// sort as they were written, then removes the oldest trace files beyond keep. Other files in
// the folder are left alone. Returns an empty string, or what failed.
QString KeepTrace(const QString& folder, const QByteArray& text, int keep,
                  const QDateTime& time = QDateTime::currentDateTime());
// Appends text to file; returns an empty string, or what failed.
QString AppendTrace(const QString& file, const QByteArray& text);
// Empties file, or makes it; returns an empty string, or what failed.
QString StartTraceFile(const QString& file);

// Collects one exchange's trace while it lives and writes it to the files when it ends. One made
// while the link is in use (an exchange started from within another's waits, which is refused)
// records nothing, so that the running exchange's trace stays whole.
class ExchangeTraceRecorder {
public:
    ExchangeTraceRecorder(Link& link, TraceFiles files);
    ~ExchangeTraceRecorder();
    ExchangeTraceRecorder(const ExchangeTraceRecorder&) = delete;
    ExchangeTraceRecorder& operator=(const ExchangeTraceRecorder&) = delete;

    AttemptHook Attempts(AttemptHook next) const { return trace_ ? trace_->Attempts(std::move(next)) : next; }

private:
    TraceFiles files_;
    std::shared_ptr<QStringList> lines_; // shared with the trace's output, which outlives no exchange
    std::optional<LinkTrace> trace_;
};

} // namespace pttprog
