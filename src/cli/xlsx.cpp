/*
 * Reads one sheet of an .xlsx workbook into rows of typed cells, and writes a one-sheet workbook.
 * Reading works on the whole file in memory: minizip is given callbacks over a byte view, and
 * ZipInMemory hands out each part inflated whole and size-bounded. ReadXlsxSheet fetches the
 * workbook, its relationships, shared strings and styles, then finds the chosen sheet's part
 * through its relationship id. SheetReader streams that part, giving each cell a text and a
 * CellType from the shared-string table and the style's number look. Writing goes through
 * libxlsxwriter into a temporary file that is then read back as bytes.
 */
#include "cli/xlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <minizip/unzip.h>
#include <optional>
#include <xlsxwriter.h>

namespace pttprog::cli {

namespace {

// Gives the file's messages one translation context, Xlsx, which the anonymous helpers and the
// public functions share.
struct XlsxText {
    Q_DECLARE_TR_FUNCTIONS(Xlsx)
};

// ---- the zip container, read from memory: the file was read once, by size-checked means ----

struct MemoryFile {
    // A view only: the caller's byte array must outlive every read of it. at is the read position;
    // reads and seeks keep it within 0..size.
    QByteArrayView bytes;
    ZPOS64_T at = 0;
};

// Opening does nothing: the opaque pointer given with the callbacks is already the MemoryFile, so
// it becomes the stream that every other callback receives.
voidpf OpenMemory(voidpf opaque, const void*, int) {
    return opaque;
}
// Copies at most what is left past the position; clamping at keeps left at 0 rather than wrapping.
// Example: 10 bytes, at 8, 4 asked: 2 are copied and at becomes 10; the next read returns 0, the
// end.
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    const ZPOS64_T left =
        static_cast<ZPOS64_T>(file->bytes.size()) - std::min<ZPOS64_T>(file->at, file->bytes.size());
    const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    std::memcpy(buffer, file->bytes.data() + file->at, count);
    file->at += count;
    return count;
}
// The archive is only read; every write reports 0 bytes written.
uLong WriteMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T TellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->at;
}
// Positions from the start, the current place or the end. A target past the last byte is refused
// with -1 and leaves the position as it was. Example: 100 bytes, at 40, SEEK_CUR 70 asks for 110
// and fails; SEEK_END 0 goes to 100.
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    const auto size = static_cast<ZPOS64_T>(file->bytes.size());
    const ZPOS64_T base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                          : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->at
                                                             : size;
    if (base + offset > size)
        return -1;
    file->at = base + offset;
    return 0;
}
// Closing frees nothing, since the bytes belong to the caller.
int CloseMemory(voidpf, voidpf) {
    return 0;
}
// No error is kept between calls, so none is reported.
int MemoryError(voidpf, voidpf) {
    return 0;
}

// Lets unique_ptr end the archive with unzClose when the ZipInMemory goes away.
struct CloseZip {
    void operator()(void* zip) const { unzClose(zip); }
};

