// The pieces the windows are built from: the gauge, the message box, the port list sources and
// the command line.
#include "serial/serialports.h"
#include "ui/appearance.h"
#include "ui/gauge.h"
#include "ui/keyfilter.h"
#include "ui/messagebox.h"
#include "ui/startup.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace pttprog;

class TestUiParts : public QObject {
    Q_OBJECT

private slots:
    // Each row sets max, then min, then progress. "kept" is the progress after it is clamped into
    // [min, max], and the percent is truncated, not rounded. For example, 1 of 0..3 gives 33 and 2
    // gives 66. In 10..20, 15 gives (15-10)/(20-10) = 50%. An empty range such as 5..5 must give
    // 0% rather than divide by zero.
    void gaugePercentage_data() {
        QTest::addColumn<int>("minValue");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << 71 << 0 << 0 << 0 << "0%";
        QTest::newRow("one third truncated") << 0 << 3 << 1 << 1 << 33 << "33%";
        QTest::newRow("two thirds truncated") << 0 << 3 << 2 << 2 << 66 << "66%";
        QTest::newRow("done") << 0 << 3 << 3 << 3 << 100 << "100%";
        QTest::newRow("half of a read") << 0 << 2 << 1 << 1 << 50 << "50%";
        QTest::newRow("one of 71") << 0 << 71 << 1 << 1 << 1 << "1%";
        QTest::newRow("offset range") << 10 << 20 << 15 << 15 << 50 << "50%";
        QTest::newRow("above the range") << 0 << 2 << 5 << 2 << 100 << "100%";
        QTest::newRow("below the range") << 10 << 20 << 3 << 10 << 0 << "0%";
        QTest::newRow("empty range") << 5 << 5 << 5 << 5 << 0 << "0%";
    }
    void gaugePercentage() {
        QFETCH(int, minValue);
        QFETCH(int, maxValue);
        QFETCH(int, progress);
        QFETCH(int, kept);
        QFETCH(int, percent);
        QFETCH(QString, text);
        // Max is set before min so that the offset rows never hold a minimum above the maximum
        // while they are being built.
        Gauge gauge;
        gauge.SetMaxValue(maxValue);
        gauge.SetMinValue(minValue);
        gauge.SetProgress(progress);
        QCOMPARE(gauge.Progress(), kept);
        QCOMPARE(gauge.PercentDone(), percent);
        QCOMPARE(gauge.Text(), text);
    }

    // Shrinking the maximum below the current progress must pull the progress down with it. Here
    // 60 becomes 3, so the gauge then reads full rather than over 100%.
    void gaugeClampsProgressWhenTheRangeShrinks() {
        Gauge gauge;
        gauge.SetMaxValue(71);
        gauge.SetProgress(60);
        gauge.SetMaxValue(3);
        QCOMPARE(gauge.Progress(), 3);
        QCOMPARE(gauge.Text(), QStringLiteral("100%"));
    }

    // The bar is 1/4 of 265 pixels wide, about 66. Pixel 5 must lie inside it in the foreground
    // colour. Pixels 80 and 260 lie past it and must keep the white background.
    void gaugePaintsItsBarInTheForegroundColour() {
        Gauge gauge;
        gauge.resize(265, 25);
        gauge.SetForeColor(Qt::blue);
        gauge.SetMaxValue(4);
        gauge.SetProgress(1);
        const QImage image = gauge.grab().toImage();
        QCOMPARE(image.pixelColor(5, 4), QColor(Qt::blue));    // inside the first quarter
        QCOMPARE(image.pixelColor(260, 4), QColor(Qt::white)); // beyond the bar
        QCOMPARE(image.pixelColor(80, 20), QColor(Qt::white)); // just past a quarter
    }

