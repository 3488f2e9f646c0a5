// Prints how long reading and checking a fleet list of 10,000 and of 100,000 rows takes, as CSV
// and as an .xlsx workbook, and the most memory the reading process held: each read runs in a
// process of its own, so that one's memory is not counted in the next.
#include "cli/fleet.h"
#include "cli/xlsx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace pttprog::cli;

namespace {

// The profile holds main and gps blocks. Each kHeader column names a field in one of them as
// block.field.
const QByteArray kProfile = R"({"format": "pttprog-profile", "version": 1, "blocks": {
  "main": {"ip": "10.20.30.40", "account": "acct", "password": "pw", "phone": "on"},
  "gps": {"mode": "server", "address": "gps.example.com", "serverPort": "7000", "phone": "1",
          "terminalId": "T0"}}})";
const QStringList kHeader{"main.account", "main.password", "gps.phone", "gps.terminalId"};

// Every row has four columns. For i = 1: "13900000001", "pw1", "13800000001", "00000001", the last
// zero-padded to eight digits.
std::vector<QStringList> Rows(int count) {
    std::vector<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QString::number(13900000000LL + i), QStringLiteral("pw%1").arg(i),
                        QString::number(13800000000LL + i), QStringLiteral("%1").arg(i, 8, 10, QChar('0'))});
    return rows;
}

bool Save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opens and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes <count>.csv and <count>.xlsx into folder, both from the same rows. It returns false if
// the workbook can't be built or either file can't be saved.
bool MakeLists(const QString& folder, int count) {
    const std::vector<QStringList> rows = Rows(count);
    QByteArray csv = CsvLine(kHeader);
    for (const QStringList& row : rows)
        csv += CsvLine(row);
    const auto workbook = XlsxBytes(QStringLiteral("list"), kHeader, rows, {true, true, true, true});
    return std::holds_alternative<QByteArray>(workbook) &&
           Save(QStringLiteral("%1/%2.csv").arg(folder).arg(count), csv) &&
           Save(QStringLiteral("%1/%2.xlsx").arg(folder).arg(count), std::get<QByteArray>(workbook));
}

// The process's peak resident memory, in MiB.
double PeakMiB() {
    // Reads the VmHWM line, the peak resident size in kB, and divides by 1024 for MiB. It returns
    // 0 if the line can't be found.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The child: reads one list and prints rows, seconds and peak memory.
int ReadOne(const QString& path) {
    // The profile is parsed before the timer starts, so only ReadFleetList is timed.
    const Profile profile = std::get<Profile>(ParseProfile(kProfile));
    QElapsedTimer timer;
    timer.start();
    const auto list = ReadFleetList(path, profile);
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    if (const auto* refusal = std::get_if<Refusal>(&list)) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal->message));
        return 1;
    }
    // Prints one line, "rows seconds peak", which the parent splits on spaces into its columns.
    std::printf("%zu %.2f %.0f\n", std::get<FleetList>(list).rows.size(), seconds, PeakMiB());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Child mode: reads the one list named by the second argument.
    if (argc == 3 && QByteArray(argv[1]) == "--read")
        return ReadOne(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    std::printf("%-8s %-5s %8s %8s %10s\n", "rows", "kind", "MB", "seconds", "peak MiB");
    // Both files for a count are written first. Each is then read in a fresh child, so its peak
    // memory is not raised by an earlier read.
    for (const int count : {10'000, 100'000}) {
        if (!MakeLists(folder.path(), count))
            return 1;
        for (const char* kind : {"csv", "xlsx"}) {
            const QString path = QStringLiteral("%1/%2.%3").arg(folder.path()).arg(count).arg(kind);
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
            if (!child.waitForFinished(600'000) || child.exitCode() != 0) {
                std::fprintf(stderr, "%s", child.readAllStandardError().constData());
                return 1;
            }
            // The MB column is the file size in decimal megabytes (1e6). The peak column, in
            // contrast, is MiB as the child reported it.
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            std::printf("%-8s %-5s %8.1f %8s %10s\n", figures.value(0).constData(), kind,
                        static_cast<double>(QFile(path).size()) / 1e6, figures.value(1).constData(),
                        figures.value(2).constData());
        }
    }
    return 0;
}
