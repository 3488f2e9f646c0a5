// The main window driven through its real widgets with key and mouse events.
#include "ui/apn.h"
#include "ui/beizhu.h"
#include "ui/gauge.h"
#include "ui/gps.h"
#include "ui/keyfilter.h"
#include "ui/main.h"
#include "ui/msg.h"
#include "ui/password.h"
#include "ui/startup.h"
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

const QString kOutOfRange = QStringLiteral("数值应在0~255");

// A keystroke as the tests type it: a key with its text and modifiers.
struct Keystroke {
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Keystroke Typed(char character) {
    const QChar c = QLatin1Char(character);
    const Qt::Key key =
        c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A')) : Qt::Key(c.unicode());
    return {key, QString(c)};
}

void Type(QWidget* box, const Keystroke& keystroke) {
    QTest::sendKeyEvent(QTest::Click, box, keystroke.key, keystroke.text, keystroke.modifiers);
}

void CommitInputMethodText(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace

Q_DECLARE_METATYPE(Keystroke)

class TestMainWindow : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeSerialPorts> ports_;
    std::unique_ptr<TForm1> form_;
    std::optional<RecordedMessages> messages_;

    void Start(QStringList systemPorts = {}, QStringList givenPorts = {}) {
        ports_ = std::make_shared<FakeSerialPorts>(std::move(systemPorts));
        form_ = CreateForms({std::move(givenPorts), ports_, {}});
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    QLineEdit* Box(const QString& name) const { return form_->findChild<QLineEdit*>(name); }
    QStringList Messages() const { return messages_->texts; }
    QString FocusName() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    }
    QStringList ComboItems() const {
        QStringList items;
        for (int i = 0; i < form_->ComboBox1->count(); ++i)
            items.append(form_->ComboBox1->itemText(i));
        return items;
    }

private slots:
    void init() { messages_.emplace(); }
    void cleanup() {
        form_.reset();
        ports_.reset();
        messages_.reset();
    }

    void startsWithTheDesignedWindow() {
        Start();
        QCOMPARE(Form1, form_.get());
        QCOMPARE(form_->windowTitle(), QStringLiteral("CDMA写码"));
        QCOMPARE(form_->frameGeometry().size(), QSize(493, 507));
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form_->palette().color(QPalette::Window), QColor(91, 246, 61));
        QCOMPARE(FocusName(), QStringLiteral("Button1"));
        QVERIFY(form_->Button7->isHidden());
        QVERIFY(form_->Button8->isHidden());
        QCOMPARE(form_->Edit1->text(), QStringLiteral("470258"));
        QCOMPARE(form_->Edit1->echoMode(), QLineEdit::Password);
        QCOMPARE(form_->Edit1->displayText(), QStringLiteral("******"));
        for (QLineEdit* octet : {form_->t1, form_->t2, form_->t3, form_->t4})
            QCOMPARE(octet->text(), QStringLiteral("0"));
        QVERIFY(form_->RadioButton2->isChecked());
        QVERIFY(!form_->RadioButton1->isChecked());
        QVERIFY(!form_->CheckBox1->isChecked());
        QVERIFY(!form_->t7->isEnabled());
        QCOMPARE(form_->Gauge1->MaxValue(), 71);
        QCOMPARE(form_->Gauge1->Progress(), 0);
        QCOMPARE(form_->Gauge1->ForeColor(), QColor(Qt::blue));
        QCOMPARE(form_->Label10->geometry(), QRect(80, 8, 277, 28));
        QCOMPARE(form_->Label5->geometry(), QRect(296, 160, 10, 19));
        QCOMPARE(form_->RadioButton2->geometry(), QRect(96, 16, 41, 17));
        QCOMPARE(form_->Button8->geometry(), QRect(360, 328, 105, 41));
    }

