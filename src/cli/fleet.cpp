#include "cli/fleet.h"

#include "protocol/codecs.h"
#include "serial/osname.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <algorithm>
#include <map>

namespace pttprog::cli {

namespace {

const QString kAccountPath = QStringLiteral("main.account");
const QString kTerminalIdPath = QStringLiteral("gps.terminalId");

std::optional<QString> StrictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads a CSV text character by character; one instance per text.
class CsvReader {
public:
    explicit CsvReader(const QString& text)
        : text_(text) {}

    std::variant<std::vector<CsvRecord>, Refusal> Records() {
        while (at_ < text_.size()) {
            CsvRecord record{line_, {}};
            for (;;) {
                auto cell = Cell();
                if (auto* refusal = std::get_if<Refusal>(&cell))
                    return *refusal;
                record.cells << std::get<QString>(cell);
                if (at_ >= text_.size() || !Take(','))
                    break;
            }
            if (at_ < text_.size() && !LineBreak())
                return Refusal{QStringLiteral("line %1: text after a closing quote").arg(line_), {}};
            records_.push_back(std::move(record));
        }
        return std::move(records_);
    }

private:
    bool Take(QChar c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // CRLF, LF or a lone CR; counts the line.
    bool LineBreak() {
        const bool cr = Take('\r');
        if (!Take('\n') && !cr)
            return false;
        ++line_;
        return true;
    }
    bool AtCellEnd() const {
        return at_ >= text_.size() || text_[at_] == ',' || text_[at_] == '\n' || text_[at_] == '\r';
    }

    std::variant<QString, Refusal> Cell() {
        if (!Take('"')) {
            const qsizetype start = at_;
            while (!AtCellEnd()) {
                if (text_[at_] == '"')
                    return Refusal{QStringLiteral("line %1: a quote inside a value that does not start "
                                                  "with one (a spreadsheet writes it as \"\"\"\")")
                                       .arg(line_),
                                   {}};
                ++at_;
            }
            return text_.mid(start, at_ - start);
        }
        const int opened = line_;
        QString cell;
        for (;;) {
            if (at_ >= text_.size())
                return Refusal{QStringLiteral("line %1: a quoted value is not closed").arg(opened), {}};
            if (Take('"')) {
                if (!Take('"'))
                    break;
                cell += '"';
            } else if (LineBreak()) {
                cell += '\n';
            } else {
                cell += text_[at_++];
            }
        }
        if (!AtCellEnd())
            return Refusal{QStringLiteral("line %1: text after a closing quote").arg(line_), {}};
        return cell;
    }

    const QString& text_;
    qsizetype at_ = 0;
    int line_ = 1;
    std::vector<CsvRecord> records_;
};

bool Blank(const CsvRecord& record) {
    for (const QString& cell : record.cells)
        if (!cell.isEmpty())
            return false;
    return true;
}

// "fleet.csv line 3, column 2 (main.account): ..."
Refusal At(const QString& file, const CsvRecord& record, int column, const QString& name,
           const Refusal& refusal) {
    QString where = QStringLiteral("%1 line %2").arg(file).arg(record.line);
    if (column > 0)
        where += QStringLiteral(", column %1 (%2)").arg(column).arg(name);
    return {where + QStringLiteral(": ") + refusal.message, refusal.detail};
}

// The value checked by its field's rules: the profile with this one value, its block checked.
std::optional<Refusal> RefuseValue(const Profile& profile, const QString& path, const QString& value) {
    Profile one = profile;
    if (auto refusal = SetProfileValue(one, path, value))
        return refusal;
    const Block block = FieldPathNamed(path)->block;
    const auto steps = CheckedProfileWrite(block, *BlockValues(one, block));
    if (const auto* refusal = std::get_if<Refusal>(&steps))
        return *refusal;
    return std::nullopt;
}

// The header: field paths the profile has blocks for, each once; main.account among them.
std::optional<Refusal> RefuseHeader(const QString& file, const CsvRecord& header, const Profile& profile) {
    for (int column = 0; column < header.cells.size(); ++column) {
        const QString& name = header.cells[column];
        Profile probe = profile;
        if (auto refusal = SetProfileValue(probe, name, {}))
            return At(file, header, column + 1, name, *refusal);
        if (header.cells.indexOf(name) != column)
            return At(file, header, column + 1, name,
                      {QStringLiteral("the field is named twice"),
                       QStringLiteral("also in column %1").arg(header.cells.indexOf(name) + 1)});
    }
    if (!header.cells.contains(kAccountPath))
        return Refusal{
            QStringLiteral("%1 line %2: no column %3").arg(file).arg(header.line).arg(kAccountPath),
            QStringLiteral("the station knows each radio by the account it holds")};
    return std::nullopt;
}

// Accounts (and terminal IDs) name one radio each: the line that already has it, if any.
class UniqueValues {
public:
    std::optional<Refusal> Take(const QString& value, const CsvRecord& record) {
        if (value.isEmpty())
            return std::nullopt;
        const auto [it, added] = lines_.emplace(value, record.line);
        if (added)
            return std::nullopt;
        return Refusal{QStringLiteral("\"%1\" is also on line %2").arg(value).arg(it->second),
                       QStringLiteral("each row is one radio of its own")};
    }

private:
    std::map<QString, int> lines_;
};

std::variant<FleetRow, Refusal> CheckedRow(const QString& file, const CsvRecord& record,
                                           const QStringList& columns, const Profile& profile) {
    if (record.cells.size() != columns.size())
        return Refusal{QStringLiteral("%1 line %2: %3 values; the header names %4 fields")
                           .arg(file)
                           .arg(record.line)
                           .arg(record.cells.size())
                           .arg(columns.size()),
                       {}};
    FleetRow row{0, record.line, {}, {}, profile, {}};
    for (int column = 0; column < columns.size(); ++column) {
        const QString& value = record.cells[column];
        if (auto refusal = RefuseValue(profile, columns[column], value))
            return At(file, record, column + 1, columns[column], *refusal);
        SetProfileValue(row.profile, columns[column], value);
    }
    row.values = record.cells;
    for (int column = 0; column < columns.size(); ++column)
        if (auto refusal = RefuseUnwrittenValue(row.profile, columns[column]))
            return At(file, record, column + 1, columns[column], *refusal);
    // Values fine one by one may still not go together (a GPS server without its address).
    if (auto refusal = CheckedWholeProfile(row.profile))
        return At(file, record, 0, {}, *refusal);
    row.account = BlockValues(row.profile, Block::Main)->value("account").toString();
    if (const Values* gps = BlockValues(row.profile, Block::Gps))
        row.terminalId = gps->value("terminalId").toString();
    if (row.account.isEmpty())
        return At(
            file, record, static_cast<int>(columns.indexOf(kAccountPath)) + 1, kAccountPath,
            {QStringLiteral("no account"), QStringLiteral("the station knows each radio by its account")});
    return row;
}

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

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QString kGiveEncoding =
    QStringLiteral("save the list from the spreadsheet as CSV, or give --encoding gbk or "
                   "--encoding utf-8");

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<uchar>(byte) < 0x80; });
}

