#include "cli/fleet.h"

#include "cli/xlsx.h"
#include "protocol/codecs.h"
#include "serial/osname.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <map>

namespace pttprog::cli {

namespace {

struct FleetText {
    Q_DECLARE_TR_FUNCTIONS(Fleet)
};

const QString kAccountPath = QStringLiteral("main.account");
const QString kTerminalIdPath = QStringLiteral("gps.terminalId");

// A delivery list's words are the file's own, the same in every language: the customer's tools
// read its results as they read its header.
QString ResultText(const QJsonObject& radio) {
    const QString result = radio.value("result").toString();
    if (result == QStringLiteral("held"))
        return QStringLiteral("already programmed");
    if (result != QStringLiteral("failed"))
        return result;
    const QString block = radio.value("block").toString();
    return block.isEmpty() ? QStringLiteral("failed in %1").arg(radio.value("step").toString())
                           : QStringLiteral("failed at block %1").arg(block);
}

} // namespace

QByteArray CsvLine(const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) {
        if (cell.contains(',') || cell.contains('"') || cell.contains('\n') || cell.contains('\r'))
            quoted << '"' + QString(cell).replace('"', QStringLiteral("\"\"")) + '"';
        else
            quoted << cell;
    }
    return quoted.join(',').toUtf8() + "\r\n";
}

std::optional<Refusal> CheckedWholeProfile(const Profile& profile) {
    auto parsed = ParseProfile(ProfileJson(profile));
    if (auto* refusal = std::get_if<Refusal>(&parsed))
        return *refusal;
    for (const auto& [block, values] : std::get<Profile>(parsed)) {
        const auto steps = CheckedProfileWrite(block, values);
        if (const auto* refusal = std::get_if<Refusal>(&steps))
            return *refusal;
    }
    return std::nullopt;
}

std::variant<Profile, Refusal> CheckedProfileBytes(const QByteArray& bytes) {
    auto profile = ParseProfile(bytes);
    if (auto* refusal = std::get_if<Refusal>(&profile))
        return *refusal;
    if (auto refusal = CheckedWholeProfile(std::get<Profile>(profile)))
        return *refusal;
    return profile;
}

// ---- the log ----

FileError CannotOpenLog(const QString& path, int error) {
    return {FleetText::tr("cannot open the log file %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(error)))};
}

FileError CannotReadLog(const QString& path, int error) {
    return {FleetText::tr("cannot read the log file %1: %2")
                .arg(path, QString::fromLocal8Bit(std::strerror(error)))};
}

std::variant<RowHistory, Refusal> ReadRowHistory(const QByteArray& log, const QString& logPath,
                                                 const FleetList& list) {
    RowHistory history;
    const QList<QByteArray> lines = log.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QJsonObject record = QJsonDocument::fromJson(lines[i]).object();
        // A crash may cut the last line short; its load never began (the line comes first).
        if (record.isEmpty() && i == lines.size() - 1)
            break;
        if (record.isEmpty())
            return Refusal{FleetText::tr("%1 line %2 is not a record of the station")
                               .arg(logPath, QString::number(i + 1)),
                           {}};
        if (!record.contains("row"))
            continue; // a radio of a station without a list
        const int row = record.value("row").toInt();
        const QString account = record.value("account").toString();
        if (row < 1 || row > static_cast<int>(list.rows.size()) || list.rows[row - 1].account != account)
            return Refusal{
                FleetText::tr("%1 line %2 gives row %3 to account \"%4\"; in %5 row %3 is not "
                              "that account")
                    .arg(logPath, QString::number(i + 1), QString::number(row), account, list.path),
                FleetText::tr("the log was kept for another list; start a new log")};
        const QString kind = record.value("event").toString();
        if (kind == QStringLiteral("loading")) {
            history.taken.insert(row);
            history.lastLoading[row] = record;
        } else if (kind == QStringLiteral("returned")) {
            history.taken.erase(row);
            history.lastLoading.erase(row);
            history.lastRadio.erase(row); // the failure that gave it back was no radio of this row
        } else if (kind == QStringLiteral("radio"))
            NoteRadio(history, record);
    }
    return history;
}

void NoteRadio(RowHistory& history, const QJsonObject& radio) {
    const int row = radio.value("row").toInt();
    if (!history.taken.contains(row))
        return; // the radio failed before any write and gave the row back
    // A radio found to hold its row already, or that failed before writing, changed nothing:
    // the row's earlier record still says what its radio holds.
    if (radio.value("written") == QJsonValue(false) && history.lastRadio.contains(row))
        return;
    history.lastRadio[row] = radio;
}

bool FailedAfterWriting(const QJsonObject& radio) {
    return radio.value("result").toString() == QStringLiteral("failed") &&
           radio.value("written").toBool(true);
}

QString DeliveryPath(const QString& logPath) {
    const QFileInfo log(logPath);
    return log.dir().filePath(log.completeBaseName() + QStringLiteral("-delivery.csv"));
}

namespace {

// A spreadsheet takes a cell that starts like a formula as one, and what a radio answers (its
// version) is not ours to vouch for: such a cell is kept as text by a leading apostrophe.
QString AsSpreadsheetText(const QString& cell) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !cell.isEmpty() && formulaStarts.contains(cell.front()) ? '\'' + cell : cell;
}

} // namespace