    void createsTheDialogsAfterTheMainWindow() {
        Start();
        const QList<QDialog*> dialogs{Form2, Form3, Form4, Form5, Form6};
        const QStringList captions{"经销商密码修改", "URL设置", "APN设置", "GPS设置", "开机信息"};
        const QList<QObject*> children = form_->children();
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

    void boxesCarryTheirLabelsAsAccessibleNames() {
        Start();
        const QList<QPair<QWidget*, QString>> expected{
            {form_->Edit1, "经销商密码"}, {form_->ComboBox1, "通讯端口"},
            {form_->t1, "IP地址 1"},      {form_->t2, "IP地址 2"},
            {form_->t3, "IP地址 3"},      {form_->t4, "IP地址 4"},
            {form_->t5, "账号"},          {form_->t6, "密码"},
            {form_->t7, "经销商新密码"}};
        for (const auto& [widget, name] : expected)
            QCOMPARE(widget->accessibleName(), name);
    }

    void tabOrderFollowsTheForm() {
        Start();
        const QStringList expected{"Button1", "ComboBox1", "t1",           "t2",           "t3",
                                   "t4",      "t5",        "t6",           "Button2",      "Button3",
                                   "Edit1",   "Button4",   "RadioButton1", "RadioButton2", "t7",
                                   "Button5", "Button6",   "CheckBox1",    "Button7",      "Button8"};
        QStringList chain;
        QWidget* widget = form_->Button1;
        do {
            if (expected.contains(widget->objectName()))
                chain.append(widget->objectName());
            widget = widget->nextInFocusChain();
        } while (widget != form_->Button1);
        QCOMPARE(chain, expected);
    }

    void octetKeyUpChecksTheThirdDigit_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("refused");
        QTest::newRow("t1 300") << "t1"
                                << "300"
                                << ""
                                << "t1" << true;
        QTest::newRow("t1 255") << "t1"
                                << "255"
                                << "255"
                                << "t2" << false;
        QTest::newRow("t1 25") << "t1"
                               << "25"
                               << "25"
                               << "t1" << false;
        QTest::newRow("t2 000") << "t2"
                                << "000"
                                << "000"
                                << "t3" << false;
        QTest::newRow("t3 128") << "t3"
                                << "128"
                                << "128"
                                << "t4" << false;
        QTest::newRow("t4 192") << "t4"
                                << "192"
                                << "192"
                                << "t5" << false;
        QTest::newRow("t4 256") << "t4"
                                << "256"
                                << ""
                                << "t4" << true;
        QTest::newRow("t4 999") << "t4"
                                << "999"
                                << ""
                                << "t4" << true;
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

        const QByteArray keys = typed.toLatin1();
        QTest::keyClicks(octet, QString::fromLatin1(keys.chopped(1)));
        QTest::keyPress(octet, keys.back());
        QVERIFY(Messages().isEmpty()); // the check runs on the release only
        QTest::keyRelease(octet, keys.back());

        QCOMPARE(Messages(), refused ? QStringList{kOutOfRange} : QStringList{});
        QCOMPARE(octet->text(), text);
        QCOMPARE(FocusName(), focus);
    }

    void nextOctetIsSelectedForOverwriting() {
        Start();
        form_->t1->clear();
        form_->t1->setFocus();
        QTest::keyClicks(form_->t1, "192");
        QTest::keyClicks(QApplication::focusWidget(), "168");
        QCOMPARE(form_->t2->text(), QStringLiteral("168"));
        QCOMPARE(FocusName(), QStringLiteral("t3"));
    }

