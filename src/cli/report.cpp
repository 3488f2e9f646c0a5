#include "cli/report.h"

#include "serial/osname.h"

#include <QJsonDocument>
#include <cstdio>

namespace pttprog::cli {

namespace {

// Names the system gave in bytes that are not UTF-8 go out as those bytes.
void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = NameToOs(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void PrintLine(std::FILE* stream, const QString& text) {
    Print(stream, text + '\n');
}

QString ValueText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QStringLiteral("(unknown)");
}

} // namespace

void Reporter::Message(const QString& text, bool ok) {
    object_.insert("message", text);
    if (!json_ && !text.isEmpty())
        PrintLine(ok ? stdout : stderr, text);
}

void Reporter::BlockMessage(Block block, const QString& text, bool ok) {
    object_.insert("message", text);
    blocks_.append(QJsonObject{{"block", BlockName(block)}, {"ok", ok}, {"message", text}});
    if (!json_)
        PrintLine(ok ? stdout : stderr, BlockName(block) + QStringLiteral(": ") + text);
}

void Reporter::Refuse(const Refusal& refusal) {
    Message(refusal.message, false);
    if (!refusal.detail.isEmpty())
        Detail(refusal.detail);
}

void Reporter::LeftOut(Block block, const QString& reason) {
    leftOut_.append(QJsonObject{{"block", BlockName(block)}, {"reason", reason}});
    if (!json_)
        PrintLine(stderr, QStringLiteral("pttprog-cli: left out block %1: %2").arg(BlockName(block), reason));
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
