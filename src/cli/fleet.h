#pragma once
// The fleet list: one row per radio, each with values of its own (account, password, phone
// number, terminal ID) for the profile's fields, as the service operator hands them to a dealer
// in a spreadsheet. Read and checked whole before any port is touched; the station hands its
// rows out one radio each and keeps the record of that in its log.

#include "cli/files.h"
#include "cli/profile.h"

#include <QJsonObject>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace pttprog::cli {

// A list of several hundred thousand rows stays within this; a larger file is no list.
inline constexpr qint64 kMostListBytes = 64 * 1024 * 1024;
// The accounts by row that a station hands its children: a fleet file may hold a few hundred
// thousand rows.
inline constexpr qint64 kMostFleetRowsBytes = 32 * 1024 * 1024;

// How a list's text is coded: UTF-8, or GBK (what a spreadsheet program saves on a Chinese
// system), or Auto: told by evidence that cannot mislead.
enum class ListEncoding { Auto, Utf8, Gbk };
// "utf-8" or "gbk", in any case; nothing for another name.
std::optional<ListEncoding> ListEncodingNamed(const QString& name);

// The text of a spreadsheet's file. Auto takes a byte-order mark as UTF-8 or UTF-16 (what a
// spreadsheet saves as "Unicode text"), plain ASCII as it is, bytes that are not UTF-8 as GBK,
// and UTF-8 that is no GBK, or GBK only in characters outside GB2312 (what UTF-8 Chinese reads
// as), as UTF-8. Bytes valid both ways in everyday characters ("小谢" in GBK is D0 A1 D0 BB,
// which is also the UTF-8 of "Сл") are refused: validity cannot tell them apart, and a guess would
// program a wrong account. So is GBK that looks like Western text in Windows-1252 ("Jörgen"
// reads as "J鰎gen"), naming the line. The refusal names the path.
std::variant<QString, Refusal> ListText(const QByteArray& bytes, ListEncoding encoding, const QString& path);

// What a workbook's cell holds. Integer: a whole number of at most 15 digits shown without
// exponent, which is its digits exactly; Number: any other number; Uncomputed: a formula whose
// value was never saved.
enum class CellType { Text, Integer, Number, Date, Boolean, Error, Uncomputed };

// One record of a list and the line it starts on (1 for the first; a workbook's row number).
struct CsvRecord {
    int line = 0;
    QStringList cells;
    QList<CellType> types; // one per cell for a workbook; empty for CSV, whose cells are text
};
// CSV as spreadsheets write it: cells split by the separator, records by CRLF or LF; a quoted
// cell may hold separators, doubled quotes and line breaks (a CRLF in it becomes LF). A quote
// inside an unquoted cell, text after a closing quote and an unclosed quote are refused, naming
// the line.
std::variant<std::vector<CsvRecord>, Refusal> ParseCsv(const QString& text, QChar separator = u',');
// The separator a list's header line shows: a comma, a semicolon (where the decimal mark is a
// comma) or a tab (a spreadsheet's "Unicode text"); a comma when it shows none. A header
// showing more than one kind is refused, naming them.
std::variant<QChar, Refusal> ListSeparator(const QString& text);

// One CSV record: a cell is quoted when it holds a comma, a quote or a line break; CRLF ends it.
QByteArray CsvLine(const QStringList& cells);

struct FleetRow {
    int row = 0;  // 1 for the first record after the header
    int line = 0; // where it starts in the file
    QString account;
    QString terminalId; // the row's, or the profile's; empty without one
    Profile profile;    // the station's profile with the row's values
    QStringList values; // as the list gives them, one per column
};
struct FleetList {
    QString path;
    QStringList columns; // field paths, as the header gives them
    std::vector<FleetRow> rows;
};

// Reads the list, a CSV text or an .xlsx workbook's sheet (the first unless named), and checks
// every value by its profile field's rules; a refusal names the file, the line and the column.
// The header names fields by their paths ("main.account"); main.account is required, and
// accounts and terminal IDs are unique within the list. Values are taken without the blanks
// around them; numbers a spreadsheet mangled are refused in columns of accounts, terminal IDs
// and digits.
std::variant<FleetList, Refusal> ReadFleetList(const QString& path, const Profile& profile,
                                               ListEncoding encoding = ListEncoding::Auto,
                                               const QString& sheet = {});

// The profile checked as a load checks it, through its own file form: what a child is handed
// is what it will accept.
std::optional<Refusal> CheckedWholeProfile(const Profile& profile);
// A profile file's bytes, parsed and checked whole. A station reads and checks them once, and
// hands exactly these bytes on, so that what was checked and hashed is what every radio gets.
std::variant<Profile, Refusal> CheckedProfileBytes(const QByteArray& bytes);

// ---- the station's log, for a fleet ----

// Takes a lock on the whole open file for this process, released however the process ends.
// Returns the process that holds it when another one does. The one place that knows how a
// file is locked.
std::optional<pid_t> LockWholeFile(int fd);

// The log that could not be opened or read, and the system's reason (an errno): each system's
// lock says it alike.
FileError CannotOpenLog(const QString& path, int error);
FileError CannotReadLog(const QString& path, int error);

// The log held by this station alone while it runs: a second station on it could hand one row
// to two radios.
class LogLock {
public:
    // Creates the log when it is missing. A refusal names the station that holds it.
    std::optional<FileError> Lock(const QString& path);
    // The records so far, read through the lock's own descriptor: closing any other descriptor
    // of the file would drop the lock.
    std::variant<QByteArray, FileError> Contents() const;
    // Whether the last Lock failed because another station holds the log.
    bool HeldElsewhere() const { return heldElsewhere_; }

private:
    bool heldElsewhere_ = false;
    QString path_;
    platform::UniqueFd file_;
};

// What the log says of the list's rows: those handed out and not given back, and each row's
// last radio record.
struct RowHistory {
    std::set<int> taken;
    std::map<int, QJsonObject> lastRadio;
    std::map<int, QJsonObject> lastLoading; // the record that took each row taken
};
// A record naming a row with another account than the list's is refused: the log was kept for
// another list.
std::variant<RowHistory, Refusal> ReadRowHistory(const QByteArray& log, const QString& logPath,
                                                 const FleetList& list);

// Takes a radio record into the history: the last radio of a row still taken that may have
// written something (a radio found to hold its row keeps the record of its programming).
void NoteRadio(RowHistory& history, const QJsonObject& radio);

// Whether a radio record says the radio failed once something may have been written to it: its
// row then belongs to that radio, which is completed with it when it comes back.
bool FailedAfterWriting(const QJsonObject& radio);

// The delivery list the customer opens in a spreadsheet: UTF-8 with a byte-order mark, one line
// per row handed out: row, account, terminal ID, port, version answer, time, result. No
// passwords.
QString DeliveryPath(const QString& logPath);
QByteArray DeliveryCsv(const FleetList& list, const RowHistory& history);
struct DeliveryLine {
    int row = 0;
    QString account;
    QString terminalId;
    QString port;
    QString version;
    QString time; // ISO 8601
    QString result;
};
QByteArray DeliveryCsv(const std::vector<DeliveryLine>& lines);
// The same as a workbook, account, terminal ID and the other texts stored as text. The error
// says what failed.
std::variant<QByteArray, QString> DeliveryXlsx(const std::vector<DeliveryLine>& lines);
// Whether a file holds a delivery list, CSV or workbook: the only kind a delivery list may
// replace.
bool IsDeliveryList(const QByteArray& contents);

} // namespace pttprog::cli
