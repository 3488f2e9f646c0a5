// The main window driven through its real widgets with key and mouse events.
#include "protocol/messages.h"
#include "ui/apn_dialog.h"
#include "ui/boot_message_dialog.h"
#include "ui/dealer_password_dialog.h"
#include "ui/gauge.h"
#include "ui/gps_dialog.h"
#include "ui/keyfilter.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/url_dialog.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace pttprog;
using test::FakeSerialPorts;
using test::RecordedMessages;

namespace {

// A keystroke as the tests type it: a key with its text and modifiers.
struct Keystroke {
    // Defaults to Key_unknown so a keystroke can carry only text, as the rows typing "中" do; the
    // filters are then judged by the event's text, not its key code.
    Qt::Key key = Qt::Key_unknown;
    // The text the key event delivers: a control code such as "\x16" for Ctrl+V, "\b" for
    // Backspace, or empty for keys that type nothing, such as the Left arrow.
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Letters map to Key_A through Key_Z by their offset from 'A' after upper-casing; 'x' gives Key_A
// + ('X' - 'A') = Key_A + 23 = Key_X. Other characters use their Unicode value, which for ASCII
// digits and space equals Qt's key code ('2' is 0x32, Key_2; ' ' is 0x20, Key_Space). The text
// keeps the character's own case, and modifiers stay NoModifier.
Keystroke Typed(char character) {
    const QChar c = QLatin1Char(character);
    const Qt::Key key =
        c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A')) : Qt::Key(c.unicode());
    return {key, QString(c)};
}

// Sends a press and a release carrying the row's own text and modifiers, so any key can deliver
// any text, which QTest::keyClick with a bare key would not allow.
void Type(QWidget* box, const Keystroke& keystroke) {
    QTest::sendKeyEvent(QTest::Click, box, keystroke.key, keystroke.text, keystroke.modifiers);
}

// Delivers text the way an input method commits a finished composition, without key events, so the
// widgets' handling of committed text is tested apart from their key filters.
void CommitInputMethodText(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

// Registers Keystroke with Qt's meta-type system; QTest::addColumn<Keystroke> and QFETCH need
// this, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Keystroke)

class TestMainWindow : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSerialPorts> ports_;
    // Built fresh by Start in each test and destroyed in cleanup, so no focus, text or port state
    // carries over from one test to the next.
    std::unique_ptr<MainWindow> window_;
    // An optional, so init can build a new recorder for each test and cleanup can destroy it;
    // Messages reads it, so it is only valid between the two.
    std::optional<RecordedMessages> messages_;

    // Keeps the fake port source in ports_ so tests can Replug devices after the window exists,
    // then waits for the window to become active, because focus checks and key events need an
    // active window.
    void Start(QStringList systemPorts = {}, QStringList givenPorts = {}) {
        ports_ = std::make_shared<FakeSerialPorts>(std::move(systemPorts));
        window_ = std::make_unique<MainWindow>(MainWindowSetup{std::move(givenPorts), ports_, {}});
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // Looks the box up by object name; the result is null when no child has that name.
    QLineEdit* Box(const QString& name) const { return window_->findChild<QLineEdit*>(name); }
    QStringList Messages() const { return messages_->texts; }
    // Gives an empty name when nothing has focus, so a comparison against an expected name fails
    // instead of dereferencing null.
    QString FocusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    }
    QStringList ComboItems() const { return test::PortEntries(*window_); }

private slots:
    void init() { messages_.emplace(); }
    // Destroys the window before the port source and the message recorder it was built with.
    void cleanup() {
        window_.reset();
        ports_.reset();
        messages_.reset();
    }

    // minimumSize equal to maximumSize means the window cannot be resized; the dealer password
    // starts as "470258" and, in Password mode, shows as six asterisks.
    void startsWithTheDesignedWindow() {
        Start();
        QCOMPARE(window_->windowTitle(), QStringLiteral("CDMA写码"));
        QCOMPARE(window_->frameGeometry().size(), QSize(493, 507));
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window_->palette().color(QPalette::Window), QColor(91, 246, 61));
        QCOMPARE(FocusName(), QStringLiteral("writeButton"));
        QVERIFY(window_->urlButton->isHidden());
        QVERIFY(window_->bootMessageButton->isHidden());
        QCOMPARE(window_->dealerPasswordBox->text(), QStringLiteral("470258"));
        QCOMPARE(window_->dealerPasswordBox->echoMode(), QLineEdit::Password);
        QCOMPARE(window_->dealerPasswordBox->displayText(), QStringLiteral("******"));
        // All four octet boxes start holding "0", not empty.
        for (QLineEdit* octet : {window_->ipOctetBoxes[0], window_->ipOctetBoxes[1], window_->ipOctetBoxes[2],
                                 window_->ipOctetBoxes[3]})
            QCOMPARE(octet->text(), QStringLiteral("0"));
        QVERIFY(window_->phoneOffButton->isChecked());
        QVERIFY(!window_->phoneOnButton->isChecked());
        QVERIFY(!window_->newDealerPasswordCheck->isChecked());
        QVERIFY(!window_->newDealerPasswordBox->isEnabled());
        // The gauge starts empty on a scale of 71 steps.
        QCOMPARE(window_->progressGauge->MaxValue(), 71);
        QCOMPARE(window_->progressGauge->Progress(), 0);
        QCOMPARE(window_->progressGauge->ForeColor(), QColor(Qt::blue));
        // These geometries pin widgets to their designed pixel positions within the fixed layout.
        QCOMPARE(window_->versionLabel->geometry(), QRect(80, 8, 277, 28));
        QCOMPARE(window_->ipDotLabels[2]->geometry(), QRect(296, 160, 10, 19));
        QCOMPARE(window_->phoneOffButton->geometry(), QRect(96, 16, 41, 17));
        QCOMPARE(window_->bootMessageButton->geometry(), QRect(360, 328, 105, 41));
        // 批量写码 in the right-hand column, on the row of the buttons it shares a font with.
        QCOMPARE(window_->stationButton->geometry(), QRect(360, 376, 105, 41));
        QCOMPARE(window_->stationButton->text(), QStringLiteral("批量写码"));
        QCOMPARE(window_->stationButton->font(), window_->writeButton->font());
        QVERIFY(window_->stationButton->isVisible());
    }