// A zip archive in memory; its parts read whole, each within kMostXlsxPartBytes.
class ZipInMemory {
public:
    // The opaque pointer handed to minizip is the address of file_, so every callback works on
    // this object's own position. file_ is declared before zip_ and so is destroyed after it: the
    // archive is closed while its stream still exists. zip_ stays null when minizip cannot open
    // the bytes as an archive.
    explicit ZipInMemory(const QByteArray& bytes)
        : file_{bytes, 0} {
        zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                      SeekMemory, CloseMemory, MemoryError, &file_};
        zip_.reset(unzOpen2_64("memory", &functions));
    }
    bool IsOpen() const { return zip_ != nullptr; }

    // Nothing when the part is missing; an error text when it cannot be read whole.
    std::optional<std::variant<QByteArray, QString>> Part(const QString& name) {
        // Names compared without case: writers differ in how they spell the parts.
        if (unzLocateFile(zip_.get(), name.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        // The declared uncompressed size, from the archive's directory, is what the limit is
        // checked against and what the buffer is sized to.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return XlsxText::tr("%1 cannot be read").arg(name);
        // Example: a part declaring 600 MiB is refused, with 600 and 512 in the message, before
        // any byte is inflated.
        if (info.uncompressed_size > static_cast<ZPOS64_T>(kMostXlsxPartBytes))
            return XlsxText::tr("%1 would take %2 MiB, more than the %3 MiB this program reads")
                .arg(name, QString::number(info.uncompressed_size / (1024 * 1024)),
                     QString::number(kMostXlsxPartBytes / (1024 * 1024)));
        if (unzOpenCurrentFile(zip_.get()) != UNZ_OK)
            return XlsxText::tr("%1 cannot be read (its compression is not one this program knows)")
                .arg(name);
        // Filled in chunks of at most 1 MiB. The loop ends when the buffer is full or a read
        // returns 0 (the end) or a negative error, which stays in read.
        QByteArray contents(static_cast<qsizetype>(info.uncompressed_size), Qt::Uninitialized);
        qsizetype got = 0;
        int read = 0;
        while (got < contents.size() && (read = unzReadCurrentFile(zip_.get(), contents.data() + got,
                                                                   static_cast<unsigned>(std::min<qsizetype>(
                                                                       contents.size() - got, 1 << 20)))) > 0)
            got += read;
        // The end is read too: only then is the checksum compared.
        char extra = 0;
        // The extra read is skipped after an error; a byte found there means the entry holds more
        // than its directory declared.
        const bool longer = read >= 0 && unzReadCurrentFile(zip_.get(), &extra, 1) > 0;
        const bool whole = unzCloseCurrentFile(zip_.get()) == UNZ_OK;
        // Any one of these makes the part damaged: an inflate error, fewer bytes than declared,
        // more bytes than declared, or a failed close.
        if (read < 0 || got != contents.size() || longer || !whole)
            return XlsxText::tr("%1 is damaged").arg(name);
        return contents;
    }

private:
    MemoryFile file_;
    std::unique_ptr<void, CloseZip> zip_;
};

// ---- the workbook's parts ----

const QString kRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// One sheet of workbook.xml: its visible name, and the r:id that the relationships part resolves
// to a file in the archive.
struct SheetEntry {
    QString name;
    QString relationship;
};

// Every sheet start element is taken in document order, so the first entry is the workbook's first
// sheet. The id is looked up by namespace URI, so any prefix bound to it works. A part that is
// empty or not XML yields no entries.
std::vector<SheetEntry> Sheets(const QByteArray& workbook) {
    std::vector<SheetEntry> sheets;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            sheets.push_back({xml.attributes().value("name").toString(),
                              xml.attributes().value(kRelationshipsNamespace, "id").toString()});
    }
    return sheets;
}

// The part a relationship of the workbook points to, as a name in the archive.
QString RelationshipTarget(const QByteArray& relationships, const QString& id) {
    QXmlStreamReader xml(relationships);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship") &&
            xml.attributes().value("Id") == id) {
            const QString target = xml.attributes().value("Target").toString();
            // Absolute targets drop the leading slash; relative ones are resolved against xl/,
            // where workbook.xml sits. Example: "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml", "/xl/ws/a.xml" becomes "xl/ws/a.xml", and "../x.xml"
            // becomes "x.xml".
            return target.startsWith('/') ? target.mid(1) : QDir::cleanPath(QStringLiteral("xl/") + target);
        }
    }
    // Empty when no relationship has the id; the caller then reports the sheet as missing.
    return {};
}

// A cell of type s holds an index into this table, so each si is pushed at the position it has in
// the part. An entry's text is all of its t runs joined, so rich text made of several runs becomes
// one string.
std::vector<QString> SharedStrings(const QByteArray& part) {
    std::vector<QString> strings;
    QXmlStreamReader xml(part);
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si"))
                text.clear();
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement(); // a reading aid, not the cell's text
            else if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            strings.push_back(text);
        }
    }
    return strings;
}

// How a style shows a number: as a date (or time), in scientific notation, or otherwise.
enum class NumberLook { Plain, Date, Scientific };

