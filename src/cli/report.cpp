/*
 * Sends a command's text to stdout and stderr with each write checked, and builds the JSON report.
 * Reporter gathers messages, read values, per-block results and left-out blocks into object_,
 * blocks_ and leftOut_. In text mode it prints them as they come, and in JSON mode Finish prints
 * them as one compact line with ok and exitCode. WriteStream records the first failed write in
 * outputFailure, and OutputChecked, called at the end, reports it and turns a success into
 * kExitFileNotWritten.
 */
#include "cli/report.h"

#include "cli/blocks.h"
#include "protocol/codecs.h"

#include "serial/osname.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <array>
#include <cerrno>
#include <cstring>
#include <span>

namespace pttprog::cli {

namespace {

struct ReportText {
    Q_DECLARE_TR_FUNCTIONS(Report)
};

// Shared by every write in the process; later failures never replace the first.
std::optional<QString> outputFailure; // the first write that failed

QString StreamName(std::FILE* stream) {
    return stream == stderr ? ReportText::tr("standard error") : ReportText::tr("standard output");
}

// Names the system gave in bytes that are not UTF-8 go out as those bytes.
void Print(std::FILE* stream, const QString& text) {
    // The result of WriteStream is not looked at here; a failure stays recorded in outputFailure.
    WriteStream(stream, NameToOs(text));
}

void PrintLine(std::FILE* stream, const QString& text) {
    Print(stream, text + '\n');
}

QString ValueText(const QJsonValue& value) {
    // Any value that is not a string, such as the null of a field the radio holds in no known
    // form, shows as "(unknown)".
    return value.isString() ? ForTerminal(value.toString()) : ReportText::tr("(unknown)");
}

} // namespace

bool WriteStream(std::FILE* stream, const QByteArray& bytes) {
    // Cleared so that the errno read after a failed fwrite or fflush comes from this call. Each
    // write is flushed so that output appears as it happens and a failure is seen now.
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    if (written == static_cast<size_t>(bytes.size()) && std::fflush(stream) == 0)
        return true;
    const int error = errno;
    // Resets the stream's error flag so that the next write is tried on its own.
    std::clearerr(stream);
    if (!outputFailure)
        outputFailure = ReportText::tr("cannot write to %1: %2")
                            .arg(StreamName(stream), QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

int OutputChecked(int exitCode) {
    if (!outputFailure)
        return exitCode;
    // Goes straight to stderr rather than through WriteStream, whose result would change nothing
    // here.
    const QByteArray line = NameToOs(QStringLiteral("pttprog-cli: ") + *outputFailure + '\n');
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    // A success of 0 with lost output becomes 1; a failure such as 5 stays 5.
    return exitCode == kExitSuccess ? kExitFileNotWritten : exitCode;
}

// Blocks and fields named as the blocks' table names them, in the language of the moment; a
// name the table does not know as it is.
QString BlockCaption(const QString& name) {
    const std::optional<Block> block = BlockNamed(name);
    return block ? BlockLabel(*block) : name;
}

QString FieldCaption(const QString& block, const QString& field) {
    const std::optional<Block> named = BlockNamed(block);
    return named ? FieldPathLabel(*named, field) : block + QLatin1Char('.') + field;
}

QString ShownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString ForTerminal(const QString& text) {
    return ControlsMadeVisible(text);
}

QString LineForTerminal(const QString& text) {
    // "abc\r\n" keeps "\r\n" after the visible "abc", and "abc" gets "\n" added. Line ends earlier
    // in the text are made visible by ForTerminal.
    qsizetype end = text.size();
    if (text.endsWith('\n'))
        end -= text.endsWith(QStringLiteral("\r\n")) ? 2 : 1;
    const QString lineEnd = text.mid(end);
    return ForTerminal(text.left(end)) + (lineEnd.isEmpty() ? QStringLiteral("\n") : lineEnd);
}

void Reporter::Message(const QString& text, bool ok) {
    // Each message replaces the JSON's "message"; an empty one is stored but never printed.
    object_.insert("message", text);
    if (!json_ && !text.isEmpty())
        PrintLine(ok ? stdout : stderr, text);
}

void Reporter::BlockMessage(Block block, const QString& text, bool ok) {
    object_.insert("message", text);
    // The message also becomes the top-level "message", so after a save the JSON holds the last
    // block's message there.
    blocks_.append(QJsonObject{{"block", BlockName(block)}, {"ok", ok}, {"message", text}});
    if (!json_)
        PrintLine(ok ? stdout : stderr,
                  QCoreApplication::translate("Report", "%1: %2").arg(BlockCaption(BlockName(block)), text));
}

void Reporter::Refuse(const Refusal& refusal) {
    Message(refusal.message, false);
    if (!refusal.detail.isEmpty())
        Detail(refusal.detail);
}

void Reporter::LeftOut(Block block, const QString& reason) {
    leftOut_.append(QJsonObject{{"block", BlockName(block)}, {"reason", reason}});
    if (!json_)
        PrintLine(stderr, QStringLiteral("pttprog-cli: ") +
                              QCoreApplication::translate("Report", "left out block %1: %2")
                                  .arg(BlockCaption(BlockName(block)), reason));
}

void Reporter::Detail(const QString& text) {
    object_.insert("detail", text);
    if (!json_)
        PrintLine(stderr, QStringLiteral("pttprog-cli: ") + text);
}

void Reporter::BlockValues(Block block, const Values& values) {
    object_.insert("values", values);
    if (json_)
        return;
    // Text mode prints only the fields present, in the table's order, while JSON keeps the whole
    // object.
    for (const Field& field : Fields(block))
        if (values.contains(field.key))
            PrintLine(stdout, field.key + QStringLiteral(": ") + ValueText(values.value(field.key)));
}

void Reporter::Output(const QString& text) {
    if (!json_)
        Print(stdout, text);
}

int Reporter::Finish(int exitCode) {
    if (json_) {
        QJsonObject object = object_;
        // "ok" is true only for exit code 0. "blocks" and "leftOut" appear only when they hold
        // entries; in text mode nothing is printed here.
        object.insert("ok", exitCode == 0);
        object.insert("exitCode", exitCode);
        if (!blocks_.isEmpty())
            object.insert("blocks", blocks_);
        if (!leftOut_.isEmpty())
            object.insert("leftOut", leftOut_);
        Print(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + '\n');
    }
    return exitCode;
}

} // namespace pttprog::cli