    // Requires every dialog to be a child of the window, appearing in children() in the listed
    // order; a dialog missing from the list gets indexOf -1, which fails position > previous even
    // for the first one, since -1 > -1 is false.
    void createsTheDialogsAfterTheMainWindow() {
        Start();
        const QList<QDialog*> dialogs{window_->dealerPasswordDialog, window_->urlDialog, window_->apnDialog,
                                      window_->gpsDialog, window_->bootMessageDialog};
        const QStringList captions{"经销商密码修改", "URL设置", "APN设置", "GPS设置", "开机信息"};
        const QList<QObject*> children = window_->children();
        // Starts below any valid index, so the first dialog may sit at position 0.
        qsizetype previous = -1;
        for (qsizetype i = 0; i < dialogs.size(); ++i) {
            QVERIFY(dialogs[i]);
            QCOMPARE(dialogs[i]->windowTitle(), captions[i]);
            QVERIFY(!dialogs[i]->isVisible());
            const qsizetype position = children.indexOf(dialogs[i]);
            QVERIFY(position > previous);
            previous = position;
        }
    }

    // Each box's accessible name is its label's text; the four octets are told apart by a number
    // from 1 to 4.
    void boxesCarryTheirLabelsAsAccessibleNames() {
        Start();
        const QList<QPair<QWidget*, QString>> expected{{window_->dealerPasswordBox, "经销商密码"},
                                                       {window_->portBox, "通讯端口"},
                                                       {window_->ipOctetBoxes[0], "IP地址 1"},
                                                       {window_->ipOctetBoxes[1], "IP地址 2"},
                                                       {window_->ipOctetBoxes[2], "IP地址 3"},
                                                       {window_->ipOctetBoxes[3], "IP地址 4"},
                                                       {window_->accountBox, "账号"},
                                                       {window_->passwordBox, "密码"},
                                                       {window_->newDealerPasswordBox, "经销商新密码"}};
        for (const auto& [widget, name] : expected)
            QCOMPARE(widget->accessibleName(), name);
    }