// The code is taken by value because decorations are removed from it. Example: "0.00E+00" is
// scientific, "yyyy-mm-dd" a date, "[Red]0.00" plain once the colour is stripped, and 0"h" plain
// once the quoted h is stripped.
NumberLook LookOfCode(QString code) {
    // Quoted text, escaped characters and bracketed colours or locales say nothing of the look.
    static const QRegularExpression decoration(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\])"));
    code.remove(decoration);
    // The exponent is tested first, so a code that has both an exponent and date letters counts as
    // scientific.
    if (code.contains(QStringLiteral("E+"), Qt::CaseInsensitive) ||
        code.contains(QStringLiteral("E-"), Qt::CaseInsensitive))
        return NumberLook::Scientific;
    static const QRegularExpression dateLetters(QStringLiteral("[ymdhs]"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) != 0 &&
        dateLetters.match(code).hasMatch())
        return NumberLook::Date;
    return NumberLook::Plain;
}

// Used only for ids that the styles part gives no code of its own. Any id outside these ranges is
// plain, including 0, which an absent numFmtId reads as.
NumberLook LookOfBuiltIn(int id) {
    // The built-in formats: dates and times (with the East Asian ones), and the two scientific.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return NumberLook::Date;
    if (id == 11 || id == 48)
        return NumberLook::Scientific;
    return NumberLook::Plain;
}

// The look of each cell style, by its index (a cell's "s").
std::vector<NumberLook> StyleLooks(const QByteArray& part) {
    // Custom codes by numFmtId, filled as the part is read: an xf can use only the codes seen
    // before it.
    std::map<int, QString> codes;
    std::vector<NumberLook> looks;
    QXmlStreamReader xml(part);
    // xf elements also appear outside cellXfs. Only those inside it are counted, so a look's
    // position matches the s index that cells carry.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            codes[xml.attributes().value("numFmtId").toInt()] =
                xml.attributes().value("formatCode").toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellStyles = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellStyles = false;
        } else if (inCellStyles && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value("numFmtId").toInt();
            const auto code = codes.find(id);
            // A custom code with the same id takes precedence over the built-in meaning.
            looks.push_back(code != codes.end() ? LookOfCode(code->second) : LookOfBuiltIn(id));
        }
    }
    return looks;
}

// "BC12" as the column (0 for A), or nothing.
std::optional<int> ColumnOf(QStringView reference) {
    // Letters are read in base 26 with A as 1. Example: "BC12" gives 2*26+3 = 55, so column 54;
    // the digits after the letters are not read. Lowercase letters, no leading letter, or a value
    // past 16384 (beyond XFD) give nothing.
    int column = 0;
    qsizetype letters = 0;
    while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z') {
        column = column * 26 + (reference[letters].unicode() - 'A' + 1);
        if (column > 16384)
            return std::nullopt;
        ++letters;
    }
    return letters == 0 ? std::nullopt : std::optional<int>(column - 1);
}

// A cell's text as read, and the type ReadCell decided; a default cell is empty text.
struct Cell {
    QString text;
    CellType type = CellType::Text;
};

// A number as the cell holds it: a whole number of at most 15 digits, shown without exponent,
// is its digits; anything else is a number no digit of which can be trusted as an identifier.
Cell NumberCell(const QString& value, NumberLook look) {
    // Dates and times keep the stored serial number as text; only the type marks them.
    if (look == NumberLook::Date)
        return {value, CellType::Date};
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,15}")));
    // Example: "1001" in a plain style is an integer; "1001" styled scientific, "1.5", "-3" or the
    // 16-digit "1234567890123456" are numbers.
    if (look == NumberLook::Plain && whole.match(value).hasMatch())
        return {value, CellType::Integer};
    return {value, CellType::Number};
}

// Reads one sheet part in a single pass. Records walks to each row, Row reads its c children,
// ReadCell reads a cell's children and InlineText reads an is element. Each step leaves the reader
// at the element's end, so the caller's loop goes on at the next sibling. strings_ and looks_ are
// references: the tables must outlive the reader.
class SheetReader {
public:
    SheetReader(const QByteArray& part, const std::vector<QString>& strings,
                const std::vector<NumberLook>& looks)
        : xml_(part)
        , strings_(strings)
        , looks_(looks) {}

