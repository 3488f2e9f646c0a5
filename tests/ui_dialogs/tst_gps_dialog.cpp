// The GPS dialog's mode buttons: which boxes they open, what a read selects, what survives a
// new showing.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/gps_dialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QRadioButton>

using namespace pttprog;
using namespace pttprog::test;

namespace {

// Lists the four server-mode boxes in a fixed order: address, port, phone, terminal id.
// ServerTexts reports them in this order, so the expected string lists must follow it too.
QList<QLineEdit*> ServerBoxes(const Bench& bench) {
    const GpsDialog* gps = bench.mainWindow->gpsDialog;
    return {gps->serverAddressBox, gps->serverPortBox, gps->phoneBox, gps->terminalIdBox};
}

// Takes the enabled state from the first box and checks the other three against it. If any box
// differs, qFatal aborts the whole run, so a test can never pass with only some of the boxes open.
bool ServerBoxesEnabled(const Bench& bench) {
    const QList<QLineEdit*> boxes = ServerBoxes(bench);
    const bool enabled = boxes.front()->isEnabled();
    for (QLineEdit* box : boxes)
        if (box->isEnabled() != enabled)
            qFatal("the server boxes disagree");
    return enabled;
}

// Collects the texts in ServerBoxes order, e.g. {"host.cn", "7000", "13800138000", "T1"} after the
// read test's block.
QStringList ServerTexts(const Bench& bench) {
    QStringList texts;
    for (QLineEdit* box : ServerBoxes(bench))
        texts.append(box->text());
    return texts;
}

// Checks off, POC and server in turn and returns the object name of the first checked one. An
// empty string means no mode button is checked.
QString CheckedMode(const Bench& bench) {
    const GpsDialog* gps = bench.mainWindow->gpsDialog;
    for (QRadioButton* button : {gps->offButton, gps->pocButton, gps->serverButton})
        if (button->isChecked())
            return button->objectName();
    return {};
}

// Puts one byte holding the text's size in front of the text. For example, "T1" becomes a byte of
// 2 followed by "T1", and "host.cn,7000" gets a byte of 12.
QByteArray Counted(const QByteArray& text) {
    return QByteArray(1, static_cast<char>(text.size())) + text;
}

} // namespace

class TestGpsDialog : public QObject {
    Q_OBJECT
private slots:
    void modeButtonsOpenAndCloseTheServerBoxes() {
        Bench bench;
        QDialog* dialog = bench.Show("GpsDialog");
        // A fresh dialog starts in off mode with the server boxes closed.
        QCOMPARE(CheckedMode(bench), QStringLiteral("offButton"));
        QVERIFY(!ServerBoxesEnabled(bench));

        Apply(dialog, {Clicked("serverButton")});
        QVERIFY(ServerBoxesEnabled(bench));
        // Choosing server mode also moves focus into the address box.
        QCOMPARE(dialog->focusWidget(), bench.mainWindow->gpsDialog->serverAddressBox);
        Apply(dialog, {Clicked("pocButton")});
        QVERIFY(!ServerBoxesEnabled(bench));
        // Both clicks go in one Apply: passing through server mode and straight back to off must
        // leave the boxes closed.
        Apply(dialog, {Clicked("serverButton"), Clicked("offButton")});
        QVERIFY(!ServerBoxesEnabled(bench));
    }

    // The mode stays and the boxes are emptied, so a write right away would leave the radio in
    // server mode without a server: it is refused before the port opens.
    void modeSurvivesANewShowing() {
        Bench bench;
        QDialog* dialog = bench.Show("GpsDialog");
        Apply(dialog,
              {Clicked("serverButton"), Typed("serverAddressBox", "host"), Typed("serverPortBox", "80")});
        dialog->hide();
        dialog->show();
        QCOMPARE(CheckedMode(bench), QStringLiteral("serverButton"));
        QVERIFY(ServerBoxesEnabled(bench));
        // Four empty strings, one for each box in ServerBoxes order.
        QCOMPARE(ServerTexts(bench), QStringList(4, QString()));
        Apply(dialog, {Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kWritePrecheck});
        // The radio counting zero bytes is how the test sees that the refused write never reached
        // the port.
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
    }

