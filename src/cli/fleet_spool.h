#pragma once
// What a station could not record on its fleet server, kept on this machine until the server
// answers again: one JSON line a step, in the order the steps happened, in a file of this
// process's own (0600, in a folder only its owner enters). Every step names its claim, and the
// ledger records a step sent twice once, so a step is never lost for fear of sending it again.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace pttprog::cli {

class FleetSpool {
public:
    // The folder of one fleet's spool files, under the user's data folder.
    static QString FolderFor(const QString& server, const QString& fleet);

    explicit FleetSpool(QString folder);

    const QString& Path() const { return path_; }
    // The step after the others; an error text when it could not be kept.
    std::optional<QString> Add(const QJsonObject& step);
    // The steps waiting: this station's, after those of stations of this machine that ended
    // with steps unsent (their files are taken over).
    std::vector<QJsonObject> Steps();
    // Only these are left waiting (none: the file goes).
    std::optional<QString> Keep(const std::vector<QJsonObject>& steps);
    bool Empty() const { return empty_; }

private:
    void TakeOverLeftBehind();

    QString folder_;
    QString path_;
    bool empty_ = true;
};

} // namespace pttprog::cli
