#pragma once
// What a command tells its user: the windows' messages, the values it read, and in the end one
// JSON object when asked for one. Text goes out as it happens, so a long load shows its progress.

#include "cli/blocks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <optional>

namespace pttprog::cli {

// The exit statuses that --help documents.
enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFileNotWritten = 1, // also: standard output or error could not be written
    kExitRefused = 2,
    kExitLoginRefused = 3,
    kExitNoAnswer = 4,
    kExitBlockFailed = 5,
    kExitPortUnavailable = 6,
    kExitDiffers = 7,
    kExitStationFailures = 8, // station: at least one radio failed
};

// Standard output and error with every write checked. A failure (a reader that went away, a
// full disk) is remembered and never ends the process: the exchange under way finishes, so the
// radio is never left half-written, and the command ends with OutputChecked's status.
bool WriteStream(std::FILE* stream, const QByteArray& bytes);
// The status to end with: a success whose output was lost becomes kExitFileNotWritten; the
// failure is said on standard error (if that still works).
int OutputChecked(int exitCode);

// A block's name (main, apn, ...) as a sentence in the user's language shows it.
QString BlockCaption(const QString& name);
// A block's field ("main", "account") as "main.account", in a sentence as the window names it.
QString FieldCaption(const QString& block, const QString& field);

// A path the program made, as this system writes paths: backslashes on Windows.
QString ShownPath(const QString& path);

// A radio's text for a terminal: control characters shown as "\x1b", so that what a radio sends
// cannot move the cursor, retitle the window or clear the screen.
QString ForTerminal(const QString& text);
// One line of it: a final line end ("\n" or "\r\n") is kept as it came, one is added if missing.
QString LineForTerminal(const QString& text);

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
