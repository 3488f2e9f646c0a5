// The support trace the windows keep: its lines, the folder that keeps the newest ten, and an
// exchange's trace against what the simulated radio heard on a real pseudo-terminal.
#include "protocol/codecs.h"
#include "protocol/exchange.h"
#include "protocol/radio.h"
#include "protocol/trace.h"
#include "sim/radio.h"
#include "support/trace_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pttprog;
using test::TracedBytes;

namespace {

QByteArray Bytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// The process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask)
        : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

QStringList TraceFilesIn(const QString& folder) {
    return QDir(folder).entryList({"*.trace"}, QDir::Files, QDir::Name);
}

ExchangeJob ReadMainJob(const QString& port, const ExchangeTraceRecorder& trace) {
    ExchangeJob job;
    job.portText = port;
    job.password = "470258";
    job.atAttemptStart = trace.Attempts({});
    job.blocks = {[](Link& link, int) {
        return radio::ReadMainSteps(
            link, [](const radio::MainValues&) {}, [](int) {});
    }};
    return job;
}

ExchangeOutcome ReadMainTraced(Link& link, const QString& port, const TraceFiles& files) {
    const ExchangeTraceRecorder trace(link, files);
    return RunExchange(link, ReadMainJob(port, trace), [](const QString&) {});
}

} // namespace

class TestTrace : public QObject {
    Q_OBJECT
private slots:
    void linesAsTheCommandLinePrintsThem() {
        const QTime time(9, 5, 7, 42);
        QCOMPARE(TraceBytesLine(true, QByteArray("Ver_R"), time), "09:05:07.042 > 56 65 72 5F 52");
        QCOMPARE(TraceBytesLine(false, QByteArray("\x06\xff", 2), time), "09:05:07.042 < 06 FF");
        QCOMPARE(TraceAttemptLine(1, time), "09:05:07.042 attempt 2 at 57600 baud");
    }

