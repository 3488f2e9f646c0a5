// The dealer password dialog: it logs in with its own old-password box and leaves the main
// window's dealer password alone.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/password.h"

using namespace pttprog;
using namespace pttprog::test;

class TestPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void changeAndReadLogInWithTheOldPasswordBox() {
        Bench bench;
        bench.forms->Edit1->setText(QStringLiteral("main"));
        QDialog* dialog = bench.Show("Form2");
        Apply(dialog, {Typed("Edit1", "470258"), Typed("Edit2", "abc"), Clicked("Button1")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kChangeOk});
        QCOMPARE(Bytes(bench.radio.memory(0x48, 4)), QByteArray("\x03"
                                                                "abc"));

        Form2->Edit1->clear();
        Form2->Edit2->setText(QStringLiteral("stale"));
        Apply(dialog, {Typed("Edit1", "abc"), Clicked("Button2")});
        QCOMPARE(bench.messages.texts, (QStringList{msg::kChangeOk, msg::kReadOk}));
        QCOMPARE(Form2->Edit2->text(), QStringLiteral("abc"));
        QCOMPARE(LoginsHeard(bench.radio), (QList<QByteArray>{"470258", "abc"}));
        QCOMPARE(bench.forms->Edit1->text(), QStringLiteral("main"));
    }

    // A refused login ends the exchange at once, without the other baud rates.
    void refusedOldPasswordStopsAfterOneAttempt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("newBoxAfter");
        QTest::newRow("read") << "Button2"
                              << ""; // the read empties the new box first
        QTest::newRow("change") << "Button1"
                                << "1";
    }
    void refusedOldPasswordStopsAfterOneAttempt() {
        QFETCH(QString, button);
        QFETCH(QString, newBoxAfter);
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        Bench bench(options);
        Apply(bench.Show("Form2"), {Typed("Edit1", "999"), Typed("Edit2", "1"), Clicked(button)});
        QCOMPARE(bench.messages.texts, QStringList{msg::kLoginRefused});
        QCOMPARE(LoginsHeard(bench.radio), QList<QByteArray>{"999"});
        QVERIFY(CommandsHeard(bench.radio).isEmpty());
        QCOMPARE(Form2->Edit2->text(), newBoxAfter);
        QVERIFY(bench.Find<QAbstractButton>("Form2", button)->isEnabled());
    }

    // The dialog's pre-checks leave the port text alone; an empty one names no port there.
    void emptyPortCannotBeOpened() {
        Bench bench;
        bench.forms->ComboBox1->clear();
        Apply(bench.Show("Form2"), {Typed("Edit1", "470258"), Clicked("Button2")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kPortMissing});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
        QVERIFY(Form2->Button2->isEnabled());
    }

    void unacknowledgedChangeFailsAfterSixAttempts() {
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        options.nakWrites = true;
        Bench bench(options);
        Apply(bench.Show("Form2"), {Typed("Edit1", "470258"), Typed("Edit2", "new"), Clicked("Button1")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kChangeFailed});
        const QByteArray write = Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "new");
        QCOMPARE(CommandsHeard(bench.radio), QList<QByteArray>(6, write));
        QVERIFY(Form2->Button1->isEnabled());
    }
};

QTEST_MAIN(TestPasswordDialog)
#include "tst_password_dialog.moc"