namespace {

const QStringList kDeliveryColumns{
    QStringLiteral("row"),   QStringLiteral("account"),        QStringLiteral("terminal ID"),
    QStringLiteral("port"),  QStringLiteral("version answer"), QStringLiteral("time"),
    QStringLiteral("result")};

QByteArray DeliveryHeader() {
    return QByteArray("\xEF\xBB\xBF") + CsvLine(kDeliveryColumns);
}

QString DeliveryTime(const QString& time) {
    return QDateTime::fromString(time, Qt::ISODate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QByteArray DeliveryCsv(const std::vector<DeliveryLine>& lines) {
    QByteArray csv = DeliveryHeader();
    for (const DeliveryLine& line : lines)
        csv += CsvLine({QString::number(line.row), AsSpreadsheetText(line.account),
                        AsSpreadsheetText(line.terminalId), AsSpreadsheetText(line.port),
                        AsSpreadsheetText(line.version), DeliveryTime(line.time), line.result});
    return csv;
}

std::variant<QByteArray, QString> DeliveryXlsx(const std::vector<DeliveryLine>& lines) {
    // A workbook's text cell is never a formula: the texts go as they are, the row as a number.
    std::vector<QStringList> rows;
    rows.reserve(lines.size());
    for (const DeliveryLine& line : lines)
        rows.push_back({QString::number(line.row), line.account, line.terminalId, line.port, line.version,
                        DeliveryTime(line.time), line.result});
    return XlsxBytes(QStringLiteral("delivery"), kDeliveryColumns, rows,
                     {false, true, true, true, true, true, true});
}

QByteArray DeliveryCsv(const FleetList& list, const RowHistory& history) {
    std::vector<DeliveryLine> lines;
    for (const auto& [row, radio] : history.lastRadio) {
        const FleetRow& listed = list.rows[static_cast<size_t>(row - 1)];
        lines.push_back({row, listed.account, listed.terminalId, radio.value("port").toString(),
                         radio.value("version").toString(), radio.value("time").toString(),
                         ResultText(radio)});
    }
    return DeliveryCsv(lines);
}

bool IsDeliveryList(const QByteArray& contents) {
    if (!IsZip(contents))
        return contents.startsWith(DeliveryHeader());
    const auto records = ReadXlsxSheet(contents, {}, {});
    const auto* read = std::get_if<std::vector<CsvRecord>>(&records);
    return read && !read->empty() && read->front().cells == kDeliveryColumns;
}

} // namespace pttprog::cli