    // Stops at the first row error. After the walk, a malformed or truncated part is still
    // reported, even when rows were read, because readNextStartElement inside a row just stops on
    // an XML error.
    std::variant<std::vector<CsvRecord>, QString> Records() {
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == QLatin1String("row"))
                if (auto error = Row())
                    return *error;
        }
        if (xml_.hasError())
            return XlsxText::tr("its sheet is not well-formed XML (%1)").arg(xml_.errorString());
        return std::move(records_);
    }

private:
    std::optional<QString> Row() {
        const auto number = xml_.attributes().value("r");
        // A row without r follows the last one. Example: after row 3, an unnumbered row is 4. An r
        // of 3 or less is refused, and so is one that is not a number, since it reads as 0.
        const int line = number.isEmpty() ? lastLine_ + 1 : number.toInt();
        if (line <= lastLine_)
            return XlsxText::tr("its rows are out of order at row %1").arg(line);
        lastLine_ = line;
        CsvRecord record{line, {}, {}};
        int next = 0;
        // readNextStartElement visits the row's children and returns false at the row's end;
        // anything other than c is skipped whole.
        while (xml_.readNextStartElement()) {
            if (xml_.name() != QLatin1String("c")) {
                xml_.skipCurrentElement();
                continue;
            }
            const auto reference = xml_.attributes().value("r");
            // A cell without r sits just after the previous one. A reference before the previous
            // cell, or at the same column, is refused, so columns only increase.
            const std::optional<int> column =
                reference.isEmpty() ? std::optional<int>(next) : ColumnOf(reference);
            if (!column || *column < next)
                return XlsxText::tr("row %1 has a cell out of place (\"%2\")")
                    .arg(QString::number(line), reference.toString());
            const Cell cell = ReadCell();
            // Gaps are filled with empty text cells so that a cell's index is its column. Example:
            // cells in A and C give three cells, the middle one empty.
            while (record.cells.size() < *column) {
                record.cells << QString();
                record.types << CellType::Text;
            }
            record.cells << cell.text;
            record.types << cell.type;
            next = *column + 1;
        }
        records_.push_back(std::move(record));
        return std::nullopt;
    }

    // The t attribute picks the type and s the style; an absent s reads as style 0. A formula with
    // no cached v has no value to give, so it is marked uncomputed rather than empty.
    Cell ReadCell() {
        const QString type = xml_.attributes().value("t").toString();
        const int style = xml_.attributes().value("s").toInt();
        QString value;
        bool hasValue = false;
        bool formula = false;
        QString inline_;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("v")) {
                value = xml_.readElementText();
                hasValue = true;
            } else if (xml_.name() == QLatin1String("f")) {
                formula = true;
                xml_.skipCurrentElement();
            } else if (xml_.name() == QLatin1String("is")) {
                inline_ = InlineText();
                hasValue = true;
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (formula && !hasValue)
            return {{}, CellType::Uncomputed};
        // An index outside the table gives empty text rather than reading past it.
        if (type == QLatin1String("s")) {
            const qsizetype index = value.toLongLong();
            return {index >= 0 && index < static_cast<qsizetype>(strings_.size()) ? strings_[index]
                                                                                  : QString(),
                    CellType::Text};
        }
        if (type == QLatin1String("inlineStr"))
            return {inline_, CellType::Text};
        if (type == QLatin1String("str"))
            return {value, CellType::Text};
        if (type == QLatin1String("b"))
            return {value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                    CellType::Boolean};
        if (type == QLatin1String("e"))
            return {value, CellType::Error};
        if (type == QLatin1String("d"))
            return {value, CellType::Date};
        // A numeric cell with no value at all reads as an empty text cell.
        if (!hasValue)
            return {};
        // A style index outside the table counts as plain.
        const NumberLook look =
            style >= 0 && style < static_cast<int>(looks_.size()) ? looks_[style] : NumberLook::Plain;
        return NumberCell(value, look);
    }

    // Joins every t run of the is element and skips phonetic rPh runs. It stops on the end of is,
    // so ReadCell's loop goes on with the cell's next child.
    QString InlineText() {
        QString text;
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() && xml_.name() == QLatin1String("rPh"))
                xml_.skipCurrentElement();
            else if (xml_.isStartElement() && xml_.name() == QLatin1String("t"))
                text += xml_.readElementText();
            else if (xml_.isEndElement() && xml_.name() == QLatin1String("is"))
                break;
        }
        return text;
    }

    QXmlStreamReader xml_;
    const std::vector<QString>& strings_;
    const std::vector<NumberLook>& looks_;
    std::vector<CsvRecord> records_;
    // The number of the last row read, so row numbers must rise; it starts at 0, so the first row
    // may be row 1.
    int lastLine_ = 0;
};

} // namespace

