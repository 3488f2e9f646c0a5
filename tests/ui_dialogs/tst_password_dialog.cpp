// The dealer password dialog: it logs in with its own old-password box and leaves the main
// window's dealer password alone.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/dealer_password_dialog.h"

using namespace pttprog;
using namespace pttprog::test;

class TestPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void changeAndReadLogInWithTheOldPasswordBox() {
        Bench bench;
        bench.mainWindow->dealerPasswordBox->setText(QStringLiteral("main"));
        QDialog* dialog = bench.Show("DealerPasswordDialog");
        Apply(dialog,
              {Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "abc"), Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kChangeOk});
        QCOMPARE(Bytes(bench.radio.memory(0x48, 4)), QByteArray("\x03"
                                                                "abc"));

        bench.mainWindow->dealerPasswordDialog->oldPasswordBox->clear();
        bench.mainWindow->dealerPasswordDialog->newPasswordBox->setText(QStringLiteral("stale"));
        Apply(dialog, {Typed("oldPasswordBox", "abc"), Clicked("readButton")});
        QCOMPARE(bench.messages.texts, (QStringList{msg::kChangeOk, msg::kReadOk}));
        QCOMPARE(bench.mainWindow->dealerPasswordDialog->newPasswordBox->text(), QStringLiteral("abc"));
        QCOMPARE(LoginsHeard(bench.radio), (QList<QByteArray>{"470258", "abc"}));
        QCOMPARE(bench.mainWindow->dealerPasswordBox->text(), QStringLiteral("main"));
    }

    // The radio takes the new password but its acknowledgement is lost: the next attempt's login
    // with the old one is refused, so the new one is tried and the change completes.
    void newPasswordTakenButUnacknowledged() {
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        options.unackedWriteOnce = sim::AddressRange{0x48, 0x4F};
        Bench bench(options);
        Apply(bench.Show("DealerPasswordDialog"),
              {Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "abc"), Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kChangeOk});
        QCOMPARE(LoginsHeard(bench.radio), (QList<QByteArray>{"470258", "470258", "abc"}));
        QCOMPARE(Bytes(bench.radio.memory(0x48, 4)), QByteArray("\x03"
                                                                "abc"));
    }

    // A refused login ends the exchange at once, without the other baud rates.
    void refusedOldPasswordStopsAfterOneAttempt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("newBoxAfter");
        QTest::newRow("read") << "readButton"
                              << ""; // the read empties the new box first
        QTest::newRow("change") << "writeButton"
                                << "1";
    }
    void refusedOldPasswordStopsAfterOneAttempt() {
        QFETCH(QString, button);
        QFETCH(QString, newBoxAfter);
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        Bench bench(options);
        Apply(bench.Show("DealerPasswordDialog"),
              {Typed("oldPasswordBox", "999"), Typed("newPasswordBox", "1"), Clicked(button)});
        QCOMPARE(bench.messages.texts, QStringList{msg::kLoginRefused});
        QCOMPARE(LoginsHeard(bench.radio), QList<QByteArray>{"999"});
        QVERIFY(CommandsHeard(bench.radio).isEmpty());
        QCOMPARE(bench.mainWindow->dealerPasswordDialog->newPasswordBox->text(), newBoxAfter);
        QVERIFY(bench.Find<QAbstractButton>("DealerPasswordDialog", button)->isEnabled());
    }

    // The dialog's pre-checks leave the port text alone; an empty one names no serial port.
    void emptyPortCannotBeOpened() {
        Bench bench;
        bench.mainWindow->portBox->clear();
        Apply(bench.Show("DealerPasswordDialog"), {Typed("oldPasswordBox", "470258"), Clicked("readButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kPortMissing});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
        QVERIFY(bench.mainWindow->dealerPasswordDialog->readButton->isEnabled());
    }

    void unacknowledgedChangeFailsAfterSixAttempts() {
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        options.nakWrites = true;
        Bench bench(options);
        Apply(bench.Show("DealerPasswordDialog"),
              {Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "new"), Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kChangeFailed});
        const QByteArray write = Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "new");
        QCOMPARE(CommandsHeard(bench.radio), QList<QByteArray>(6, write));
        QVERIFY(bench.mainWindow->dealerPasswordDialog->writeButton->isEnabled());
    }
};

QTEST_MAIN(TestPasswordDialog)
#include "tst_password_dialog.moc"