// The first line whose bytes are not plain ASCII, read both ways, for the dealer to see which
// one is the list's.
QString BothReadings(const QByteArray& bytes, const QString& utf8, const QString& gbk) {
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!IsAscii(lines[i]))
            return QStringLiteral("line %1 reads as \"%2\" in UTF-8 and as \"%3\" in GBK")
                .arg(i + 1)
                .arg(utf8.section('\n', i, i).trimmed(), gbk.section('\n', i, i).trimmed());
    return {};
}

} // namespace

std::optional<ListEncoding> ListEncodingNamed(const QString& name) {
    if (name.compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0)
        return ListEncoding::Utf8;
    if (name.compare(QStringLiteral("gbk"), Qt::CaseInsensitive) == 0)
        return ListEncoding::Gbk;
    return std::nullopt;
}

std::variant<QString, Refusal> ListText(const QByteArray& bytes, ListEncoding encoding, const QString& path) {
    const bool marked = bytes.startsWith(kUtf8Bom);
    const std::optional<QString> utf8 =
        StrictUtf8(marked ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : bytes);
    const std::optional<QString> gbk = marked ? std::nullopt : FromGbkStrictly(bytes);
    const auto refused = [&path](const QString& what, const QString& detail) {
        return Refusal{QStringLiteral("%1: %2").arg(path, what), detail};
    };
    switch (encoding) {
    case ListEncoding::Utf8:
        if (utf8)
            return *utf8;
        return refused(QStringLiteral("not UTF-8 text"), QStringLiteral("the list was given as UTF-8"));
    case ListEncoding::Gbk:
        if (gbk)
            return *gbk;
        return refused(marked ? QStringLiteral("a UTF-8 list (it starts with a byte-order mark), not GBK")
                              : QStringLiteral("not GBK text"),
                       QStringLiteral("the list was given as GBK"));
    case ListEncoding::Auto:
        break;
    }
    if (utf8 && (marked || !gbk || IsAscii(bytes)))
        return *utf8;
    if (gbk && !utf8)
        return *gbk;
    if (utf8 && gbk)
        return refused(QStringLiteral("its text reads both as UTF-8 and as GBK; give --encoding utf-8 or "
                                      "--encoding gbk"),
                       BothReadings(bytes, *utf8, *gbk));
    return refused(QStringLiteral("neither UTF-8 nor GBK text"), kGiveEncoding);
}

