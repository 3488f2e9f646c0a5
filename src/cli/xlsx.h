#pragma once
// Spreadsheet workbooks (.xlsx): one sheet read as records of typed cells, and a one-sheet
// workbook written. The zip container is minizip's, the XML Qt's stream reader; writing is
// libxlsxwriter's.

#include "cli/fleet.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

namespace pttprog::cli {

// The most a part of a workbook (a sheet's XML) may inflate to: a bound on memory that a
// workbook within kMostListBytes of everyday lists stays well within.
inline constexpr qint64 kMostXlsxPartBytes = 512 * 1024 * 1024;

// Whether the bytes are a zip archive, as every .xlsx file is.
bool IsZip(const QByteArray& bytes);

// The rows of the sheet named (the workbook's first when the name is empty), each cell with its
// type; a row's line is its number in the sheet. A refusal names the file.
std::variant<std::vector<CsvRecord>, Refusal> ReadXlsxSheet(const QByteArray& bytes, const QString& sheet,
                                                            const QString& path);

// A workbook of one sheet: the header, then the rows. Cells of columns marked as text are
// stored as text in text-formatted columns, so that a spreadsheet never takes them for numbers;
// the others are stored as numbers when they are whole numbers. The error says what failed.
std::variant<QByteArray, QString> XlsxBytes(const QString& sheetName, const QStringList& header,
                                            const std::vector<QStringList>& rows,
                                            const std::vector<bool>& textColumns);

} // namespace pttprog::cli