    // The number boxes that drop what they refuse, the GPS port among them.
    void digitsOnlyFilterDropsEverythingElse_data() {
        // Each row sends one key press to a box holding "12", with the cursor at the end. A digit
        // is appended, as "127". A letter, a Han character or Ctrl+V leaves "12". Backspace still
        // works and leaves "1".
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("result");
        QTest::newRow("digit") << Qt::Key_7 << "7" << 0 << "127";
        QTest::newRow("letter") << Qt::Key_A << "a" << 0 << "12";
        QTest::newRow("ctrl+v") << Qt::Key_V << "\x16" << int(Qt::ControlModifier) << "12";
        QTest::newRow("chinese") << Qt::Key_unknown << "中" << 0 << "12";
        QTest::newRow("backspace") << Qt::Key_Backspace << "\b" << 0 << "1";
    }
    void digitsOnlyFilterDropsEverythingElse() {
        QFETCH(Qt::Key, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, result);
        // The clipboard holds digits, so a Ctrl+V that slipped past the filter would show up as
        // "1299" rather than being hidden by a non-digit clipboard.
        QGuiApplication::clipboard()->setText("99");
        QLineEdit box;
        InstallKeyFilter(DigitsOnly(), &box, {&box});
        box.setText("12");
        QTest::sendKeyEvent(QTest::Click, &box, key, text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box.text(), result);
    }

