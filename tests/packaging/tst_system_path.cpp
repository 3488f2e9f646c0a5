// The installer's PATH edits (packaging/windows/system_path.h): adding a folder and taking it out
// again gives back the value byte for byte, whatever its length; an entry someone else added, or
// moved, is never what goes.

#include "packaging/windows/system_path.h"

#include <QTest>

namespace system_path = pttprog::system_path;

namespace {

// system_path works on std::wstring, while the test tables hold QString.
std::wstring Wide(const QString& text) {
    return text.toStdWString();
}

// Begins with two system entries, then adds numbered tool folders with non-ASCII names until the
// joined value reaches at least 3000 characters. It is deterministic, so the two calls in the data
// table give the same string.
QString LongPath() {
    QStringList entries{QStringLiteral("%SystemRoot%\\system32"), QStringLiteral("%SystemRoot%")};
    for (int i = 0; entries.join(';').size() < 3000; ++i)
        entries << QStringLiteral("C:\\工具\\tool-%1\\bin").arg(i);
    return entries.join(';');
}

} // namespace

class TestSystemPath : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a PATH value and that value with the folder appended. An existing trailing
    // separator is not doubled, and empty entries are kept in place.
    void addedThenRemoved_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("withFolder");
        const QString folder = QStringLiteral("C:\\Program Files\\pttprog");
        QTest::newRow("empty") << QString() << folder;
        QTest::newRow("one entry") << QStringLiteral("C:\\a") << QStringLiteral("C:\\a;") + folder;
        QTest::newRow("ends with a separator")
            << QStringLiteral("C:\\a;") << QStringLiteral("C:\\a;") + folder;
        QTest::newRow("empty entries kept")
            << QStringLiteral(";C:\\a;;C:\\b") << QStringLiteral(";C:\\a;;C:\\b;") + folder;
        QTest::newRow("longer than the installer's strings") << LongPath() << LongPath() + ';' + folder;
    }
    // AppendedEntry returns only the piece to append: for "C:\a" it is ";" plus the folder, and
    // for an empty path or one ending in ";" it is the bare folder. Removing exactly that piece
    // must give back the original path byte for byte.
    void addedThenRemoved() {
        QFETCH(QString, path);
        QFETCH(QString, withFolder);
        const std::wstring folder = L"C:\\Program Files\\pttprog";
        QVERIFY(!system_path::Holds(Wide(path), folder));
        const std::wstring added = system_path::AppendedEntry(Wide(path), folder);
        QCOMPARE(QString::fromStdWString(Wide(path) + added), withFolder);
        QVERIFY(system_path::Holds(Wide(withFolder), folder));
        const auto without = system_path::WithoutAppended(Wide(withFolder), added);
        QVERIFY(without);
        QCOMPARE(QString::fromStdWString(*without), path);
    }

    // What the user did to PATH after the install: only the recorded folder goes, with one
    // separator; the rest stays as it is now.
    void removedAfterChanges_data() {
        // Columns: the current PATH, the piece recorded at install, and the expected result,
        // written as "(unchanged)" when nothing is removed. The rows show matching ignores case
        // and a trailing backslash ("c:\P\" matches "C:\p"), removes only the last of two copies,
        // and compares whole entries, so "D:\C:\p" and "C:\pttprog2" stay.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("expected");
        QTest::newRow("entries appended after it") << "C:\\a;C:\\p;C:\\b"
                                                   << ";C:\\p"
                                                   << "C:\\a;C:\\b";
        QTest::newRow("moved to the front") << "c:\\P\\;C:\\a"
                                            << ";C:\\p"
                                            << "C:\\a";
        QTest::newRow("the only entry") << "C:\\p"
                                        << ";C:\\p"
                                        << "";
        QTest::newRow("twice: the last goes") << "C:\\p;C:\\a;C:\\p;C:\\b"
                                              << ";C:\\p"
                                              << "C:\\p;C:\\a;C:\\b";
        QTest::newRow("a longer name ending the same") << "C:\\a;D:\\C:\\p"
                                                       << "C:\\p"
                                                       << "(unchanged)";
        QTest::newRow("gone") << "C:\\a;C:\\pttprog2"
                              << ";C:\\pttprog"
                              << "(unchanged)";
    }
    void removedAfterChanges() {
        QFETCH(QString, path);
        QFETCH(QString, added);
        QFETCH(QString, expected);
        // An empty optional means there was nothing to remove; it is mapped to "(unchanged)" so
        // that one column covers both outcomes.
        const auto without = system_path::WithoutAppended(Wide(path), Wide(added));
        QCOMPARE(without ? QString::fromStdWString(*without) : QStringLiteral("(unchanged)"), expected);
    }
};

QTEST_GUILESS_MAIN(TestSystemPath)
#include "tst_system_path.moc"