    // Walks the focus chain once around, from writeButton back to it, recording only the names
    // listed, so widgets outside the form (group boxes, dialogs) do not break the comparison of
    // order.
    void tabOrderFollowsTheForm() {
        Start();
        const QStringList expected{"writeButton",   "portBox",           "ipOctetBox1",
                                   "ipOctetBox2",   "ipOctetBox3",       "ipOctetBox4",
                                   "accountBox",    "passwordBox",       "readButton",
                                   "clearButton",   "dealerPasswordBox", "dealerPasswordButton",
                                   "phoneOnButton", "phoneOffButton",    "newDealerPasswordBox",
                                   "apnButton",     "gpsButton",         "newDealerPasswordCheck",
                                   "urlButton",     "bootMessageButton", "stationButton"};
        QStringList chain;
        QWidget* widget = window_->writeButton;
        // A do-while, so writeButton itself is recorded first before the walk reaches it again.
        do {
            if (expected.contains(widget->objectName()))
                chain.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != window_->writeButton);
        QCOMPARE(chain, expected);
    }

    // Three digits trigger the range check: over 255 ("300", "256", "999") shows kOctetRange,
    // empties the box and keeps focus; 255 and 000 pass and focus moves on, from the fourth octet
    // to accountBox. Two digits ("25") are not checked and focus stays.
    void octetKeyUpChecksTheThirdDigit_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("refused");
        QTest::newRow("octet 1 300") << "ipOctetBox1"
                                     << "300"
                                     << ""
                                     << "ipOctetBox1" << true;
        QTest::newRow("octet 1 255") << "ipOctetBox1"
                                     << "255"
                                     << "255"
                                     << "ipOctetBox2" << false;
        QTest::newRow("octet 1 25") << "ipOctetBox1"
                                    << "25"
                                    << "25"
                                    << "ipOctetBox1" << false;
        QTest::newRow("octet 2 000") << "ipOctetBox2"
                                     << "000"
                                     << "000"
                                     << "ipOctetBox3" << false;
        QTest::newRow("octet 3 128") << "ipOctetBox3"
                                     << "128"
                                     << "128"
                                     << "ipOctetBox4" << false;
        QTest::newRow("octet 4 192") << "ipOctetBox4"
                                     << "192"
                                     << "192"
                                     << "accountBox" << false;
        QTest::newRow("octet 4 256") << "ipOctetBox4"
                                     << "256"
                                     << ""
                                     << "ipOctetBox4" << true;
        QTest::newRow("octet 4 999") << "ipOctetBox4"
                                     << "999"
                                     << ""
                                     << "ipOctetBox4" << true;
    }
    void octetKeyUpChecksTheThirdDigit() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QFETCH(bool, refused);
        Start();
        QLineEdit* octet = Box(box);
        octet->clear();
        octet->setFocus();

        // Latin-1 bytes, so chopped(1) and back() split off one ASCII digit; "300" is typed as
        // "30", then '0' pressed and released separately.
        const QByteArray keys = typed.toLatin1();
        QTest::keyClicks(octet, QString::fromLatin1(keys.chopped(1)));
        QTest::keyPress(octet, keys.back());
        QVERIFY(Messages().isEmpty()); // the check runs on the release only
        // Only now, on the third digit's release, should the check run and any focus move happen.
        QTest::keyRelease(octet, keys.back());