    void passwordsMasked_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("traced");
        QTest::newRow("login") << LoginFrame("470258") << QByteArray("DLHK_DMM******");
        QTest::newRow("login, one byte") << LoginFrame("x") << QByteArray("DLHK_DMM*");
        QTest::newRow("new dealer password") << ShortTextWriteFrame(kDealerPasswordAddress, "1234567")
                                             << QByteArray("W\x00\x48\x08\x07*******", 12);
        QTest::newRow("APN password")
            << ShortTextWriteFrame(0x0070, "apnpw") << QByteArray("W\x00\x70\x06\x05*****", 10);
        QTest::newRow("APN name, left as it is")
            << ShortTextWriteFrame(0x0050, "cmnet") << ShortTextWriteFrame(0x0050, "cmnet");
        // The main block: address, account, the password's field (length byte kept), the flag.
        const QByteArray mainData = QByteArray(16, 'i') + QByteArray(16, 'a') + QByteArray(1, 2) + "pw" +
                                    QByteArray(13, '\xFF') + QByteArray(1, 1);
        QTest::newRow("main block") << QByteArray("W\x00\x10\x31", 4) + mainData
                                    << QByteArray("W\x00\x10\x31", 4) + mainData.left(33) +
                                           QByteArray(15, '*') + QByteArray(1, 1);
        QTest::newRow("read of the dealer password")
            << ReadFrame(kDealerPasswordAddress, 8) << ReadFrame(kDealerPasswordAddress, 8);
        QTest::newRow("version query") << kVersionQuery << kVersionQuery;
    }
    void passwordsMasked() {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, traced);
        QCOMPARE(MaskedForTrace(frame), traced);
        Link link;
        QStringList lines;
        const LinkTrace trace(link, [&lines](const QString& line) { lines.append(line); });
        link.Send(frame);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(TracedBytes(lines.front().toUtf8(), "> "), traced);
    }

    // A reply that holds a password shows it masked, also when it comes in pieces.
    void replyPasswordMasked_data() {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("traced");
        const QByteArray dealer = ReadFrame(kDealerPasswordAddress, 8);
        const QByteArray field = QByteArray(1, 6) + "470258\xFF";
        QTest::newRow("read of the dealer password")
            << dealer << QList<QByteArray>{dealer + field} << dealer + QByteArray(1, 6) + "*******";
        QTest::newRow("in two pieces, split within the password")
            << dealer << QList<QByteArray>{dealer + field.left(3), field.mid(3)}
            << dealer + QByteArray(1, 6) + "*******";
        // The main block's read reaches the dealer password's field too.
        const QByteArray main = ReadFrame(0x0010, 0x40);
        const QByteArray mainData = QByteArray(0x21, 'm') + QByteArray(15, 'p') + QByteArray(8, 'm') + field;
        QTest::newRow("main block") << main << QList<QByteArray>{main + mainData}
                                    << main + QByteArray(0x21, 'm') + QByteArray(15, '*') +
                                           QByteArray(8, 'm') + QByteArray(1, 6) + "*******";
        const QByteArray apn = ReadFrame(0x0050, 0x40);
        QTest::newRow("APN block, in pieces")
            << apn
            << QList<QByteArray>{apn + QByteArray(0x20, 'a'), QByteArray(3, 'p'), QByteArray(0x1D, 'p')}
            << apn + QByteArray(0x20, 'a') + "p" + QByteArray(15, '*') + QByteArray(0x10, 'p');
        QTest::newRow("reply to a write") << ShortTextWriteFrame(kDealerPasswordAddress, "1")
                                          << QList<QByteArray>{"\x06"} << QByteArray("\x06");
        // A line that echoes every byte brings our own frame back before the reply.
        const QByteArray login = LoginFrame("470258");
        QTest::newRow("echo of the login")
            << login << QList<QByteArray>{login + "\x06"} << QByteArray("DLHK_DMM******\x06");
        QTest::newRow("echo of the login, in pieces")
            << login << QList<QByteArray>{login.left(9), login.mid(9, 2), login.mid(11) + "\x06"}
            << QByteArray("DLHK_DMM******\x06");
        const QByteArray newDealer = ShortTextWriteFrame(kDealerPasswordAddress, "1234567");
        QTest::newRow("echo of a new dealer password")
            << newDealer << QList<QByteArray>{newDealer.left(6), newDealer.mid(6) + "\x06"}
            << QByteArray("W\x00\x48\x08\x07*******\x06", 13);
        const QByteArray mainWrite = QByteArray("W\x00\x10\x31", 4) + QByteArray(16, 'i') +
                                     QByteArray(16, 'a') + QByteArray(1, 2) + "pw" + QByteArray(13, '\xFF') +
                                     QByteArray(1, 1);
        QTest::newRow("echo of the main block")
            << mainWrite << QList<QByteArray>{mainWrite + "\x06"}
            << mainWrite.left(37) + QByteArray(15, '*') + QByteArray(1, 1) + "\x06";
        // Until the bytes tell, the reply may begin at either place: what would be a password's
        // in either reading is masked, a few of the reply's own bytes with it.
        QTest::newRow("echo of a read, then its reply")
            << dealer << QList<QByteArray>{dealer, dealer + field.left(2), field.mid(2)}
            << dealer + "R***" + QByteArray(8, '*');
        // A reply that is no echo is left as it is.
        QTest::newRow("login refused, no echo") << login << QList<QByteArray>{"ERROR"} << QByteArray("ERROR");
    }
    void replyPasswordMasked() {
        QFETCH(QByteArray, read);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, traced);
        Link link;
        QByteArray trace;
        const LinkTrace tracing(link, [&trace](const QString& line) { trace += line.toUtf8() + '\n'; });
        link.Send(read);
        for (const QByteArray& piece : pieces)
            link.receiveData(nullptr, piece.constData(), static_cast<quint16>(piece.size()));
        QCOMPARE(TracedBytes(trace, "< "), traced);
    }

    // Traces hold a radio's settings, its server and accounts: for their owner alone, whatever
    // the umask.
    void filesAndFoldersArePrivate() {
        const Umask usual(022);
        QTemporaryDir dir;
        const QString folder = dir.filePath("cache/pttprog/traces");
        QCOMPARE(KeepTrace(folder, "x", 10), QString());
        QCOMPARE(ModeOf(folder), mode_t(0700));
        QCOMPARE(ModeOf(dir.filePath("cache/pttprog")), mode_t(0700));
        // One an older version left open to others is closed when next used.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        QCOMPARE(KeepTrace(folder, "y", 10), QString());
        QCOMPARE(ModeOf(folder), mode_t(0700));
        QCOMPARE(ModeOf(folder + '/' + TraceFilesIn(folder).front()), mode_t(0600));
        QCOMPARE(StartTraceFile(dir.filePath("asked.trace")), QString());
        QCOMPARE(ModeOf(dir.filePath("asked.trace")), mode_t(0600));
        QCOMPARE(AppendTrace(dir.filePath("appended.trace"), "x"), QString());
        QCOMPARE(ModeOf(dir.filePath("appended.trace")), mode_t(0600));
    }

    // The traces go under the home folder even when HOME is unset; a relative XDG_CACHE_HOME is
    // not a place.
    void traceFolderFromTheHome_data() {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("cacheHome");
        QTest::addColumn<QString>("folder"); // empty: the password database's home
        QTest::newRow("HOME unset") << QByteArray() << QByteArray() << QString();
        QTest::newRow("relative XDG_CACHE_HOME")
            << QByteArray("/home/someone") << QByteArray("relative/cache")
            << "/home/someone/.cache/pttprog/traces";
        QTest::newRow("absolute XDG_CACHE_HOME")
            << QByteArray("/home/someone") << QByteArray("/var/cache/someone")
            << "/var/cache/someone/pttprog/traces";
    }
    void traceFolderFromTheHome() {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, cacheHome);
        QFETCH(QString, folder);
        if (folder.isEmpty())
            folder = QFile::decodeName(::getpwuid(::getuid())->pw_dir) + "/.cache/pttprog/traces";
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("HOME", home);
        set("XDG_CACHE_HOME", cacheHome);
        const QString found = DefaultTraceFolder();
        set("HOME", savedHome);
        set("XDG_CACHE_HOME", savedCache);
        QCOMPARE(found, folder);
    }

    // The ten newest stay, in the order written; other files are left alone. Traces of one
    // millisecond keep their order also after the oldest of them was removed.
    void folderKeepsTheNewestTen() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("cache/pttprog/traces"); // made on first use
        const QDateTime instant(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
        for (int i = 1; i <= 15; ++i) {
            QCOMPARE(KeepTrace(folder, QByteArray::number(i), 10, i <= 12 ? instant : instant.addMSecs(1)),
                     QString());
            if (i == 1)
                QVERIFY(QFile(folder + "/notes.txt").open(QIODevice::WriteOnly));
        }
        QStringList contents;
        for (const QString& name : TraceFilesIn(folder))
            contents.append(QString::fromLatin1(ReadAll(folder + '/' + name)));
        QCOMPARE(contents, (QStringList{"6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}));
        QVERIFY(QFile::exists(folder + "/notes.txt"));
        QCOMPARE(KeepTrace(folder, "latest", 10), QString()); // the clock's own time sorts last
        QCOMPARE(ReadAll(folder + '/' + TraceFilesIn(folder).last()), "latest");
    }

    void unwritableFolderIsReported() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QVERIFY(KeepTrace(dir.filePath("file/traces"), "x", 10).contains(dir.filePath("file/traces")));
        QVERIFY(!AppendTrace(dir.filePath("file/one.trace"), "x").isEmpty());
        QVERIFY(!StartTraceFile(dir.filePath("missing/one.trace")).isEmpty());
    }

    // The trace of each exchange holds, byte for byte, what the radio heard and what it sent;
    // the named file gathers every exchange and the link's own trace comes back afterwards.
    void exchangeTraceMatchesWhatTheRadioHeard() {
        sim::Options options;
        options.baudRates = {57600}; // the first attempt, at 4800, is garbage to it
        sim::Radio radio(options);
        QTemporaryDir dir;
        const TraceFiles files{dir.filePath("traces"), dir.filePath("session.trace"), 10};
        QCOMPARE(StartTraceFile(files.file), QString());
        Link link;
        int earlierTraceCalls = 0;
        link.Trace = [&earlierTraceCalls](bool, const QByteArray&) { ++earlierTraceCalls; };

        QCOMPARE(ReadMainTraced(link, QString::fromStdString(radio.path()), files),
                 ExchangeOutcome::Succeeded);
        QByteArray heard;
        QByteArray sent;
        for (const sim::Frame& frame : radio.frames())
            (frame.direction == sim::Direction::Sent ? sent : heard) += Bytes(frame.bytes);
        QStringList names = TraceFilesIn(files.folder);
        QCOMPARE(names.size(), 1);
        const QByteArray first = ReadAll(files.folder + '/' + names.front());
        QVERIFY(!heard.isEmpty() && !sent.isEmpty());
        QCOMPARE(TracedBytes(first, "> "), test::WithPasswordsMasked(heard));
        // The main block's reply: the account password's text, then the dealer password's.
        QByteArray replies = sent;
        const qsizetype data = replies.indexOf(QByteArray("R\x00\x10\x40", 4)) + 4;
        QVERIFY(data >= 4);
        replies.replace(data + 0x21, 15, QByteArray(15, '*')).replace(data + 0x39, 7, QByteArray(7, '*'));
        QCOMPARE(TracedBytes(first, "< "), replies);
        QVERIFY(first.startsWith((TraceHead() + '\n').toUtf8()));
        QVERIFY(first.contains(" attempt 1 at 4800 baud\n"));
        QVERIFY(first.contains(" attempt 2 at 57600 baud\n"));
        QCOMPARE(earlierTraceCalls, 0);

        radio.clearFrames();
        QCOMPARE(ReadMainTraced(link, QString::fromStdString(radio.path()), files),
                 ExchangeOutcome::Succeeded);
        names = TraceFilesIn(files.folder);
        QCOMPARE(names.size(), 2);
        const QByteArray second = ReadAll(files.folder + '/' + names.back());
        QCOMPARE(ReadAll(files.file), first + second);

        link.Send("x");
        QCOMPARE(earlierTraceCalls, 1);
    }

    // An exchange started inside another's waits is refused; its recorder must not take the
    // running exchange's bytes.
    void recorderOnABusyLinkLeavesTheRunningTraceAlone() {
        QTemporaryDir dir;
        const TraceFiles files{dir.filePath("traces"), {}, 10};
        Link link;
        QStringList outer;
        const LinkTrace running(link, [&outer](const QString& line) { outer.append(line); });
        link.SetInUse(true);
        {
            const ExchangeTraceRecorder refused(link, files);
            link.receiveData(nullptr, "\x06", 1);
        }
        link.SetInUse(false);
        QCOMPARE(outer.size(), 1);
        QVERIFY(outer.front().endsWith(" < 06"));
        QCOMPARE(TraceFilesIn(files.folder), QStringList());
    }

    // A port that cannot be opened still leaves its attempt in the trace; a recorder whose
    // exchange put nothing at all leaves no file.
    void emptyExchangeLeavesNoFile() {
        QTemporaryDir dir;
        const TraceFiles files{dir.filePath("traces"), {}, 10};
        Link link;
        { const ExchangeTraceRecorder idle(link, files); }
        QCOMPARE(TraceFilesIn(files.folder), QStringList());
        QCOMPARE(ReadMainTraced(link, "/dev/pttprog-no-such-port", files), ExchangeOutcome::PortMissing);
        QCOMPARE(TraceFilesIn(files.folder).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
