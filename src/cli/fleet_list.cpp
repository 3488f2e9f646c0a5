// The fleet list as spreadsheets write it: its text (or workbook), its records, and every value
// checked before any port is touched.
#include "cli/blocks.h"
#include "cli/fleet.h"
#include "cli/xlsx.h"
#include "protocol/codecs.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <map>

namespace pttprog::cli {

namespace {

struct FleetListText {
    Q_DECLARE_TR_FUNCTIONS(FleetList)
};

const QString kAccountPath = QStringLiteral("main.account");
const QString kTerminalIdPath = QStringLiteral("gps.terminalId");

std::optional<QString> Strictly(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads a CSV text character by character; one instance per text.
class CsvReader {
public:
    CsvReader(const QString& text, QChar separator)
        : text_(text)
        , separator_(separator) {}

    std::variant<std::vector<CsvRecord>, Refusal> Records() {
        while (at_ < text_.size()) {
            CsvRecord record{line_, {}, {}};
            for (;;) {
                auto cell = Cell();
                if (auto* refusal = std::get_if<Refusal>(&cell))
                    return *refusal;
                record.cells << std::get<QString>(cell);
                if (at_ >= text_.size() || !Take(separator_))
                    break;
            }
            if (at_ < text_.size() && !LineBreak())
                return Refusal{FleetListText::tr("line %1: text after a closing quote").arg(line_), {}};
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
        return at_ >= text_.size() || text_[at_] == separator_ || text_[at_] == '\n' || text_[at_] == '\r';
    }

    std::variant<QString, Refusal> Cell() {
        if (!Take('"')) {
            const qsizetype start = at_;
            while (!AtCellEnd()) {
                if (text_[at_] == '"')
                    return Refusal{FleetListText::tr("line %1: a quote inside a value that does not start "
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
                return Refusal{FleetListText::tr("line %1: a quoted value is not closed").arg(opened), {}};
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
            return Refusal{FleetListText::tr("line %1: text after a closing quote").arg(line_), {}};
        return cell;
    }

    const QString& text_;
    const QChar separator_;
    qsizetype at_ = 0;
    int line_ = 1;
    std::vector<CsvRecord> records_;
};

// No value in any cell: a workbook's empty cell is text, and a formula never computed is not empty.
bool Blank(const CsvRecord& record) {
    return std::all_of(record.cells.begin(), record.cells.end(),
                       [](const QString& cell) { return cell.isEmpty(); }) &&
           std::all_of(record.types.begin(), record.types.end(),
                       [](CellType type) { return type == CellType::Text; });
}

// "fleet.csv line 3, column 2 (main.account): ..."
Refusal At(const QString& file, const CsvRecord& record, int column, const QString& name,
           const Refusal& refusal) {
    const QString line = QString::number(record.line);
    if (column <= 0)
        return {FleetListText::tr("%1 line %2: %3").arg(file, line, refusal.message), refusal.detail};
    if (name.isEmpty())
        return {FleetListText::tr("%1 line %2, column %3: %4")
                    .arg(file, line, QString::number(column), refusal.message),
                refusal.detail};
    return {FleetListText::tr("%1 line %2, column %3 (%4): %5")
                .arg(file, line, QString::number(column), name, refusal.message),
            refusal.detail};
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

// A header cell naming no field may be a whole header in another separator.
QString SeparatorHint(const QString& name) {
    for (const QChar separator : {u';', u'\t', u'|', u','})
        if (name.contains(separator))
            return FleetListText::tr("the header seems separated by \"%1\"; save the list separated by "
                                     "commas, semicolons or tabs")
                .arg(separator == u'\t' ? QStringLiteral("\\t") : QString(separator));
    return {};
}

// The header: field paths the profile has blocks for, each once; main.account among them.
std::optional<Refusal> RefuseHeader(const QString& file, const CsvRecord& header, const Profile& profile) {
    for (int column = 0; column < header.cells.size(); ++column) {
        const QString& name = header.cells[column];
        if (name.isEmpty())
            return At(file, header, column + 1, {},
                      {FleetListText::tr("the header names no field"),
                       FleetListText::tr("every column with values needs a field path, e.g. main.password")});
        Profile probe = profile;
        if (auto refusal = SetProfileValue(probe, name, {})) {
            if (const QString hint = SeparatorHint(name); !hint.isEmpty())
                refusal->detail = hint;
            return At(file, header, column + 1, name, *refusal);
        }
        if (header.cells.indexOf(name) != column)
            return At(file, header, column + 1, name,
                      {FleetListText::tr("the field is named twice"),
                       FleetListText::tr("also in column %1").arg(header.cells.indexOf(name) + 1)});
    }
    if (!header.cells.contains(kAccountPath))
        return Refusal{FleetListText::tr("%1 line %2: no column %3")
                           .arg(file, QString::number(header.line), kAccountPath),
                       FleetListText::tr("the station knows each radio by the account it holds")};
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
        return Refusal{FleetListText::tr("\"%1\" is also on line %2").arg(value, QString::number(it->second)),
                       FleetListText::tr("each row is one radio of its own")};
    }

private:
    std::map<QString, int> lines_;
};

// ---- numbers a spreadsheet mangled ----

QString FormatAsText() {
    return FleetListText::tr("a spreadsheet changes long numbers unless their column is text: format the "
                             "column as text before entering or pasting the values, then save the list "
                             "again");
}

// Columns whose values a spreadsheet takes for numbers: accounts, terminal IDs and digits.
bool NumberLikeColumn(const QString& path) {
    if (path == kAccountPath || path == kTerminalIdPath)
        return true;
    const std::optional<FieldPath> field = FieldPathNamed(path);
    if (!field)
        return false;
    const auto fields = Fields(field->block);
    return std::any_of(fields.begin(), fields.end(), [&field](const Field& known) {
        return known.key == field->key && known.valueName == QStringLiteral("DIGITS");
    });
}

bool AllDigits(const QString& value) {
    return !value.isEmpty() &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// The width of a column's values that keep leading zeros, and whether the column's digits
// mostly have that width: then a shorter value lost its zeros. A column of phone numbers, some
// with a leading zero and most without, is no such column.
struct ZeroLed {
    qsizetype width = 0;
    int line = 0;
    QString value;
    bool oneWidth = true;
    int ofWidth = 0; // digit values of that width, zero-led or not
    int digits = 0;  // digit values in the column
    bool Fixed() const { return oneWidth && ofWidth * 2 > digits; }
};

// What the spreadsheet's cell says, where that cannot be a field's value; then the text of a
// number-like column that a spreadsheet turned into a number.
std::optional<Refusal> RefuseMangled(const QString& value, CellType type, bool numberLike,
                                     const std::optional<ZeroLed>& zeroLed) {
    switch (type) {
    case CellType::Text:
    case CellType::Integer:
        break;
    case CellType::Number:
        if (numberLike)
            return Refusal{
                FleetListText::tr("\"%1\" is a number cell, not text: its digits cannot be trusted")
                    .arg(value),
                FormatAsText()};
        break;
    case CellType::Date:
        return Refusal{FleetListText::tr("a date cell (\"%1\")").arg(value),
                       FleetListText::tr("format the column as text and enter the value as text")};
    case CellType::Boolean:
        return Refusal{FleetListText::tr("a TRUE/FALSE cell"), FleetListText::tr("enter the value as text")};
    case CellType::Error:
        return Refusal{FleetListText::tr("a cell showing the error %1").arg(value),
                       FleetListText::tr("correct the cell in the spreadsheet")};
    case CellType::Uncomputed:
        return Refusal{FleetListText::tr("a formula whose value was never saved"),
                       FleetListText::tr("open the workbook in a spreadsheet program and save it, or enter "
                                         "the value")};
    }
    if (!numberLike)
        return std::nullopt;
    static const QRegularExpression scientific(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)?[eE][+-]?[0-9]+")));
    if (scientific.match(value).hasMatch())
        return Refusal{
            FleetListText::tr("\"%1\" is a number in scientific notation: its digits are lost").arg(value),
            FormatAsText()};
    static const QRegularExpression pointZero(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.0+")));
    if (pointZero.match(value).hasMatch())
        return Refusal{FleetListText::tr("\"%1\" is a number with a decimal point added").arg(value),
                       FormatAsText()};
    if (zeroLed && zeroLed->Fixed() && AllDigits(value) && !value.startsWith('0') &&
        value.size() < zeroLed->width)
        return Refusal{
            FleetListText::tr("\"%1\" seems to have lost its leading zeros: \"%2\" on line %3 has %4 digits")
                .arg(value, zeroLed->value, QString::number(zeroLed->line), QString::number(zeroLed->width)),
            FormatAsText()};
    return std::nullopt;
}

// Per number-like column, the values that keep leading zeros.
std::map<int, ZeroLed> ZeroLedColumns(const std::vector<CsvRecord>& records, const QStringList& columns) {
    std::map<int, ZeroLed> found;
    for (int column = 0; column < columns.size(); ++column) {
        if (!NumberLikeColumn(columns[column]))
            continue;
        for (auto record = records.begin() + 1; record != records.end(); ++record) {
            const QString value = record->cells.value(column);
            if (!AllDigits(value) || !value.startsWith('0') || value.size() < 2)
                continue;
            auto [it, added] = found.emplace(column, ZeroLed{value.size(), record->line, value, true, 0, 0});
            if (!added && it->second.width != value.size())
                it->second.oneWidth = false;
        }
        const auto zeroLed = found.find(column);
        if (zeroLed == found.end())
            continue;
        for (auto record = records.begin() + 1; record != records.end(); ++record) {
            const QString value = record->cells.value(column);
            if (!AllDigits(value))
                continue;
            ++zeroLed->second.digits;
            if (value.size() == zeroLed->second.width)
                ++zeroLed->second.ofWidth;
        }
    }
    return found;
}

struct ListColumns {
    QStringList names;
    std::map<int, ZeroLed> zeroLed;
};

// The row's values, each by its field's rules, then together: the first refusal, named by its
// column where one column is at fault.
std::optional<Refusal> RefuseRowValues(const QString& file, const CsvRecord& record, const QStringList& names,
                                       const Profile& profile, Profile& rowProfile) {
    for (int column = 0; column < names.size(); ++column) {
        if (auto refusal = RefuseValue(profile, names[column], record.cells[column]))
            return At(file, record, column + 1, names[column], *refusal);
        SetProfileValue(rowProfile, names[column], record.cells[column]);
    }
    for (int column = 0; column < names.size(); ++column)
        if (auto refusal = RefuseUnwrittenValue(rowProfile, names[column]))
            return At(file, record, column + 1, names[column], *refusal);
    // Values fine one by one may still not go together (a GPS server without its address).
    if (auto refusal = CheckedWholeProfile(rowProfile))
        return At(file, record, 0, {}, *refusal);
    return std::nullopt;
}

// A row whose profile is whole and sound has every value sound: the one check a good row needs
// (what keeps a list of 100,000 rows within seconds). Only a refused row is checked value by
// value, to name the column at fault.
bool SoundRow(const CsvRecord& record, const QStringList& names, Profile& rowProfile) {
    for (int column = 0; column < names.size(); ++column)
        if (SetProfileValue(rowProfile, names[column], record.cells[column]))
            return false;
    for (const QString& name : names)
        if (RefuseUnwrittenValue(rowProfile, name))
            return false;
    return !CheckedWholeProfile(rowProfile);
}

std::variant<FleetRow, Refusal> CheckedRow(const QString& file, const CsvRecord& record,
                                           const ListColumns& columns, const Profile& profile) {
    const QStringList& names = columns.names;
    if (record.cells.size() != names.size())
        return Refusal{FleetListText::tr("%1 line %2: %3 values; the header names %4 fields")
                           .arg(file, QString::number(record.line), QString::number(record.cells.size()),
                                QString::number(names.size())),
                       {}};
    FleetRow row{0, record.line, {}, {}, profile, {}};
    for (int column = 0; column < names.size(); ++column) {
        const auto zeroLed = columns.zeroLed.find(column);
        if (auto refusal = RefuseMangled(record.cells[column], record.types.value(column, CellType::Text),
                                         NumberLikeColumn(names[column]),
                                         zeroLed == columns.zeroLed.end() ? std::nullopt
                                                                          : std::optional(zeroLed->second)))
            return At(file, record, column + 1, names[column], *refusal);
    }
    if (!SoundRow(record, names, row.profile)) {
        row.profile = profile;
        if (auto refusal = RefuseRowValues(file, record, names, profile, row.profile))
            return *refusal;
    }
    row.values = record.cells;
    row.account = BlockValues(row.profile, Block::Main)->value("account").toString();
    if (const Values* gps = BlockValues(row.profile, Block::Gps))
        row.terminalId = gps->value("terminalId").toString();
    if (row.account.isEmpty())
        return At(file, record, static_cast<int>(names.indexOf(kAccountPath)) + 1, kAccountPath,
                  {FleetListText::tr("no account"),
                   FleetListText::tr("the station knows each radio by its account")});
    return row;
}

// ---- the list's text ----

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");
QString GiveEncoding() {
    return FleetListText::tr("save the list from the spreadsheet as CSV, or give --encoding gbk or "
                             "--encoding utf-8");
}

bool IsAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<uchar>(byte) < 0x80; });
}

// The first line whose bytes are not plain ASCII, read both ways, for the dealer to see which
// one is the list's.
QString BothReadings(const QByteArray& bytes, const QString& utf8, const QString& gbk) {
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!IsAscii(lines[i]))
            return FleetListText::tr("line %1 reads as \"%2\" in UTF-8 and as \"%3\" in GBK")
                .arg(QString::number(i + 1), utf8.section('\n', i, i).trimmed(),
                     gbk.section('\n', i, i).trimmed());
    return {};
}

// Windows-1252: Latin-1, with letters and signs in place of the control codes 0x80 to 0x9F.
QString FromWindows1252(QByteArrayView bytes) {
    static const char16_t high[32] = {u'€',    u'\x81', u'‚', u'ƒ', u'„', u'…',    u'†', u'‡',
                                      u'ˆ',    u'‰',    u'Š', u'‹', u'Œ', u'\x8D', u'Ž', u'\x8F',
                                      u'\x90', u'‘',    u'’', u'“', u'”', u'•',    u'–', u'—',
                                      u'˜',    u'™',    u'š', u'›', u'œ', u'\x9D', u'ž', u'Ÿ'};
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<uchar>(byte);
        text += code >= 0x80 && code < 0xA0 ? QChar(high[code - 0x80]) : QChar(code);
    }
    return text;
}

// A Western letter of Windows-1252 (À to ÿ but × and ÷; Š, Œ, Ž, š, œ, ž, Ÿ).
bool WesternLetter(uchar code) {
    if (code >= 0xC0)
        return code != 0xD7 && code != 0xF7;
    return code == 0x8A || code == 0x8C || code == 0x8E || code == 0x9A || code == 0x9C || code == 0x9E ||
           code == 0x9F;
}

// Whether a GBK reading pairs a byte with an ASCII character after it: what single-byte
// Western text does by accident ("ö" and "r" of "Jörgen" make "鰎"), and common Chinese, whose
// two bytes both lie above 0xA0, never does.
bool PairsWithAscii(QByteArrayView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (static_cast<uchar>(line[i]) < 0x80)
            continue;
        if (i + 1 < line.size() && static_cast<uchar>(line[i + 1]) < 0x80)
            return true;
        ++i;
    }
    return false;
}

// Whether a GBK reading needs a character outside GB2312, the set everyday Chinese lies in:
// UTF-8 read as GBK always does ("密码" becomes "瀵嗙爜"), Chinese saved as GBK seldom does.
bool BeyondGb2312(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<uchar>(bytes[i]);
        if (lead < 0x80)
            continue;
        const auto trail = i + 1 < bytes.size() ? static_cast<uchar>(bytes[i + 1]) : 0;
        if (lead < 0xA1 || lead > 0xF7 || trail < 0xA1 || trail == 0xFF)
            return true;
        ++i;
    }
    return false;
}

struct WesternLine {
    qsizetype index = 0; // 0 for the first line
    QString text;        // read as Windows-1252
};

bool AsciiLetter(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// The first line that reads as Western text in Windows-1252 (every byte above ASCII a letter
// within a word),
// and, when asked, whose GBK reading pairs bytes with ASCII characters.
std::optional<WesternLine> WesternReading(const QByteArray& bytes, bool pairedOnly) {
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (IsAscii(line))
            continue;
        bool western = true;
        for (qsizetype at = 0; at < line.size() && western; ++at)
            if (static_cast<uchar>(line[at]) >= 0x80)
                western = WesternLetter(static_cast<uchar>(line[at])) &&
                          ((at > 0 && AsciiLetter(line[at - 1])) ||
                           (at + 1 < line.size() && AsciiLetter(line[at + 1])));
        if (western && (!pairedOnly || PairsWithAscii(line)))
            return WesternLine{i, FromWindows1252(line).trimmed()};
    }
    return std::nullopt;
}

QString SaveAsUnicode() {
    return FleetListText::tr("this program reads UTF-8, UTF-16 and GBK lists, not Windows-1252: save the "
                             "list from the spreadsheet as \"CSV UTF-8\" or as \"Unicode text\"");
}

std::variant<QString, Refusal> Utf16Text(const QByteArray& bytes, ListEncoding encoding,
                                         const QString& path) {
    const bool little = bytes.startsWith(kUtf16LeBom);
    if (encoding != ListEncoding::Auto)
        return Refusal{FleetListText::tr("%1: a UTF-16 list (it starts with a byte-order mark)").arg(path),
                       FleetListText::tr("leave out --encoding: the mark says what the list is")};
    const std::optional<QString> text =
        Strictly(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, QByteArrayView(bytes).sliced(2));
    if (!text)
        return Refusal{
            FleetListText::tr("%1: not UTF-16 text, though it starts with UTF-16's byte-order mark")
                .arg(path),
            {}};
    return *text;
}

// The list's records: a workbook's sheet, or a CSV text in its separator.
std::variant<std::vector<CsvRecord>, Refusal> ListRecords(const QByteArray& bytes, ListEncoding encoding,
                                                          const QString& sheet, const QString& path) {
    if (IsZip(bytes)) {
        if (encoding != ListEncoding::Auto)
            return Refusal{
                FleetListText::tr("%1: --encoding is for CSV lists; a workbook says its own").arg(path), {}};
        return ReadXlsxSheet(bytes, sheet, path);
    }
    if (bytes.startsWith("\xD0\xCF\x11\xE0"))
        return Refusal{FleetListText::tr("%1: a workbook of the old .xls format").arg(path),
                       FleetListText::tr("save it from the spreadsheet as .xlsx or as CSV")};
    if (!sheet.isEmpty())
        return Refusal{FleetListText::tr("%1: --sheet is for .xlsx workbooks; this is a CSV list").arg(path),
                       {}};
    auto text = ListText(bytes, encoding, path);
    if (auto* refusal = std::get_if<Refusal>(&text))
        return *refusal;
    const auto separator = ListSeparator(std::get<QString>(text));
    if (const auto* refusal = std::get_if<Refusal>(&separator))
        return Refusal{path + ' ' + refusal->message, refusal->detail};
    auto parsed = ParseCsv(std::get<QString>(text), std::get<QChar>(separator));
    if (auto* refusal = std::get_if<Refusal>(&parsed))
        return Refusal{path + ' ' + refusal->message, refusal->detail};
    return parsed;
}

// A header ends where its last name does: a spreadsheet saves empty columns after it. Their
// cells must be empty; a row of a workbook leaves out the empty cells at its end.
std::optional<Refusal> FitRowToHeader(const QString& file, CsvRecord& record, qsizetype width) {
    for (qsizetype column = width; column < record.cells.size(); ++column)
        if (!record.cells[column].isEmpty() || record.types.value(column, CellType::Text) != CellType::Text)
            return At(file, record, static_cast<int>(column + 1), {},
                      {FleetListText::tr("a value under no field (\"%1\"); the header names %2 fields")
                           .arg(record.cells[column], QString::number(width)),
                       {}});
    if (record.cells.size() > width) {
        record.cells.resize(width);
        if (!record.types.isEmpty())
            record.types.resize(width);
    }
    while (!record.types.isEmpty() && record.cells.size() < width) {
        record.cells << QString();
        record.types << CellType::Text;
    }
    return std::nullopt;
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
    if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom))
        return Utf16Text(bytes, encoding, path);
    const bool marked = bytes.startsWith(kUtf8Bom);
    const std::optional<QString> utf8 =
        Strictly(QStringDecoder::Utf8, marked ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : bytes);
    const std::optional<QString> gbk = marked ? std::nullopt : FromGbkStrictly(bytes);
    const auto refused = [&path](const QString& what, const QString& detail) {
        return Refusal{FleetListText::tr("%1: %2").arg(path, what), detail};
    };
    switch (encoding) {
    case ListEncoding::Utf8:
        if (utf8)
            return *utf8;
        return refused(FleetListText::tr("not UTF-8 text"), FleetListText::tr("the list was given as UTF-8"));
    case ListEncoding::Gbk:
        if (gbk)
            return *gbk;
        return refused(marked ? FleetListText::tr("a UTF-8 list (it starts with a byte-order mark), not GBK")
                              : FleetListText::tr("not GBK text"),
                       FleetListText::tr("the list was given as GBK"));
    case ListEncoding::Auto:
        break;
    }
    if (utf8 && (marked || !gbk || IsAscii(bytes) || BeyondGb2312(bytes)))
        return *utf8;
    if (gbk && !utf8) {
        if (const auto western = WesternReading(bytes, true))
            return refused(
                FleetListText::tr("Windows-1252 text, it seems: line %1 reads as \"%2\" in Windows-1252 "
                                  "and as \"%3\" in GBK")
                    .arg(QString::number(western->index + 1), western->text,
                         gbk->section('\n', western->index, western->index).trimmed()),
                FleetListText::tr("%1 (or give --encoding gbk if the list is GBK)").arg(SaveAsUnicode()));
        return *gbk;
    }
    if (utf8 && gbk)
        return refused(FleetListText::tr("its text reads both as UTF-8 and as GBK; give --encoding utf-8 or "
                                         "--encoding gbk"),
                       BothReadings(bytes, *utf8, *gbk));
    if (const auto western = WesternReading(bytes, false))
        return refused(FleetListText::tr("Windows-1252 text, it seems: line %1 reads as \"%2\"")
                           .arg(QString::number(western->index + 1), western->text),
                       SaveAsUnicode());
    return refused(FleetListText::tr("neither UTF-8 nor GBK text"), GiveEncoding());
}

std::variant<std::vector<CsvRecord>, Refusal> ParseCsv(const QString& text, QChar separator) {
    return CsvReader(text, separator).Records();
}

std::variant<QChar, Refusal> ListSeparator(const QString& text) {
    std::map<QChar, QString> found;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            found.emplace(c, FleetListText::tr("commas"));
        else if (!quoted && c == ';')
            found.emplace(c, FleetListText::tr("semicolons"));
        else if (!quoted && c == '\t')
            found.emplace(c, FleetListText::tr("tabs"));
    }
    if (found.empty())
        return QChar(u',');
    if (found.size() == 1)
        return found.begin()->first;
    QStringList names;
    for (const auto& [separator, name] : found)
        names << name;
    return Refusal{
        FleetListText::tr("line 1: the header holds %1: which of them separates the values is unclear")
            .arg(names.join(FleetListText::tr(" and "))),
        FleetListText::tr("save the list with one separator, and none in the field names")};
}