// Checks only the zip local-file-header signature at the start; whether the rest is a readable
// archive is judged when it is opened.
bool IsZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

std::variant<std::vector<CsvRecord>, Refusal> ReadXlsxSheet(const QByteArray& bytes, const QString& sheet,
                                                            const QString& path) {
    // Every refusal begins with the file's path; detail, when given, comes with it.
    const auto refused = [&path](const QString& what, const QString& detail = {}) {
        return Refusal{XlsxText::tr("%1: %2").arg(path, what), detail};
    };
    const QString saveAs = XlsxText::tr("save the list from the spreadsheet as .xlsx or as CSV");
    ZipInMemory zip(bytes);
    if (!zip.IsOpen())
        return refused(XlsxText::tr("not an .xlsx workbook (not a zip archive this program can read)"),
                       saveAs);
    // The parts a workbook cannot do without, then those it may leave out.
    std::map<QString, QByteArray> parts;
    // A missing required part refuses the file as not a workbook. A missing optional part is left
    // out of parts. Any part that is present but unreadable refuses the file.
    const std::pair<QString, bool> wanted[] = {{QStringLiteral("xl/workbook.xml"), true},
                                               {QStringLiteral("xl/_rels/workbook.xml.rels"), true},
                                               {QStringLiteral("xl/sharedStrings.xml"), false},
                                               {QStringLiteral("xl/styles.xml"), false}};
    for (const auto& [name, required] : wanted) {
        auto part = zip.Part(name);
        if (!part && required)
            return refused(XlsxText::tr("not an .xlsx workbook (it has no %1)").arg(name), saveAs);
        if (part && std::holds_alternative<QString>(*part))
            return refused(std::get<QString>(*part));
        if (part)
            parts[name] = std::get<QByteArray>(*part);
    }
    // operator[] yields an empty array for a part never stored; for the optional parts this gives
    // an empty table below.
    const std::vector<SheetEntry> sheets = Sheets(parts["xl/workbook.xml"]);
    if (sheets.empty())
        return refused(XlsxText::tr("the workbook has no sheet"));
    auto chosen = sheets.begin();
    // An empty name takes the first sheet; otherwise the name must match exactly, case included.
    // Example: asking for "x" in a workbook with sheets "A" and "B" is refused with the detail:
    // its sheets are "A", "B".
    if (!sheet.isEmpty()) {
        chosen = std::find_if(sheets.begin(), sheets.end(),
                              [&sheet](const SheetEntry& entry) { return entry.name == sheet; });
        if (chosen == sheets.end()) {
            QStringList names;
            for (const SheetEntry& entry : sheets)
                names << XlsxText::tr("\"%1\"").arg(entry.name);
            return refused(XlsxText::tr("no sheet \"%1\"").arg(sheet),
                           XlsxText::tr("its sheets are %1").arg(names.join(XlsxText::tr(", "))));
        }
    }
    const QString target = RelationshipTarget(parts["xl/_rels/workbook.xml.rels"], chosen->relationship);
    // An empty target skips the lookup and reports the sheet as missing, and so does a target the
    // archive does not hold.
    auto sheetPart = target.isEmpty() ? std::nullopt : zip.Part(target);
    if (!sheetPart)
        return refused(XlsxText::tr("the sheet \"%1\" is missing from the workbook").arg(chosen->name));
    if (const auto* error = std::get_if<QString>(&*sheetPart))
        return refused(*error);
    // Without sharedStrings.xml every s cell reads as empty text; without styles.xml every number
    // is plain.
    const std::vector<QString> strings = SharedStrings(parts["xl/sharedStrings.xml"]);
    const std::vector<NumberLook> looks = StyleLooks(parts["xl/styles.xml"]);
    // The reader is a temporary, so the tables it refers to live as long as it does.
    auto records = SheetReader(std::get<QByteArray>(*sheetPart), strings, looks).Records();
    if (const auto* error = std::get_if<QString>(&records))
        return refused(XlsxText::tr("sheet \"%1\": %2").arg(chosen->name, *error));
    return std::move(std::get<std::vector<CsvRecord>>(records));
}

