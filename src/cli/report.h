#pragma once
// What a command tells its user: the windows' messages, the values it read, and in the end one
// JSON object when asked for one. Text goes out as it happens, so a long load shows its progress.

#include "cli/blocks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace pttprog::cli {

class Reporter {
public:
    explicit Reporter(bool json)
        : json_(json) {}

    // A message that ends an exchange or a command; failures go to stderr.
    void Message(const QString& text, bool ok);
    // One block's message within a save or a load.
    void BlockMessage(Block block, const QString& text, bool ok);
    void Refuse(const Refusal& refusal);
    // A block a save leaves out of the profile, and why.
    void LeftOut(Block block, const QString& reason);
    // Explanations of the program's own, for stderr in text mode and "detail" in JSON.
    void Detail(const QString& text);

    void BlockValues(Block block, const Values& values); // read: its values, in the block's order
    void Output(const QString& text);                    // the plain output of a command (stdout)
    void Set(const QString& key, const QJsonValue& value) { object_.insert(key, value); }

    // Prints the JSON object when asked for one; returns the exit code.
    int Finish(int exitCode);

private:
    bool json_;
    QJsonObject object_;
    QJsonArray blocks_;
    QJsonArray leftOut_;
};

} // namespace pttprog::cli