namespace {

// Values without the blanks around them (spaces and no-break spaces alike), and no record
// without a value: rows a spreadsheet leaves empty above the header or keeps for their
// formatting.
void DropBlanks(std::vector<CsvRecord>& records) {
    for (CsvRecord& record : records)
        for (QString& cell : record.cells)
            cell = cell.trimmed();
    records.erase(std::remove_if(records.begin(), records.end(), Blank), records.end());
}

// The header checked, without the empty cells a spreadsheet saves after it; every row fitted to
// it.
std::optional<Refusal> FitToTheHeader(const QString& path, std::vector<CsvRecord>& records,
                                      const Profile& profile) {
    CsvRecord& header = records.front();
    while (!header.cells.isEmpty() && header.cells.back().isEmpty())
        header.cells.removeLast();
    header.types.clear();
    if (auto refusal = RefuseHeader(path, header, profile))
        return refusal;
    for (auto record = records.begin() + 1; record != records.end(); ++record)
        if (auto refusal = FitRowToHeader(path, *record, header.cells.size()))
            return refusal;
    return std::nullopt;
}

// The rows under the header, each checked, and no account or terminal ID on two of them.
std::variant<FleetList, Refusal> CheckedRows(const QString& path, const std::vector<CsvRecord>& records,
                                             const Profile& profile) {
    FleetList list{path, records.front().cells, {}};
    const ListColumns columns{list.columns, ZeroLedColumns(records, list.columns)};
    UniqueValues accounts;
    UniqueValues terminalIds;
    const int accountColumn = static_cast<int>(list.columns.indexOf(kAccountPath)) + 1;
    const int terminalIdColumn = static_cast<int>(list.columns.indexOf(kTerminalIdPath)) + 1;
    list.rows.reserve(records.size() - 1);
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        auto row = CheckedRow(path, *record, columns, profile);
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
        return Refusal{FleetListText::tr("%1: the list has no rows under its header").arg(path), {}};
    return list;
}

} // namespace

std::variant<FleetList, Refusal> ReadFleetList(const QString& path, const Profile& profile,
                                               ListEncoding encoding, const QString& sheet) {
    auto contents = ReadSmallFile(path, FleetListText::tr("fleet list"), kMostListBytes);
    if (auto* error = std::get_if<FileError>(&contents))
        return Refusal{error->text, {}};
    auto read = ListRecords(std::get<QByteArray>(contents), encoding, sheet, path);
    if (auto* refusal = std::get_if<Refusal>(&read))
        return *refusal;
    std::vector<CsvRecord>& records = std::get<std::vector<CsvRecord>>(read);
    DropBlanks(records);
    if (records.empty())
        return Refusal{FleetListText::tr("%1: the list is empty").arg(path), {}};
    if (auto refusal = FitToTheHeader(path, records, profile))
        return *refusal;
    return CheckedRows(path, records, profile);
}

} // namespace pttprog::cli