namespace {

// Lets unique_ptr close, and so write, the workbook on an early return.
struct CloseWorkbook {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Only digits without a leading zero, at most 15 of them, so the value is exact in a double.
// Example: "1001" gives 1001 and "0" gives 0; "0012", "-5", "1.5" or a 16-digit string are not
// numbers and stay text.
std::optional<double> WholeNumber(const QString& cell) {
    static const QRegularExpression whole(
        QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,14}|0")));
    if (!whole.match(cell).hasMatch())
        return std::nullopt;
    return cell.toDouble();
}

} // namespace

std::variant<QByteArray, QString> XlsxBytes(const QString& sheetName, const QStringList& header,
                                            const std::vector<QStringList>& rows,
                                            const std::vector<bool>& textColumns) {
    // The writer wants a file: one of its own, in a folder of its own, read back and removed.
    QTemporaryDir folder;
    // The folder and the file in it are removed when folder goes out of scope, on every return.
    if (!folder.isValid())
        return XlsxText::tr("no temporary folder for the workbook: %1").arg(folder.errorString());
    const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
    // encodeName turns the path into the local 8-bit encoding, the form in which the file name is
    // passed to libxlsxwriter.
    const QByteArray nativePath = QFile::encodeName(QDir::toNativeSeparators(path));
    std::unique_ptr<lxw_workbook, CloseWorkbook> workbook(workbook_new(nativePath.constData()));
    if (!workbook)
        return XlsxText::tr("the workbook could not be started");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
    lxw_format* text = workbook_add_format(workbook.get());
    format_set_num_format(text, "@");
    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    // Text columns get the text format and a width of 16 for the whole column, so cells typed into
    // them later are text too.
    for (size_t column = 0; column < textColumns.size(); ++column)
        if (textColumns[column])
            worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), 16,
                                 text);
    lxw_error error = LXW_NO_ERROR;
    // The header goes in row 0 in bold, and data row r goes to row r + 1. The first error stops
    // every loop.
    for (qsizetype column = 0; column < header.size() && error == LXW_NO_ERROR; ++column)
        error = worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                       header[column].toUtf8().constData(), bold);
    for (size_t row = 0; row < rows.size() && error == LXW_NO_ERROR; ++row) {
        const QStringList& cells = rows[row];
        for (qsizetype column = 0; column < cells.size() && error == LXW_NO_ERROR; ++column) {
            const auto at = static_cast<lxw_row_t>(row + 1);
            const auto col = static_cast<lxw_col_t>(column);
            const bool asText = static_cast<size_t>(column) < textColumns.size() && textColumns[column];
            // A cell in a text column is never converted. Elsewhere, whole numbers are written as
            // numbers and other non-empty cells as strings; empty cells are not written at all.
            const std::optional<double> number = asText ? std::nullopt : WholeNumber(cells[column]);
            if (number)
                error = worksheet_write_number(sheet, at, col, *number, nullptr);
            else if (!cells[column].isEmpty())
                error = worksheet_write_string(sheet, at, col, cells[column].toUtf8().constData(),
                                               asText ? text : nullptr);
        }
    }
    if (error != LXW_NO_ERROR)
        return XlsxText::tr("the workbook could not be made: %1").arg(QString::fromUtf8(lxw_strerror(error)));
    // release hands the workbook to workbook_close, which writes the file and frees it, so the
    // deleter does not close it a second time.
    error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR)
        return XlsxText::tr("the workbook could not be written: %1")
            .arg(QString::fromUtf8(lxw_strerror(error)));
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return XlsxText::tr("the workbook written could not be read back: %1").arg(written.errorString());
    // The bytes are read before the folder is removed on return.
    return written.readAll();
}

} // namespace pttprog::cli
