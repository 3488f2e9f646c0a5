// The workbooks of the Windows build (minizip and libxlsxwriter of scripts/windows-xlsx), run
// by run_wine_tests.sh: a delivery list written as .xlsx into a folder whose name is Chinese
// with a space, and a list workbook there read back to its rows.
#include "cli/files.h"
#include "cli/fleet.h"
#include "cli/xlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pttprog::cli;

namespace {

// Minimal profile with a single "main" block; the list test reads its workbook against this
// profile, whose columns are named "main.account" and "main.password".
const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"}}})";

// Returns an empty array when the file cannot be opened, so a missing workbook fails in the
// reader's check instead of throwing here.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestXlsx : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString folder_;

private slots:
    // Runs once before the tests; the folder lives inside dir_ and is removed with it when the
    // test object is destroyed.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The folder name holds a space and non-ASCII characters to exercise path handling on save
        // and read.
        folder_ = dir_.filePath(QStringLiteral("号码 表"));
        QVERIFY(QDir().mkpath(folder_));
    }

    void deliveryWorkbookReadsBack() {
        // The first line has leading zeros and formula-like text; the second has a Chinese name
        // and an empty field.
        const std::vector<DeliveryLine> lines{
            {1, "0012", "000101", "COM5", "=HYPERLINK(\"x\")", "2026-01-02T03:04:05Z", "programmed"},
            {2, "张三", "", "COM6", "V1.0", "2026-01-02T03:04:06Z", "failed at block gps"},
        };
        const auto workbook = DeliveryXlsx(lines);
        if (const auto* error = std::get_if<QString>(&workbook))
            QFAIL(qPrintable(*error));
        const QString path = folder_ + QStringLiteral("/交付.xlsx");
        QVERIFY(std::holds_alternative<std::monostate>(SaveFileAtomically(path, std::get<QByteArray>(workbook))));
        const auto read = ReadXlsxSheet(Contents(path), {}, path);
        QVERIFY(std::holds_alternative<std::vector<CsvRecord>>(read));
        const auto& records = std::get<std::vector<CsvRecord>>(read);
        // Three records: one header row plus the two delivery lines.
        QCOMPARE(records.size(), size_t{3});
        // Values return as plain text: leading zeros survive, the formula text stays literal, and
        // the ISO timestamp reads back as "2026-01-02 03:04:05".
        QCOMPARE(records[1].cells, (QStringList{"1", "0012", "000101", "COM5", "=HYPERLINK(\"x\")",
                                                "2026-01-02 03:04:05", "programmed"}));
        QCOMPARE(records[2].cells.value(1), QStringLiteral("张三"));
    }

    void listWorkbookGivesItsRows() {
        const auto workbook = XlsxBytes(QStringLiteral("列表"), {"main.account", "main.password"},
                                        {{"0012", "密码"}, {"13800000001", "p 2"}}, {true, true});
        QVERIFY(std::holds_alternative<QByteArray>(workbook));
        const QString path = folder_ + QStringLiteral("/列表.xlsx");
        QVERIFY(std::holds_alternative<std::monostate>(SaveFileAtomically(path, std::get<QByteArray>(workbook))));
        // The sheet name passed here matches the one the workbook was written with.
        const auto list = ReadFleetList(path, std::get<Profile>(ParseProfile(kProfile)), ListEncoding::Auto,
                                        QStringLiteral("列表"));
        QVERIFY(std::holds_alternative<FleetList>(list));
        QCOMPARE(std::get<FleetList>(list).rows.size(), size_t{2});
        // Row accounts keep their leading zeros and long digit strings as text.
        QCOMPARE(std::get<FleetList>(list).rows[0].account, QStringLiteral("0012"));
        QCOMPARE(std::get<FleetList>(list).rows[1].account, QStringLiteral("13800000001"));
    }
};

QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"