    void tabReleaseNeverChecks() {
        Start();
        form_->t1->setText("300");
        form_->t2->setText("300");
        form_->t1->setFocus();
        QTest::keyClick(form_->t1, Qt::Key_Tab);
        QTest::keyRelease(form_->t2, Qt::Key_Tab);
        QVERIFY(Messages().isEmpty());
        QCOMPARE(form_->t1->text(), QStringLiteral("300"));
        QCOMPARE(FocusName(), QStringLiteral("t2"));
    }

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
        QGuiApplication::clipboard()->setText("99");
        for (QLineEdit* octet : {form_->t1, form_->t2, form_->t3, form_->t4}) {
            octet->setFocus();
            octet->setText(text);
            octet->setCursorPosition(caret);
            Type(octet, keystroke);
            QCOMPARE(octet->text(), result);
        }
        QVERIFY(Messages().isEmpty());
    }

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
        delete form_->t1->findChild<TypingLimit*>(); // room for the committed digits
        form_->t1->setFocus();
        form_->t1->setText("12");
        CommitInputMethodText(form_->t1, committed);
        QCOMPARE(form_->t1->text(), result);
    }

    void printableBoxesDropOtherCodes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<Keystroke>("keystroke");
        QTest::addColumn<QString>("result");
        for (const char* box : {"t5", "t6", "t7", "Edit1"}) {
            const QString name = box;
            QTest::addRow("%s letter", box) << name << Typed('b') << "ab";
            QTest::addRow("%s space", box) << name << Typed(' ') << "a ";
            QTest::addRow("%s chinese", box) << name << Keystroke{Qt::Key_unknown, "中"} << "a";
        }
        QTest::newRow("tilde") << "t5" << Keystroke{Qt::Key_AsciiTilde, "~"} << "a~";
        QTest::newRow("accented letter") << "t5" << Keystroke{Qt::Key_Eacute, "é"} << "a";
        QTest::newRow("ctrl+v pastes") << "t5" << Keystroke{Qt::Key_V, "\x16", Qt::ControlModifier} << "ax y";
        QTest::newRow("ctrl+a dropped") << "t5" << Keystroke{Qt::Key_A, "\x01", Qt::ControlModifier} << "a";
        QTest::newRow("escape dropped") << "t5" << Keystroke{Qt::Key_Escape, "\x1b"} << "a";
        QTest::newRow("backspace") << "t6" << Keystroke{Qt::Key_Backspace, "\b"} << "";
    }
    void printableBoxesDropOtherCodes() {
        QFETCH(QString, box);
        QFETCH(Keystroke, keystroke);
        QFETCH(QString, result);
        Start();
        QGuiApplication::clipboard()->setText("x y");
        form_->CheckBox1->setChecked(true);
        QLineEdit* edit = Box(box);
        edit->setFocus();
        edit->setText("a");
        Type(edit, keystroke);
        QCOMPARE(edit->text(), result);
    }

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
        form_->t5->setFocus();
        form_->t5->setText("a");
        CommitInputMethodText(form_->t5, committed);
        QCOMPARE(form_->t5->text(), result);
    }

    void emptyOctetBecomesZeroOnLeaving_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("byMouse");
        for (const char* box : {"t1", "t2", "t3", "t4"}) {
            QTest::addRow("%s by tab", box) << QString(box) << false;
            QTest::addRow("%s by mouse", box) << QString(box) << true;
        }
    }
    void emptyOctetBecomesZeroOnLeaving() {
        QFETCH(QString, box);
        QFETCH(bool, byMouse);
        Start();
        QLineEdit* octet = Box(box);
        octet->setFocus();
        QTest::keyClick(octet, Qt::Key_Backspace);
        QCOMPARE(octet->text(), QString());
        if (byMouse)
            QTest::mouseClick(form_->t6, Qt::LeftButton);
        else
            QTest::keyClick(octet, Qt::Key_Tab);
        QVERIFY(!octet->hasFocus());
        QCOMPARE(octet->text(), QStringLiteral("0"));
    }

    void windowLosingActivationIsNoExit() {
        Start();
        form_->t3->setFocus();
        form_->t3->clear();
        QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(form_->t3, &deactivated);
        QCOMPARE(form_->t3->text(), QString());
    }

    void clearEmptiesAllEightBoxes() {
        Start({"/dev/ttyUSB0"});
        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
        QTest::mouseClick(form_->RadioButton1, Qt::LeftButton);
        const QList<QLineEdit*> boxes{form_->t1, form_->t2, form_->t3, form_->t4,
                                      form_->t5, form_->t6, form_->t7, form_->Edit1};
        for (QLineEdit* box : boxes)
            box->setText("1");

        QTest::mouseClick(form_->Button3, Qt::LeftButton);

        for (QLineEdit* box : boxes)
            QCOMPARE(box->text(), QString());
        QVERIFY(form_->CheckBox1->isChecked());
        QVERIFY(form_->RadioButton1->isChecked());
        QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("/dev/ttyUSB0"));
    }

    void checkBoxEnablesAndEmptiesNewPassword() {
        Start();
        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
        QVERIFY(form_->t7->isEnabled());
        form_->t7->setFocus();
        QTest::keyClicks(form_->t7, "1234");
        QCOMPARE(form_->t7->text(), QStringLiteral("1234"));

        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
        QVERIFY(!form_->t7->isEnabled());
        QCOMPARE(form_->t7->text(), QString());

        QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
        QVERIFY(form_->t7->isEnabled());
        QCOMPARE(form_->t7->text(), QString());
    }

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
        QCOMPARE(form_->ComboBox1->currentIndex(), items.isEmpty() ? -1 : 0);
        QCOMPARE(form_->ComboBox1->currentText(), items.value(0));
        QVERIFY(!form_->ComboBox1->isEditable());
    }

    void deviceChangeRefillsAndSelectsTheFirstPort() {
        Start({"/dev/ttyS1", "/dev/ttyUSB0"}, {"/dev/pts/7"});
        form_->ComboBox1->setCurrentIndex(2);

        ports_->Replug({"/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0"});
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0"}));
        QCOMPARE(form_->ComboBox1->currentIndex(), 0);

        ports_->Replug({});
        QCOMPARE(ComboItems(), QStringList{"/dev/pts/7"});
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
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::mouseClick(phoneOn ? form_->RadioButton1 : form_->RadioButton2, Qt::LeftButton);
        form_->Button4->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), phoneOn ? form_->RadioButton1 : form_->RadioButton2);
        form_->CheckBox1->setChecked(true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form_->t7);
    }

    // Every caption fits its designed bounds in the font it gets here: its width whole, and the
    // letters above the baseline (line spacing below may pass the bounds, as on Windows).
    void captionsFitTheirBounds() {
        Start();
        for (const QLabel* label : form_->findChildren<QLabel*>()) {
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
        QVERIFY(InstallChineseQtTexts(*qApp));
        QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }

    // Each entry stays the device path; what the port is shows as its tooltip, and follows a replug.
    void portEntriesCarryTheirDescriptionAsTooltip() {
        const QMap<QString, QString> descriptions{{"/dev/ttyS1", "built-in serial port"},
                                                  {"/dev/ttyUSB0", "QinHeng CH340 (1a86:7523)"},
                                                  {"/dev/ttyUSB1", "FTDI FT232R (0403:6001)"}};
        ports_ = std::make_shared<FakeSerialPorts>(QStringList{"/dev/ttyS1", "/dev/ttyUSB0"}, descriptions);
        form_ = CreateForms({{"/dev/pts/7"}, ports_, {}});
        const auto tooltips = [this] {
            QStringList texts;
            for (int i = 0; i < form_->ComboBox1->count(); ++i)
                texts.append(form_->ComboBox1->itemData(i, Qt::ToolTipRole).toString());
            return texts;
        };
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyS1", "/dev/ttyUSB0"}));
        QCOMPARE(tooltips(), (QStringList{"", "built-in serial port", "QinHeng CH340 (1a86:7523)"}));

        ports_->Replug({"/dev/ttyUSB1"});
        QCOMPARE(ComboItems(), (QStringList{"/dev/pts/7", "/dev/ttyUSB1"}));
        QCOMPARE(tooltips(), (QStringList{"", "FTDI FT232R (0403:6001)"}));
    }

    void dialogButtonsOpenTheirDialogsModally_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("dealer password") << "Button4"
                                         << "Form2";
        QTest::newRow("APN") << "Button5"
                             << "Form4";
        QTest::newRow("GPS") << "Button6"
                             << "Form5";
        QTest::newRow("URL") << "Button7"
                             << "Form3";
        QTest::newRow("boot message") << "Button8"
                                      << "Form6";
    }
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
        form_->findChild<QPushButton*>(button)->click();
        QCOMPARE(opened, dialog);
        QVERIFY(closedWhileOpen);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
