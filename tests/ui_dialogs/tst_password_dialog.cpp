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

    // A radio that takes the new password but loses the acknowledgement is logged into with the
    // new one once the old one is refused, and the change completes; one that acknowledges it
    // without storing it shows the old one in the field read back in the same login, and every
    // attempt fails.
    void newPasswordOnAFaultyRadio_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<QByteArray>>("logins");
        QTest::addColumn<QByteArray>("field"); // at 0x0048 afterwards
        QTest::newRow("taken, acknowledgement lost")
            << true << QString(msg::kChangeOk) << QList<QByteArray>{"470258", "470258", "abc"}
            << QByteArray("\x03"
                          "abc");
        QTest::newRow("acknowledged, not stored")
            << false << QString(msg::kChangeFailed) << QList<QByteArray>(6, "470258")
            << QByteArray("\x06"
                          "470258");
    }
    void newPasswordOnAFaultyRadio() {
        QFETCH(bool, stored);
        QFETCH(QString, message);
        QFETCH(QList<QByteArray>, logins);
        QFETCH(QByteArray, field);
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        (stored ? options.unackedWriteOnce : options.ignoreWrites) = sim::AddressRange{0x48, 0x4F};
        Bench bench(options);
        Apply(bench.Show("DealerPasswordDialog"),
              {Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "abc"), Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(LoginsHeard(bench.radio), logins);
        QCOMPARE(Bytes(bench.radio.memory(0x48, static_cast<uint16_t>(field.size()))), field);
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

    // Pasted passwords are held to what a radio takes and a dealer can type, before the port
    // opens: a login within the field's seven bytes, in every window that logs in; a new
    // password of the characters the login boxes let through.
    void pastedPasswordsAreRefusedBeforeSending_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("mainLogin"); // pasted over the main window's dealer password; "" keeps it
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        const QString huge(32761, '1');
        const Inputs mainBoxes{Typed("passwordBox", "pw")};
        QTest::newRow("main write, login of 32761")
            << "MainWindow" << huge << mainBoxes + Inputs{Clicked("writeButton")} << QString(msg::kDealerTooLong);
        QTest::newRow("main read, login of 8")
            << "MainWindow"
            << "12345678" << Inputs{Clicked("readButton")} << QString(msg::kDealerTooLong);
        QTest::newRow("GPS read, main login of 32761")
            << "GpsDialog" << huge << Inputs{Clicked("readButton")} << QString(msg::kDealerTooLong);
        QTest::newRow("APN write, main login of 32761")
            << "ApnDialog" << huge << Inputs{Clicked("writeButton")} << QString(msg::kDealerTooLong);
        QTest::newRow("dealer read, old password of 32761")
            << "DealerPasswordDialog"
            << "" << Inputs{Pasted("oldPasswordBox", huge), Clicked("readButton")} << QString(msg::kDealerTooLong);
        QTest::newRow("dealer change, old password of 32761")
            << "DealerPasswordDialog"
            << ""
            << Inputs{Pasted("oldPasswordBox", huge), Typed("newPasswordBox", "1"), Clicked("writeButton")}
            << QString(msg::kDealerTooLong);
        QTest::newRow("main write, new password 密码1")
            << "MainWindow"
            << ""
            << mainBoxes + Inputs{Clicked("newDealerPasswordCheck"), Pasted("newDealerPasswordBox", "密码1"),
                                  Clicked("writeButton")}
            << QString(msg::kDealerPasswordCharacters);
        QTest::newRow("dealer change, new password 密码1")
            << "DealerPasswordDialog"
            << ""
            << Inputs{Typed("oldPasswordBox", "470258"), Pasted("newPasswordBox", "密码1"),
                      Clicked("writeButton")}
            << QString(msg::kDealerPasswordCharacters);
        QTest::newRow("dealer change, new password with a tab")
            << "DealerPasswordDialog"
            << ""
            << Inputs{Typed("oldPasswordBox", "470258"), Pasted("newPasswordBox", "a\tb"),
                      Clicked("writeButton")}
            << QString(msg::kDealerPasswordCharacters);
    }
    void pastedPasswordsAreRefusedBeforeSending() {
        QFETCH(QString, window);
        QFETCH(QString, mainLogin);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        Bench bench;
        if (!mainLogin.isEmpty()) {
            bench.mainWindow->dealerPasswordBox->selectAll();
            Apply(bench.mainWindow.get(), {Pasted("dealerPasswordBox", mainLogin)});
            QCOMPARE(bench.mainWindow->dealerPasswordBox->text(), mainLogin);
        }
        Apply(bench.ShowWindow(window), inputs);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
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