    // The server boxes follow the checked button however it got checked.
    void modeFollowsTheCheckedButton_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("arrow keys") << "keys";
        QTest::newRow("accessibility toggle") << "toggle";
        QTest::newRow("accessibility press") << "press";
    }
    // The same three mode changes are made by whichever method the row names: Right to POC, Right
    // to server, then Left back to POC.
    void modeFollowsTheCheckedButton() {
        QFETCH(QString, how);
        Bench bench;
        bench.Show("GpsDialog");
        GpsDialog* gps = bench.mainWindow->gpsDialog;
        // Key clicks go to QApplication::focusWidget, so the dialog must be the active window
        // before any arrow key is sent.
        QVERIFY(QTest::qWaitForWindowActive(gps));
        // For "keys" the button argument is ignored: the arrow goes to whichever widget has focus,
        // so the caller must put focus on the neighbouring button first. The other two methods run
        // the accessibility action on the button itself.
        const auto select = [&](QRadioButton* button, Qt::Key arrow) {
            if (how == "keys") {
                QTest::keyClick(QApplication::focusWidget(), arrow);
                return;
            }
            const QString action = how == "toggle" ? QAccessibleActionInterface::toggleAction()
                                                   : QAccessibleActionInterface::pressAction();
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(action);
        };
        // Right arrow from off must check POC, and a second Right must check server.
        gps->offButton->setFocus();
        select(gps->pocButton, Qt::Key_Right);
        // QTRY_COMPARE retries for a while, so a check that arrives through the event loop still
        // counts.
        QTRY_COMPARE(CheckedMode(bench), QStringLiteral("pocButton"));
        select(gps->serverButton, Qt::Key_Right);
        QTRY_COMPARE(CheckedMode(bench), QStringLiteral("serverButton"));
        QVERIFY(ServerBoxesEnabled(bench));
        // Focus is set on server again so the Left arrow starts from there, wherever the
        // accessibility actions left focus.
        gps->serverButton->setFocus();
        select(gps->pocButton, Qt::Key_Left);
        QTRY_COMPARE(CheckedMode(bench), QStringLiteral("pocButton"));
        QVERIFY(!ServerBoxesEnabled(bench));
    }

    // The mode found selects its button as a click would; the block's texts show either way.
    void readSelectsTheModeFound_data() {
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<bool>("boxesEnabled");
        // The mode byte is stored at 0x42. The row names pair 0x02 with server, 0x00 with off and
        // 0x01 with POC.
        QTest::newRow("server mode opens the boxes") << 0x02 << "offButton"
                                                     << "serverButton" << true;
        QTest::newRow("off closes them") << 0x00 << "serverButton"
                                         << "offButton" << false;
        QTest::newRow("POC closes them") << 0x01 << "serverButton"
                                         << "pocButton" << false;
        // A value outside those three leaves the button clicked before the read checked, and the
        // boxes stay open with it.
        QTest::newRow("unknown mode changes nothing") << 0x07 << "serverButton"
                                                      << "serverButton" << true;
    }
    void readSelectsTheModeFound() {
        QFETCH(int, storedMode);
        QFETCH(QString, selectedBefore);
        QFETCH(QString, selectedAfter);
        QFETCH(bool, boxesEnabled);
        Bench bench;
        bench.radio.setMemory(0x42, {static_cast<uint8_t>(storedMode)});
        // The block at 0x80 holds a counted "address,port" text, 19 bytes of 0xFF, the counted
        // phone, 3 bytes of 0xFF and the counted terminal id. The expected texts show the
        // comma-joined field split into two boxes and the phone's leading 0 dropped.
        const QByteArray block = Counted("host.cn,7000") + QByteArray(19, '\xFF') + Counted("013800138000") +
                                 QByteArray(3, '\xFF') + Counted("T1");
        bench.radio.setMemory(0x80, {block.begin(), block.end()});
        QDialog* dialog = bench.Show("GpsDialog");
        // Clicking selectedBefore first starts each row from a mode other than the one the read
        // will select, except in the unknown-mode row.
        Apply(dialog, {Clicked(selectedBefore), Clicked("readButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kReadOk});
        QCOMPARE(CheckedMode(bench), selectedAfter);
        QCOMPARE(ServerBoxesEnabled(bench), boxesEnabled);
        QCOMPARE(ServerTexts(bench), (QStringList{"host.cn", "7000", "13800138000", "T1"}));
        // Focus moves to the address box only when the read actually switched the dialog into
        // server mode, as a click on the server button does.
        if (selectedBefore != selectedAfter && boxesEnabled)
            QCOMPARE(dialog->focusWidget(), bench.mainWindow->gpsDialog->serverAddressBox);
    }
};

QTEST_MAIN(TestGpsDialog)
#include "tst_gps_dialog.moc"