std::variant<std::vector<CsvRecord>, Refusal> ParseCsv(const QString& text) {
    return CsvReader(text).Records();
}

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

std::variant<FleetList, Refusal> ReadFleetList(const QString& path, const Profile& profile,
                                               ListEncoding encoding) {
    auto contents = ReadSmallFile(path, QStringLiteral("fleet list"), kMostListBytes);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    auto text = ListText(std::get<QByteArray>(contents), encoding, path);
    if (auto* refusal = std::get_if<Refusal>(&text))
        return *refusal;
    auto parsed = ParseCsv(std::get<QString>(text));
    if (auto* refusal = std::get_if<Refusal>(&parsed))
        return Refusal{path + ' ' + refusal->message, refusal->detail};
    std::vector<CsvRecord>& records = std::get<std::vector<CsvRecord>>(parsed);
    if (records.empty())
        return Refusal{QStringLiteral("%1: the list is empty").arg(path), {}};
    CsvRecord& header = records.front();
    for (QString& name : header.cells)
        name = name.trimmed();
    if (auto refusal = RefuseHeader(path, header, profile))
        return *refusal;
    FleetList list{path, header.cells, {}};
    UniqueValues accounts;
    UniqueValues terminalIds;
    const int accountColumn = static_cast<int>(list.columns.indexOf(kAccountPath)) + 1;
    const int terminalIdColumn = static_cast<int>(list.columns.indexOf(kTerminalIdPath)) + 1;
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        if (Blank(*record))
            continue; // what a spreadsheet leaves after the last row
        auto row = CheckedRow(path, *record, list.columns, profile);
        if (auto* refusal = std::get_if<Refusal>(&row))
            return *refusal;
        FleetRow& checked = std::get<FleetRow>(row);
        if (auto refusal = accounts.Take(checked.account, *record))
            return At(path, *record, accountColumn, kAccountPath, *refusal);
        if (terminalIdColumn > 0)
            if (auto refusal = terminalIds.Take(checked.terminalId, *record))
                return At(path, *record, terminalIdColumn, kTerminalIdPath, *refusal);
        checked.row = static_cast<int>(list.rows.size()) + 1;
        list.rows.push_back(std::move(checked));
    }
    if (list.rows.empty())
        return Refusal{QStringLiteral("%1: the list has no rows under its header").arg(path), {}};
    return list;
}

// ---- the log ----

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
            return Refusal{
                QStringLiteral("%1 line %2 is not a record of the station").arg(logPath).arg(i + 1), {}};
        if (!record.contains("row"))
            continue; // a radio of a station without a list
        const int row = record.value("row").toInt();
        const QString account = record.value("account").toString();
        if (row < 1 || row > static_cast<int>(list.rows.size()) || list.rows[row - 1].account != account)
            return Refusal{
                QStringLiteral("%1 line %2 gives row %3 to account \"%4\"; in %5 row %3 is not that "
                               "account")
                    .arg(logPath)
                    .arg(i + 1)
                    .arg(row)
                    .arg(account, list.path),
                QStringLiteral("the log was kept for another list; start a new log")};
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

QByteArray DeliveryHeader() {
    return QByteArray("\xEF\xBB\xBF") +
           CsvLine({QStringLiteral("row"), QStringLiteral("account"), QStringLiteral("terminal ID"),
                    QStringLiteral("port"), QStringLiteral("version answer"), QStringLiteral("time"),
                    QStringLiteral("result")});
}

} // namespace

QByteArray DeliveryCsv(const std::vector<DeliveryLine>& lines) {
    QByteArray csv = DeliveryHeader();
    for (const DeliveryLine& line : lines)
        csv += CsvLine(
            {QString::number(line.row), AsSpreadsheetText(line.account), AsSpreadsheetText(line.terminalId),
             AsSpreadsheetText(line.port), AsSpreadsheetText(line.version),
             QDateTime::fromString(line.time, Qt::ISODate).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             line.result});
    return csv;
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

bool IsDeliveryCsv(const QByteArray& contents) {
    return contents.startsWith(DeliveryHeader());
}

} // namespace pttprog::cli
