// The fleet list's readers: any bytes, as a workbook or as a CSV text in any encoding and
// separator, are read or refused without harm; a CSV line written reads back as its cells.
#include "cli/fleet.h"
#include "cli/xlsx.h"

#include <QStringDecoder>
#include <cstdlib>

using namespace pttprog::cli;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (IsZip(bytes)) {
        (void)ReadXlsxSheet(bytes, {}, QStringLiteral("list.xlsx"));
        return 0;
    }
    const auto text = ListText(bytes, ListEncoding::Auto, QStringLiteral("list.csv"));
    const auto* read = std::get_if<QString>(&text);
    if (!read)
        return 0;
    const auto separator = ListSeparator(*read);
    if (const QChar* found = std::get_if<QChar>(&separator))
        (void)ParseCsv(*read, *found);
    const auto records = ParseCsv(*read);
    const auto* parsed = std::get_if<std::vector<CsvRecord>>(&records);
    if (!parsed || parsed->empty())
        return 0;
    // A cell may start with U+FEFF: the line is decoded keeping it, not as a byte-order mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const auto again = ParseCsv(utf8.decode(CsvLine(parsed->front().cells)));
    const auto* reread = std::get_if<std::vector<CsvRecord>>(&again);
    // A text that is not valid UTF-16 (a lone surrogate) does not survive UTF-8.
    if (parsed->front().cells.join(QString()).isValidUtf16() &&
        (!reread || reread->empty() || reread->front().cells != parsed->front().cells))
        std::abort();
    return 0;
}