        QCOMPARE(Messages(), refused ? QStringList{msg::kOctetRange} : QStringList{});
        QCOMPARE(octet->text(), text);
        QCOMPARE(FocusName(), focus);
    }

    // After "192" focus jumps to the second box with its "0" selected, so typing "168" replaces it
    // instead of appending to make "0168"; the third digit then moves focus to box 3.
    void nextOctetIsSelectedForOverwriting() {
        Start();
        window_->ipOctetBoxes[0]->clear();
        window_->ipOctetBoxes[0]->setFocus();
        QTest::keyClicks(window_->ipOctetBoxes[0], "192");
        QTest::keyClicks(QApplication::focusWidget(), "168");
        QCOMPARE(window_->ipOctetBoxes[1]->text(), QStringLiteral("168"));
        QCOMPARE(FocusName(), QStringLiteral("ipOctetBox3"));
    }

    // The Tab's release lands on the second box after focus has moved there; even though that box
    // holds "300", no message appears, and leaving the first box by Tab does not check or clear
    // its "300" either.
    void tabReleaseNeverChecks() {
        Start();
        window_->ipOctetBoxes[0]->setText("300");
        window_->ipOctetBoxes[1]->setText("300");
        window_->ipOctetBoxes[0]->setFocus();
        QTest::keyClick(window_->ipOctetBoxes[0], Qt::Key_Tab);
        QTest::keyRelease(window_->ipOctetBoxes[1], Qt::Key_Tab);
        QVERIFY(Messages().isEmpty());
        QCOMPARE(window_->ipOctetBoxes[0]->text(), QStringLiteral("300"));
        QCOMPARE(FocusName(), QStringLiteral("ipOctetBox2"));
    }

    // In an octet a digit is inserted; any other character acts as Backspace at the caret: "12"
    // with the caret at 1 and 'x' becomes "2", and with the caret at 0 nothing is deleted. Delete
    // ("\x7f") keeps its forward delete, "12" at 0 becoming "2", and the Left arrow, with no text,
    // changes nothing.
    void octetFilterTurnsOtherKeysIntoBackspace_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<Keystroke>("keystroke");
        QTest::addColumn<QString>("result");
        QTest::newRow("digit typed") << "1" << 1 << Typed('2') << "12";
        QTest::newRow("letter at end") << "12" << 2 << Typed('a') << "1";
        QTest::newRow("letter in the middle") << "12" << 1 << Typed('x') << "2";
        QTest::newRow("letter at start") << "12" << 0 << Typed('x') << "12";
        QTest::newRow("space") << "12" << 2 << Typed(' ') << "1";
        QTest::newRow("ctrl+v") << "12" << 2 << Keystroke{Qt::Key_V, "\x16", Qt::ControlModifier} << "1";
        QTest::newRow("ctrl+c") << "12" << 2 << Keystroke{Qt::Key_C, "\x03", Qt::ControlModifier} << "1";
        QTest::newRow("chinese") << "12" << 2 << Keystroke{Qt::Key_unknown, "中"} << "1";
        QTest::newRow("backspace") << "12" << 2 << Keystroke{Qt::Key_Backspace, "\b"} << "1";
        QTest::newRow("delete is no character") << "12" << 0 << Keystroke{Qt::Key_Delete, "\x7f"} << "2";
        QTest::newRow("left arrow is no character") << "12" << 2 << Keystroke{Qt::Key_Left, ""} << "12";
    }
    void octetFilterTurnsOtherKeysIntoBackspace() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(Keystroke, keystroke);
        QFETCH(QString, result);
        Start();
        // A paste would show up as "99"; the Ctrl+V row expects "1", so the filter turns the paste
        // into a Backspace.
        QGuiApplication::clipboard()->setText("99");
        // Each row runs against all four octets, since they share the same filter.
        for (QLineEdit* octet : {window_->ipOctetBoxes[0], window_->ipOctetBoxes[1], window_->ipOctetBoxes[2],
                                 window_->ipOctetBoxes[3]}) {
            octet->setFocus();
            octet->setText(text);
            octet->setCursorPosition(caret);
            Type(octet, keystroke);
            QCOMPARE(octet->text(), result);
        }
        // None of these rows ends a three-digit entry, so the range check never fires.
        QVERIFY(Messages().isEmpty());
    }

    // Committed text is filtered character by character: digits are inserted, any other character
    // deletes before the caret; on "12", "3中" inserts 3 to give "123" and then deletes it back to
    // "12", and "中文" deletes twice, leaving "".
    void octetFilterAppliesToInputMethodText_data() {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("result");
        QTest::newRow("digits pass") << "34"
                                     << "1234";
        QTest::newRow("chinese deletes before the caret") << "中"
                                                          << "1";
        QTest::newRow("a digit then a refused one") << "3中"
                                                    << "12";
        QTest::newRow("two refused") << "中文"
                                     << "";
    }
    void octetFilterAppliesToInputMethodText() {
        QFETCH(QString, committed);
        QFETCH(QString, result);
        Start();
        // findChild gives null when the box has no TypingLimit, and deleting null does nothing.
        delete window_->ipOctetBoxes[0]->findChild<TypingLimit*>(); // room for the committed digits
        window_->ipOctetBoxes[0]->setFocus();
        window_->ipOctetBoxes[0]->setText("12");
        CommitInputMethodText(window_->ipOctetBoxes[0], committed);
        QCOMPARE(window_->ipOctetBoxes[0]->text(), result);
    }

    // These boxes take printable ASCII, tilde and space included; non-ASCII such as "é" or "中" is
    // dropped, and control codes other than paste and Backspace (Ctrl+A, Escape) leave the "a" as
    // it was. Ctrl+V still pastes the clipboard's "x y".
    void printableBoxesDropOtherCodes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Keystroke>("keystroke");
        QTest::addColumn<QString>("result");
        for (const char* box : {"accountBox", "passwordBox", "newDealerPasswordBox", "dealerPasswordBox"}) {
            const QString name = box;
            QTest::addRow("%s letter", box) << name << Typed('b') << "ab";
            QTest::addRow("%s space", box) << name << Typed(' ') << "a ";
            QTest::addRow("%s chinese", box) << name << Keystroke{Qt::Key_unknown, "中"} << "a";
        }
        QTest::newRow("tilde") << "accountBox" << Keystroke{Qt::Key_AsciiTilde, "~"} << "a~";
        QTest::newRow("accented letter") << "accountBox" << Keystroke{Qt::Key_Eacute, "é"} << "a";
        QTest::newRow("ctrl+v pastes")
            << "accountBox" << Keystroke{Qt::Key_V, "\x16", Qt::ControlModifier} << "ax y";
        QTest::newRow("ctrl+a dropped")
            << "accountBox" << Keystroke{Qt::Key_A, "\x01", Qt::ControlModifier} << "a";
        QTest::newRow("escape dropped") << "accountBox" << Keystroke{Qt::Key_Escape, "\x1b"} << "a";
        QTest::newRow("backspace") << "passwordBox" << Keystroke{Qt::Key_Backspace, "\b"} << "";
    }
    void printableBoxesDropOtherCodes() {
        QFETCH(QString, box);
        QFETCH(Keystroke, keystroke);
        QFETCH(QString, result);
        Start();
        QGuiApplication::clipboard()->setText("x y");
        // The new-password box stays disabled, taking no keys, until this check is on.
        window_->newDealerPasswordCheck->setChecked(true);
        QLineEdit* edit = Box(box);
        edit->setFocus();
        edit->setText("a");
        Type(edit, keystroke);
        QCOMPARE(edit->text(), result);
    }

    // Unlike an octet, a refused committed character is dropped without deleting anything: "x中y"
    // on "a" gives "axy".
    void printableBoxesDropInputMethodTextOutsideTheSet_data() {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("result");
        QTest::newRow("ascii passes") << "bc"
                                      << "abc";
        QTest::newRow("chinese dropped") << "中文"
                                         << "a";
        QTest::newRow("mixed keeps the ascii") << "x中y"
                                               << "axy";
        QTest::newRow("control code dropped") << "\x01"
                                              << "a";
    }
    void printableBoxesDropInputMethodTextOutsideTheSet() {
        QFETCH(QString, committed);
        QFETCH(QString, result);
        Start();
        window_->accountBox->setFocus();
        window_->accountBox->setText("a");
        CommitInputMethodText(window_->accountBox, committed);
        QCOMPARE(window_->accountBox->text(), result);
    }

    void emptyOctetBecomesZeroOnLeaving_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("byMouse");
        for (const char* box : {"ipOctetBox1", "ipOctetBox2", "ipOctetBox3", "ipOctetBox4"}) {
            QTest::addRow("%s by tab", box) << QString(box) << false;
            QTest::addRow("%s by mouse", box) << QString(box) << true;
        }
    }
    // Backspace removes the starting "0" to leave the box empty; leaving it by Tab or by clicking
    // another box must put "0" back.
    void emptyOctetBecomesZeroOnLeaving() {
        QFETCH(QString, box);
        QFETCH(bool, byMouse);
        Start();
        QLineEdit* octet = Box(box);
        octet->setFocus();
        QTest::keyClick(octet, Qt::Key_Backspace);
        QCOMPARE(octet->text(), QString());
        if (byMouse)
            QTest::mouseClick(window_->passwordBox, Qt::LeftButton);
        else
            QTest::keyClick(octet, Qt::Key_Tab);
        QVERIFY(!octet->hasFocus());
        QCOMPARE(octet->text(), QStringLiteral("0"));
    }

    // A FocusOut for the window being deactivated leaves an emptied octet empty; only leaving it
    // for another widget in the window fills in "0".
    void windowLosingActivationIsNoExit() {
        Start();
        window_->ipOctetBoxes[2]->setFocus();
        window_->ipOctetBoxes[2]->clear();
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(window_->ipOctetBoxes[2], &deactivated);
        QCOMPARE(window_->ipOctetBoxes[2]->text(), QString());
    }

    // One system port is listed, so a chosen port exists that Clear has to leave alone.
    void clearEmptiesAllEightBoxes() {
        Start({"/dev/ttyUSB0"});
        QTest::mouseClick(window_->newDealerPasswordCheck, Qt::LeftButton);
        QTest::mouseClick(window_->phoneOnButton, Qt::LeftButton);
        const QList<QLineEdit*> boxes{window_->ipOctetBoxes[0],      window_->ipOctetBoxes[1],
                                      window_->ipOctetBoxes[2],      window_->ipOctetBoxes[3],
                                      window_->accountBox,           window_->passwordBox,
                                      window_->newDealerPasswordBox, window_->dealerPasswordBox};
        for (QLineEdit* box : boxes)
            box->setText("1");

        QTest::mouseClick(window_->clearButton, Qt::LeftButton);

        // Clear empties all eight text boxes, the dealer password included, but keeps the check
        // box, the radio choice and the chosen port.
        for (QLineEdit* box : boxes)
            QCOMPARE(box->text(), QString());
        QVERIFY(window_->newDealerPasswordCheck->isChecked());
        QVERIFY(window_->phoneOnButton->isChecked());
        QCOMPARE(window_->portBox->currentText(), QStringLiteral("/dev/ttyUSB0"));
    }

    // Turning the check off both disables the box and throws its text away, so turning it on again
    // does not bring "1234" back.
    void checkBoxEnablesAndEmptiesNewPassword() {
        Start();
        QTest::mouseClick(window_->newDealerPasswordCheck, Qt::LeftButton);
        QVERIFY(window_->newDealerPasswordBox->isEnabled());
        window_->newDealerPasswordBox->setFocus();
        QTest::keyClicks(window_->newDealerPasswordBox, "1234");
        QCOMPARE(window_->newDealerPasswordBox->text(), QStringLiteral("1234"));

        QTest::mouseClick(window_->newDealerPasswordCheck, Qt::LeftButton);
        QVERIFY(!window_->newDealerPasswordBox->isEnabled());
        QCOMPARE(window_->newDealerPasswordBox->text(), QString());

        QTest::mouseClick(window_->newDealerPasswordCheck, Qt::LeftButton);
        QVERIFY(window_->newDealerPasswordBox->isEnabled());
        QCOMPARE(window_->newDealerPasswordBox->text(), QString());
    }

    // Ports named on the command line come first, then the system's; a port in both is listed
    // once, in its given place: system {USB0, USB1} with given {USB1} gives {USB1, USB0}. Nothing
    // listed gives index -1.
    void portListFromTheSystemAndTheCommandLine_data() {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no ports") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("system ports") << QStringList{"/dev/ttyS1", "/dev/ttyUSB0"} << QStringList{}
                                      << QStringList{"/dev/ttyS1", "/dev/ttyUSB0"};
        QTest::newRow("given port first") << QStringList{"/dev/ttyUSB0"} << QStringList{"/dev/pts/7"}
                                          << QStringList{"/dev/pts/7", "/dev/ttyUSB0"};
        QTest::newRow("given ports only") << QStringList{} << QStringList{"/dev/pts/7", "/dev/pts/8"}
                                          << QStringList{"/dev/pts/7", "/dev/pts/8"};
        QTest::newRow("given port also listed")
            << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"} << QStringList{"/dev/ttyUSB1"}
            << QStringList{"/dev/ttyUSB1", "/dev/ttyUSB0"};
    }
    void portListFromTheSystemAndTheCommandLine() {
        QFETCH(QStringList, system);
        QFETCH(QStringList, given);
        QFETCH(QStringList, items);
        Start(system, given);
        QCOMPARE(ComboItems(), items);
        QCOMPARE(window_->portBox->currentIndex(), items.isEmpty() ? -1 : 0);
        // value(0) on an empty list gives an empty string, matching the empty combo's current
        // text.
        QCOMPARE(window_->portBox->currentText(), items.value(0));
        QVERIFY(!window_->portBox->isEditable());
    }

    // Devices arriving and leaving keep the user's port chosen; one that leaves is replaced by
    // none, not even by itself coming back, until the user chooses again.
    void deviceChangeKeepsTheChosenPort() {
        // Items are pts/7, USB0, USB1 with index 0 chosen; two Down presses move the choice to
        // USB1.
        Start({"/dev/ttyUSB0", "/dev/ttyUSB1"}, {"/dev/pts/7"});
        QTest::keyClick(window_->portBox, Qt::Key_Down);
        QTest::keyClick(window_->portBox, Qt::Key_Down);
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/ttyUSB1"));

        // ACM0 lands ahead of USB0, moving USB1 from index 2 to 3; the choice follows the path,
        // not the index.
        ports_->Replug({"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"});
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/ttyUSB1"));
        ports_->Replug({"/dev/ttyUSB1"});
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/ttyUSB1"));

        // USB1 leaves: nothing is chosen (index -1), and its return two lines down does not choose
        // it again.
        ports_->Replug({"/dev/ttyUSB0"});
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyUSB0"}));
        QCOMPARE(window_->portBox->currentIndex(), -1);
        QCOMPARE(window_->chosenPort(), QString());
        ports_->Replug({"/dev/ttyUSB0", "/dev/ttyUSB1"});
        QCOMPARE(window_->portBox->currentIndex(), -1);

        // Down from index -1 chooses the first entry, the given pts/7; removing every system port
        // keeps a given port listed and chosen.
        QTest::keyClick(window_->portBox, Qt::Key_Down);
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/pts/7"));
        ports_->Replug({});
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/pts/7"));
    }

    // With nothing listed at start, the first port to arrive is chosen, as at start-up.
    void firstPortArrivingAfterAnEmptyStartIsChosen() {
        Start();
        QCOMPARE(window_->portBox->currentIndex(), -1);
        // From index -1 with an empty start, the first arrival, USB0, is chosen, whereas after a
        // chosen port has left the index stays -1.
        ports_->Replug({"/dev/ttyUSB0", "/dev/ttyUSB1"});
        QCOMPARE(window_->chosenPort(), QStringLiteral("/dev/ttyUSB0"));
    }

    // Tab into the telephone group lands on the checked button, and leaves the group after it.
    void tabIntoTheTelephoneGroupLandsOnTheCheckedButton_data() {
        QTest::addColumn<bool>("phoneOn");
        QTest::newRow("off checked") << false;
        QTest::newRow("on checked") << true;
    }
    void tabIntoTheTelephoneGroupLandsOnTheCheckedButton() {
        QFETCH(bool, phoneOn);
        Start();
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Clicking sets which radio button is checked; the dealer password button comes just
        // before the telephone group in the tab order, so one Tab must reach the checked button,
        // whichever it is.
        QTest::mouseClick(phoneOn ? window_->phoneOnButton : window_->phoneOffButton, Qt::LeftButton);
        window_->dealerPasswordButton->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), phoneOn ? window_->phoneOnButton : window_->phoneOffButton);
        // Enables newDealerPasswordBox, which follows the group in the tab order; a disabled box
        // could not take focus, so Tab would go elsewhere. Landing there shows Tab skipped the
        // group's other button.
        window_->newDealerPasswordCheck->setChecked(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window_->newDealerPasswordBox);
    }

    // Every caption fits its designed bounds in the font it gets here: its width whole, and the
    // letters above the baseline (line spacing below may pass the bounds, as on Windows).
    void captionsFitTheirBounds() {
        // Checks the width against the text's bounding rectangle and the height against the font's
        // ascent only; the failure message names the font family, since whether a caption fits
        // depends on the font installed.
        Start();
        for (const QLabel* label : window_->findChildren<QLabel*>()) {
            const QRect needed = label->fontMetrics().boundingRect(label->text());
            QVERIFY2(needed.width() <= label->width() && label->fontMetrics().ascent() <= label->height(),
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6 (%7)")
                                    .arg(label->objectName(), label->text())
                                    .arg(needed.width())
                                    .arg(label->fontMetrics().ascent())
                                    .arg(label->width())
                                    .arg(label->height())
                                    .arg(QFontInfo(label->font()).family())));
        }
    }

    void qtTextsAreChinese() {
        // The test run installs Chinese as the program does, from the catalogues it embeds.
        QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok);
        // Qt's own standard button texts come from the installed Chinese catalogue, so Ok reads
        // 确定.
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }

    // Each entry stays the device path; what the port is shows as its tooltip, and follows a
    // replug. A path too long for the box shows whole in the tooltip, which the closed box
    // shows for its chosen entry.
    void portEntriesCarryTheirDescriptionAsTooltip() {
        const QString byId = QStringLiteral("/dev/serial/by-id/usb-1a86_USB2.0-Serial-if00-port0");
        const QString byPath = QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
        const QMap<QString, QString> descriptions{{"/dev/ttyS1", "built-in serial port"},
                                                  {"/dev/ttyUSB0", "QinHeng CH340 (1a86:7523)"},
                                                  {"/dev/ttyUSB1", "FTDI FT232R (0403:6001)"},
                                                  {byId, "QinHeng CH340 (1a86:7523)"}};
        // The fake port source also carries a description per path; the window is built without
        // Start, since reading item data needs no shown window.
        ports_ = std::make_shared<FakeSerialPorts>(QStringList{"/dev/ttyS1", "/dev/ttyUSB0"}, descriptions);
        window_ = std::make_unique<MainWindow>(MainWindowSetup{{"/dev/pts/7"}, ports_, {}});
        const auto tooltips = [this] {
            QStringList texts;
            for (int i = 0; i < window_->portBox->count(); ++i)
                texts.append(window_->portBox->itemData(i, Qt::ToolTipRole).toString());
            return texts;
        };
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyS1", "/dev/ttyUSB0"}));
        // The given pts/7 has no description, so its tooltip is empty; each system port's tooltip
        // is its description alone.
        QCOMPARE(tooltips(), (QStringList{"", "built-in serial port", "QinHeng CH340 (1a86:7523)"}));

        ports_->Replug({"/dev/ttyUSB1", byId, byPath});
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyUSB1", byId, byPath}));
        // ttyUSB1 shows only its description, the long by-id path shows itself then its
        // description after a newline, and the by-path port, with no description, shows just its
        // path.
        QCOMPARE(tooltips(),
                 (QStringList{"", "FTDI FT232R (0403:6001)", byId + "\nQinHeng CH340 (1a86:7523)", byPath}));
        // The closed box's own tooltip is that of its chosen entry, empty while that is pts/7;
        // choosing index 2 shows byId's tooltip.
        QCOMPARE(window_->portBox->toolTip(), QString());
        window_->portBox->setCurrentIndex(2);
        QCOMPARE(window_->portBox->toolTip(), byId + "\nQinHeng CH340 (1a86:7523)");
    }

    // Each row pairs a button's object name with the object name of the dialog it should open.
    void dialogButtonsOpenTheirDialogsModally_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("dealer password") << "dealerPasswordButton"
                                         << "DealerPasswordDialog";
        QTest::newRow("APN") << "apnButton"
                             << "ApnDialog";
        QTest::newRow("GPS") << "gpsButton"
                             << "GpsDialog";
        QTest::newRow("URL") << "urlButton"
                             << "UrlDialog";
        QTest::newRow("boot message") << "bootMessageButton"
                                      << "BootMessageDialog";
    }
    // A zero-delay single shot only fires once an event loop runs; when the dialog opens with its
    // own modal loop, the timer runs inside it while click() has not yet returned, records the
    // active modal widget's name and rejects it so click() can return. A dialog shown without a
    // modal loop leaves opened empty and closedWhileOpen false.
    void dialogButtonsOpenTheirDialogsModally() {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        Start();
        QString opened;
        bool closedWhileOpen = false;
        // Runs inside the dialog's own loop: the click handler has not returned yet.
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            opened = modal ? modal->objectName() : QString();
            if (auto* box = qobject_cast<QDialog*>(modal)) {
                closedWhileOpen = true;
                box->reject();
            }
        });
        window_->findChild<QPushButton*>(button)->click();
        QCOMPARE(opened, dialog);
        QVERIFY(closedWhileOpen);
        // Rejecting closed the only modal widget, so none remains once click() has returned.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Creates the application and runs each private slot in turn, with init before and cleanup after
// every test and each data row.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