    // Text committed through an input method bypasses key events. The filter must strip it too,
    // keeping the digits of "3中4" so that "12" becomes "1234".
    void digitsOnlyFilterKeepsTheDigitsOfInputMethodText() {
        QLineEdit box;
        InstallKeyFilter(DigitsOnly(), &box, {&box});
        box.setText("12");
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("3中4"));
        QCoreApplication::sendEvent(&box, &event);
        QCOMPARE(box.text(), QStringLiteral("1234"));
    }

    // Its text and button in the windows' Song face, not the desktop's message font.
    void messageBoxHasTheTitleOneOkButtonAndTheSongFace() {
        // These locals are filled by the timer callback while the box is open, then checked after
        // ShowMessage returns.
        QString title;
        QString text;
        int buttons = 0;
        bool modal = false;
        QFont textFont;
        QFont buttonFont;
        // ShowMessage opens a modal box and returns only once it closes. A zero-delay timer
        // therefore fires inside the box's own event loop, records what the box shows, and clicks
        // OK so that the call can return.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            modal = box->isModal();
            title = box->windowTitle();
            text = box->text();
            buttons = int(box->buttons().size());
            // The box has several labels. The one whose text equals the message is the label whose
            // font is checked.
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == box->text())
                    textFont = label->font();
            buttonFont = box->button(QMessageBox::Ok)->font();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ShowMessage(nullptr, QStringLiteral("写入成功!"));
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("写码"));
        QCOMPARE(text, QStringLiteral("写入成功!"));
        QCOMPARE(buttons, 1);
        // Only family and pixel size are compared, against the Song face at 16. The message text
        // and the OK button must both use it.
        const QFont song = SongtiFont(16);
        for (const QFont& font : {textFont, buttonFont}) {
            QCOMPARE(font.family(), song.family());
            QCOMPARE(font.pixelSize(), song.pixelSize());
        }
    }

    // While a hook is set, ShowMessage passes the text to it instead of opening a box. Nothing
    // here closes a box, so the test relies on that. The previous hook is restored before
    // comparing, so a failing comparison cannot leave the recorder installed for later tests.
    void messageHookReceivesTheTextInstead() {
        QStringList seen;
        MessageHook previous = SetMessageHook([&seen](QWidget*, const QString& text) { seen.append(text); });
        ShowMessage(nullptr, QStringLiteral("读取失败!"));
        SetMessageHook(std::move(previous));
        QCOMPARE(seen, QStringList{QStringLiteral("读取失败!")});
    }

    // A tooltip shows what a child or a radio said as it is, markup and all.
    void toolTipsShowTextAsItIs_data() {
        // The rows hold plain text, literal markup and markup with a newline and leading blanks.
        // Each must come back character for character as the user sees it.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("失败 (主参数): 写入失败!");
        QTest::newRow("markup") << QStringLiteral("<b>PTT</b> <img src=x> &amp;");
        QTest::newRow("markup over lines") << QStringLiteral("<i>v1</i>\n  second line");
    }
    // PlainToolTip may return the text unchanged or as escaped rich text. If Qt would not treat
    // the result as rich text, it must equal the input. Otherwise rendering it through
    // QTextDocument must give the input back, with tags shown literally and the line break kept.
    void toolTipsShowTextAsItIs() {
        QFETCH(QString, text);
        const QString tip = PlainToolTip(text);
        if (!Qt::mightBeRichText(tip))
            QCOMPARE(tip, text);
        else {
            QTextDocument shown;
            shown.setHtml(tip);
            QCOMPARE(shown.toPlainText(), text);
        }
    }

    void serialPortIsATtyWithADriver_data() {
        // A node is listed only with a device node and a driver. A UART type of "0" marks an empty
        // slot and excludes the node. An empty UART type, as USB and ACM adapters have, does not
        // exclude it.
        QTest::addColumn<QString>("devnode");
        QTest::addColumn<bool>("hasDriver");
        QTest::addColumn<QString>("uartType");
        QTest::addColumn<bool>("listed");
        QTest::newRow("usb adapter") << "/dev/ttyUSB0" << true << "" << true;
        QTest::newRow("modem") << "/dev/ttyACM0" << true << "" << true;
        QTest::newRow("16550A uart") << "/dev/ttyS0" << true << "4" << true;
        QTest::newRow("empty uart slot") << "/dev/ttyS3" << true << "0" << false;
        QTest::newRow("virtual terminal") << "/dev/tty1" << false << "" << false;
        QTest::newRow("no device node") << "" << true << "" << false;
    }
    void serialPortIsATtyWithADriver() {
        QFETCH(QString, devnode);
        QFETCH(bool, hasDriver);
        QFETCH(QString, uartType);
        QFETCH(bool, listed);
        QCOMPARE(IsSerialPort({devnode, hasDriver, uartType}), listed);
    }

    // Reads the system's device database only: nothing listed is opened.
    void systemListHoldsOnlyDevicePathsOfSerialPorts() {
        // This reads the real machine, so the list may be empty and the loop then checks nothing.
        // Each entry must be a /dev path. Names ending in '/' are checked as prefixes and the
        // others as exact matches. Numbered virtual terminals such as /dev/tty1 are rejected by
        // the pattern.
        const SystemSerialPorts ports;
        for (const QString& port : ports.SerialPorts()) {
            QVERIFY2(port.startsWith("/dev/"), qPrintable(port));
            for (const char* notSerial : {"/dev/tty", "/dev/console", "/dev/ptmx", "/dev/pts/"}) {
                const QString name = QString::fromLatin1(notSerial);
                QVERIFY2(port != name && !(name.endsWith('/') && port.startsWith(name)), qPrintable(port));
            }
            QVERIFY2(!QRegularExpression("^/dev/tty[0-9]+$").match(port).hasMatch(), qPrintable(port));
        }
    }

    // Rules expected of the parser: --port takes a path in either the "--port x" or the "--port=x"
    // form, and repeats are kept in order. --trace needs a file. --help, unknown options and bare
    // arguments are refused. --station is a flag that may precede --port.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("ports");
        QTest::newRow("nothing") << QStringList{} << true << QStringList{};
        QTest::newRow("one port") << QStringList{"--port", "/dev/pts/3"} << true << QStringList{"/dev/pts/3"};
        QTest::newRow("repeated in order") << QStringList{"--port", "/dev/pts/3", "--port=/dev/pts/4"} << true
                                           << QStringList{"/dev/pts/3", "/dev/pts/4"};
        QTest::newRow("port without path") << QStringList{"--port"} << false << QStringList{};
        QTest::newRow("unknown option") << QStringList{"--baud", "4800"} << false << QStringList{};
        QTest::newRow("help is no option") << QStringList{"--help"} << false << QStringList{};
        QTest::newRow("trace file") << QStringList{"--trace", "/tmp/t.trace"} << true << QStringList{};
        QTest::newRow("trace without file") << QStringList{"--trace"} << false << QStringList{};
        QTest::newRow("version") << QStringList{"--version"} << true << QStringList{};
        QTest::newRow("stray argument") << QStringList{"/dev/ttyUSB0"} << false << QStringList{};
        QTest::newRow("station window")
            << QStringList{"--station", "--port", "/dev/pts/3"} << true << QStringList{"/dev/pts/3"};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QStringList, ports);
        QString error;
        // The program name is prepended as the first argument, as a real argv has it. An error
        // text must be set exactly when no command line is returned.
        const auto commandLine = ParseCommandLine(QStringList{"pttprog"} + arguments, error);
        QCOMPARE(commandLine.has_value(), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (commandLine) {
            QCOMPARE(commandLine->givenPorts, ports);
            QCOMPARE(commandLine->station, arguments.contains("--station"));
        }
    }
};

QTEST_MAIN(TestUiParts)
#include "tst_ui_parts.moc"
