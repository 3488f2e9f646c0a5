/*
 * Keeps each process's unsent steps in a spool file named by its process id, in a folder picked by
 * server and fleet. Add appends one compact JSON line. Steps first takes over the files of ended
 * stations on this machine, then reads this process's file. Keep rewrites the file atomically with
 * the steps still waiting, or deletes it when none are left. empty_ follows whether the file holds
 * steps, and Add, Steps and Keep all update it.
 */
#include "cli/fleet_spool.h"

#include "cli/files.h"
#include "ledger/ledger.h"
#include "protocol/user_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace pttprog::cli {

namespace {

struct FleetSpoolText {
    Q_DECLARE_TR_FUNCTIONS(FleetSpool)
};

constexpr char kSuffix[] = ".steps";

// Compact JSON keeps each step on a single line, so a newline alone separates steps.
QByteArray Lines(const std::vector<QJsonObject>& steps) {
    QByteArray lines;
    for (const QJsonObject& step : steps)
        lines += QJsonDocument(step).toJson(QJsonDocument::Compact) + '\n';
    return lines;
}

// A file that is missing or cannot be opened gives no steps. Every line that does not parse as a
// JSON object is skipped, including the empty piece after the final newline.
std::vector<QJsonObject> StepsIn(const QString& path) {
    QFile file(path);
    std::vector<QJsonObject> steps;
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    // A line cut short by a power cut was never kept: it is passed over.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const QJsonDocument step = QJsonDocument::fromJson(line); step.isObject())
            steps.push_back(step.object());
    return steps;
}

} // namespace

QString FleetSpool::FolderFor(const QString& server, const QString& fleet) {
    // The newline keeps "ab"+"c" and "a"+"bc" from hashing alike. The first 16 hex digits keep 64
    // bits of the SHA-256 as the folder name.
    const QByteArray named = (server + '\n' + fleet).toUtf8();
    return DataHome() + QStringLiteral("/pttprog/station/spool/") +
           QString::fromLatin1(QCryptographicHash::hash(named, QCryptographicHash::Sha256).toHex().left(16));
}

FleetSpool::FleetSpool(QString folder)
    : folder_(std::move(folder))
    , path_(folder_ + '/' + QString::number(QCoreApplication::applicationPid()) + QLatin1String(kSuffix)) {}

std::optional<QString> FleetSpool::Add(const QJsonObject& step) {
    if (!MakeOwnFolder(folder_))
        return QCoreApplication::translate("FleetSpool", "%1: the folder cannot be made for its owner alone")
            .arg(folder_);
    AppendFile file;
    std::optional<FileError> error = file.Open(path_);
    // Append is tried only when Open succeeded, so error holds whichever step failed first.
    if (!error)
        error = file.Append(Lines({step}));
    if (error)
        return error->text;
    empty_ = false;
    return std::nullopt;
}

// The files of stations of this machine that have ended: their steps go after this station's.
// Two stations taking one over at once both send its steps, which the ledger records once.
void FleetSpool::TakeOverLeftBehind() {
    const QString host = ledger::ThisStation({}, {}).host;
    const QString mine = QFileInfo(path_).fileName();
    for (const QFileInfo& file :
         QDir(folder_).entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files)) {
        // A base name that is not a number reads as 0 through toLongLong.
        if (file.fileName() == mine ||
            ledger::StationRunning(host, file.completeBaseName().toLongLong(), std::nullopt))
            continue;
        const std::vector<QJsonObject> left = StepsIn(file.filePath());
        // This file is read again on each pass, so steps taken over on earlier passes stay in
        // front of the new ones.
        std::vector<QJsonObject> steps = StepsIn(path_);
        steps.insert(steps.end(), left.begin(), left.end());
        // Keep returns an error text on failure, and then the left-behind file stays. A file with
        // no readable steps is removed without rewriting this one.
        if (!left.empty() && Keep(steps))
            continue; // kept where it is until it can be taken over
        QFile::remove(file.filePath());
    }
}

std::vector<QJsonObject> FleetSpool::Steps() {
    TakeOverLeftBehind();
    std::vector<QJsonObject> steps = StepsIn(path_);
    empty_ = steps.empty();
    return steps;
}

std::optional<QString> FleetSpool::Keep(const std::vector<QJsonObject>& steps) {
    // empty_ is set before the save is tried, so it reflects the steps asked for even when saving
    // fails.
    empty_ = steps.empty();
    if (steps.empty()) {
        QFile::remove(path_);
        return std::nullopt;
    }
    if (!MakeOwnFolder(folder_))
        return QCoreApplication::translate("FleetSpool", "%1: the folder cannot be made for its owner alone")
            .arg(folder_);
    if (const auto saved = SaveFileAtomically(path_, Lines(steps)); std::holds_alternative<FileError>(saved))
        return std::get<FileError>(saved).text;
    return std::nullopt;
}

} // namespace pttprog::cli
