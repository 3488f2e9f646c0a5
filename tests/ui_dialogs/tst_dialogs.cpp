// The five dialogs driven through their real widgets against the simulated radio: what each
// shows, what its boxes accept, what it checks before it opens the port, and the bytes its read
// and write buttons put on the line.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/gps_dialog.h"
#include "ui/url_dialog.h"

#include <QPalette>
#include <QRadioButton>
#include <QTimer>

using namespace pttprog;
using namespace pttprog::test;

namespace {

// The window colour that every showing of a dialog is expected to paint. The looks test compares
// it against a palette first set to gray.
const QColor kGreen(91, 246, 61);

// A memory range and the bytes the radio holds there.
struct Stored {
    // Where setMemory starts writing. A field's count byte sits at this address, with its text
    // following.
    quint16 address;
    QByteArray bytes;
};
using Memory = QList<Stored>;
using Boxes = QList<QPair<QString, QString>>; // box name, text

// A length byte followed by the GBK bytes, laid out as the radio stores a text field. "cmnet"
// gives 0x05 and 5 bytes. "你好" gives 0x04 and 4 bytes, since each Han character takes two bytes in
// GBK.
QByteArray Counted(const QString& text) {
    const QByteArray bytes = Gbk(text);
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

// The controls that Tab visits, in order, from the first one.
QStringList TabOrder(QWidget* first) {
    // The walk follows nextInFocusChain from the first widget until it comes back round to it.
    // Only enabled widgets that accept Tab are named. The GPS server boxes are therefore missing
    // unless server mode has enabled them.
    QStringList names;
    QWidget* widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            names.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return names;
}

// Gray is set so that green found afterwards proves the show event painted the background again,
// rather than it having stayed from construction.
void RepaintOtherwise(QWidget* dialog) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::gray);
    dialog->setPalette(palette);
}

} // namespace

// These declarations let QFETCH take the row types, which QTest otherwise cannot store in a data
// column.
Q_DECLARE_METATYPE(Memory)
Q_DECLARE_METATYPE(Boxes)

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Sizes and positions are fixed numbers. A dialog counts as resizable when its minimum and
    // maximum sizes differ. The accessible names are listed only for the line edits, in the order
    // Tab reaches them.
    void looks_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QSize>("size"); // the client area; the whole window where it is resizable
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QStringList>("boxNames"); // accessible names, in tab order
        QTest::newRow("dealer password")
            << "DealerPasswordDialog"
            << "经销商密码修改" << false << QSize(346, 184) << QPoint(597, 367)
            << QStringList{"oldPasswordBox", "newPasswordBox", "writeButton", "readButton"}
            << QStringList{"旧密码", "新密码"};
        QTest::newRow("URL") << "UrlDialog"
                             << "URL设置" << false << QSize(567, 155) << QPoint(521, 353)
                             << QStringList{"urlBox", "writeButton", "readButton"} << QStringList{"URL名称"};
        QTest::newRow("APN") << "ApnDialog"
                             << "APN设置" << false << QSize(550, 183) << QPoint(532, 345)
                             << QStringList{"nameBox", "passwordBox", "writeButton", "readButton"}
                             << QStringList{"APN名称", "APN密码"};
        QTest::newRow("GPS") << "GpsDialog"
                             << "GPS设置" << false << QSize(559, 291) << QPoint(525, 312)
                             << QStringList{"serverAddressBox", "serverPortBox", "phoneBox",
                                            "writeButton",      "readButton",    "terminalIdBox",
                                            "offButton",        "pocButton",     "serverButton"}
                             << QStringList{"GPS服务器地址", "GPS服务器端口", "终端手机号(设备ID)",
                                            "终端注册(终端ID)"};
        QTest::newRow("boot message") << "BootMessageDialog"
                                      << "开机信息" << true << QSize(418, 216) << QPoint(568, 364)
                                      << QStringList{"line1Box", "line2Box", "writeButton", "readButton"}
                                      << QStringList{"开机信息1", "开机信息2"};
    }
    // Each row checks one dialog's caption, resizability, size, position, background, box
    // emptying, tab order and box names.
    void looks() {
        QFETCH(QString, dialog);
        QFETCH(QString, caption);
        QFETCH(bool, resizable);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        QFETCH(QStringList, tabOrder);
        QFETCH(QStringList, boxNames);
        Bench bench;
        QDialog* form = bench.Dialog(dialog);
        if (auto* gps = qobject_cast<GpsDialog*>(form))
            gps->serverButton->click(); // the server boxes take the focus only while enabled
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->minimumSize() != form->maximumSize(), resizable);
        QCOMPARE(form->size(), size);
        QCOMPARE(form->pos(), position);

        // Each showing paints the background again and empties the boxes.
        const QList<QLineEdit*> boxes = form->findChildren<QLineEdit*>();
        // Showing twice proves that the repaint and the emptying happen on every show, not only
        // the first. Each round dirties the palette and fills every box before showing.
        for (int showing = 0; showing < 2; ++showing) {
            RepaintOtherwise(form);
            for (QLineEdit* box : boxes)
                box->setText(QStringLiteral("x"));
            form->show();
            QCOMPARE(form->palette().color(QPalette::Window), kGreen);
            QVERIFY(form->autoFillBackground());
            for (QLineEdit* box : boxes)
                QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
            form->hide();
        }

        QWidget* first = form->findChild<QWidget*>(tabOrder.front());
        // The tab order is read from the first expected control and must match the whole expected
        // list, button positions included.
        QCOMPARE(TabOrder(first), tabOrder);
        QStringList names;
        // Only names that find a QLineEdit add an accessible name. Buttons in the tab order are
        // skipped, so the result lines up with boxNames.
        for (const QString& name : tabOrder)
            if (auto* box = form->findChild<QLineEdit*>(name))
                names.append(box->accessibleName());
        QCOMPARE(names, boxNames);
    }

    // What typing and pasting leave in each box: its key filter and its limit.
    void keyFiltersAndLimits_data() {
        // Typing sends ASCII as key clicks and commits Han characters through the input method, so
        // each filter is tested on both paths. The limits are in characters: 7, 63, 31, 15, 5 and
        // 15. The GPS port refuses Ctrl+V, while the other boxes accept pastes that pass their
        // filter.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const QString ctrlC(QChar(3));
        QTest::newRow("old password drops Chinese")
            << "DealerPasswordDialog" << Inputs{Typed("oldPasswordBox", "ab中c")} << "oldPasswordBox"
            << "abc";
        QTest::newRow("new password holds 7")
            << "DealerPasswordDialog" << Inputs{Typed("newPasswordBox", "12345678")} << "newPasswordBox"
            << "1234567";
        QTest::newRow("new password pastes")
            << "DealerPasswordDialog" << Inputs{Typed("newPasswordBox", "a"), Pasted("newPasswordBox", "bc")}
            << "newPasswordBox"
            << "abc";
        QTest::newRow("URL drops Chinese")
            << "UrlDialog" << Inputs{Typed("urlBox", "http://a中.cn")} << "urlBox"
            << "http://a.cn";
        QTest::newRow("URL holds 63")
            << "UrlDialog" << Inputs{Typed("urlBox", QString(64, 'u'))} << "urlBox" << QString(63, 'u');
        QTest::newRow("APN name drops Chinese")
            << "ApnDialog" << Inputs{Typed("nameBox", "cm中net")} << "nameBox"
            << "cmnet";
        QTest::newRow("APN name holds 31")
            << "ApnDialog" << Inputs{Typed("nameBox", QString(32, 'n'))} << "nameBox" << QString(31, 'n');
        QTest::newRow("APN password holds 15")
            << "ApnDialog" << Inputs{Typed("passwordBox", QString(16, 'p'))} << "passwordBox"
            << QString(15, 'p');
        QTest::newRow("GPS address pastes")
            << "GpsDialog"
            << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "a中"),
                      Pasted("serverAddressBox", "b")}
            << "serverAddressBox"
            << "ab";
        QTest::newRow("GPS port digits only")
            << "GpsDialog" << Inputs{Clicked("serverButton"), Typed("serverPortBox", "8a0 中9")}
            << "serverPortBox"
            << "809";
        QTest::newRow("GPS port no paste")
            << "GpsDialog"
            << Inputs{Clicked("serverButton"), Typed("serverPortBox", "1"), Pasted("serverPortBox", "99")}
            << "serverPortBox"
            << "1";
        QTest::newRow("GPS port holds 5")
            << "GpsDialog" << Inputs{Clicked("serverButton"), Typed("serverPortBox", "123456")}
            << "serverPortBox"
            << "12345";
        QTest::newRow("GPS phone holds 15")
            << "GpsDialog" << Inputs{Clicked("serverButton"), Typed("phoneBox", "1234567890123456")}
            << "phoneBox"
            << "123456789012345";
        QTest::newRow("GPS terminal ID drops Chinese")
            << "GpsDialog" << Inputs{Clicked("serverButton"), Typed("terminalIdBox", "T中1")}
            << "terminalIdBox"
            << "T1";
        QTest::newRow("boot line takes Chinese")
            << "BootMessageDialog" << Inputs{Typed("line1Box", "开机a"), Pasted("line1Box", "你好")}
            << "line1Box"
            << "开机a你好";
        QTest::newRow("boot line holds 18")
            << "BootMessageDialog" << Inputs{Typed("line2Box", QString(19, 'b'))} << "line2Box"
            << QString(18, 'b');
    }
    // The dialog is shown without its own event loop, and the inputs are applied directly. The
    // box's text is then compared with the expected result.
    void keyFiltersAndLimits() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(QString, box);
        QFETCH(QString, text);
        Bench bench;
        Apply(bench.Show(dialog), inputs);
        QCOMPARE(bench.Find<QLineEdit>(dialog, box)->text(), text);
    }

    // Pre-checks show their message without touching the port; the button is disabled
    // before the pre-check in the writes and after it in the reads and the dealer dialog.
    void prechecks_data() {
        // "emptied" clears the main window's port or dealer password box before the click.
        // disabledMeanwhile says whether the clicked button was already disabled when the message
        // was recorded. That is true for the writes and false for the reads and the dealer dialog.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("emptied"); // the main window's "port" or "dealer", or nothing
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("disabledMeanwhile");
        const Inputs none;
        const Inputs url{Typed("urlBox", "http://a.cn")};
        // The dealer dialog needs the old password for a read, and both boxes for a change. An
        // empty box gives the same message in each case.
        QTest::newRow("dealer read, old empty") << "DealerPasswordDialog"
                                                << "readButton"
                                                << "" << none << QString(msg::kDealerPasswordEmpty) << false;
        QTest::newRow("dealer change, old empty")
            << "DealerPasswordDialog"
            << "writeButton"
            << "" << Inputs{Typed("newPasswordBox", "1")} << QString(msg::kDealerPasswordEmpty) << false;
        QTest::newRow("dealer change, new empty")
            << "DealerPasswordDialog"
            << "writeButton"
            << "" << Inputs{Typed("oldPasswordBox", "470258")} << QString(msg::kDealerPasswordEmpty) << false;
        QTest::newRow("URL read, no port") << "UrlDialog"
                                           << "readButton"
                                           << "port" << none << QString(msg::kReadPrecheck) << false;
        QTest::newRow("URL read, no dealer") << "UrlDialog"
                                             << "readButton"
                                             << "dealer" << none << QString(msg::kReadPrecheck) << false;
        QTest::newRow("URL write, no port") << "UrlDialog"
                                            << "writeButton"
                                            << "port" << url << QString(msg::kWritePrecheck) << true;
        QTest::newRow("URL write, empty box") << "UrlDialog"
                                              << "writeButton"
                                              << "" << none << QString(msg::kWritePrecheck) << true;
        QTest::newRow("APN read, no dealer") << "ApnDialog"
                                             << "readButton"
                                             << "dealer" << none << QString(msg::kReadPrecheck) << false;
        QTest::newRow("APN write, no port") << "ApnDialog"
                                            << "writeButton"
                                            << "port" << none << QString(msg::kWritePrecheck) << true;
        QTest::newRow("APN write, no dealer") << "ApnDialog"
                                              << "writeButton"
                                              << "dealer" << none << QString(msg::kWritePrecheck) << true;
        QTest::newRow("GPS read, no port") << "GpsDialog"
                                           << "readButton"
                                           << "port" << none << QString(msg::kReadPrecheck) << false;
        QTest::newRow("GPS write, no dealer") << "GpsDialog"
                                              << "writeButton"
                                              << "dealer" << none << QString(msg::kWritePrecheck) << true;
        // Server mode stays selected while each showing empties the boxes.
        QTest::newRow("GPS server write, no address")
            << "GpsDialog"
            << "writeButton"
            << "" << Inputs{Clicked("serverButton"), Typed("serverPortBox", "80"), Typed("phoneBox", "1")}
            << QString(msg::kWritePrecheck) << true;
        QTest::newRow("GPS server write, no port")
            << "GpsDialog"
            << "writeButton"
            << "" << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "h"), Typed("phoneBox", "1")}
            << QString(msg::kWritePrecheck) << true;
        QTest::newRow("boot read, no port") << "BootMessageDialog"
                                            << "readButton"
                                            << "port" << none << QString(msg::kReadPrecheck) << false;
        QTest::newRow("boot write, no dealer") << "BootMessageDialog"
                                               << "writeButton"
                                               << "dealer" << none << QString(msg::kBootWritePrecheck) << true;
    }
    // The recorder notes which buttons were disabled at the moment a message arrives. That is how
    // the order of disabling and pre-checking is seen. Afterwards the button must be enabled
    // again, and the simulated radio must have received no byte.
    void prechecks() {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, emptied);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(bool, disabledMeanwhile);
        Bench bench;
        if (emptied == "port")
            bench.mainWindow->portBox->clear();
        if (emptied == "dealer")
            bench.mainWindow->dealerPasswordBox->clear();
        Apply(bench.Show(dialog), inputs);
        auto* clicked = bench.Find<QAbstractButton>(dialog, button);
        Click(clicked);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.messages.disabledButtons.front().contains(button), disabledMeanwhile);
        QVERIFY(clicked->isEnabled());
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
    }

    // Texts the radio's fields cannot hold, measured in GBK bytes, are refused before the port
    // is opened.
    void refusals_data() {
        // Limits are in GBK bytes, and each Han character takes two. 16 Han characters make 32
        // bytes against the APN name's 31. 32 make 64 against the URL's 63. 8 make 16 against the
        // 15 of the APN password and the terminal ID. In the boot lines, a letter plus nine Han
        // characters makes 19 bytes and ten make 20, against 18, even though the box would hold 18
        // characters.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        const QString chinese16 = QStringLiteral("中文中文中文中文中文中文中文中文");
        // The row expects an eight-character paste to reach the byte check and be refused with the
        // too-long message.
        QTest::newRow("new dealer password of 8 bytes")
            << "DealerPasswordDialog"
            << Inputs{Typed("oldPasswordBox", "470258"), Pasted("newPasswordBox", "abcdefgh"),
                      Clicked("writeButton")}
            << QString(msg::kDealerTooLong);
        QTest::newRow("URL of 64 bytes")
            << "UrlDialog" << Inputs{Pasted("urlBox", chinese16 + chinese16), Clicked("writeButton")}
            << QString(msg::kUrlTooLong);
        QTest::newRow("APN name of 32 bytes")
            << "ApnDialog" << Inputs{Pasted("nameBox", chinese16), Clicked("writeButton")}
            << QString(msg::kApnNameTooLong);
        QTest::newRow("APN password of 16 bytes")
            << "ApnDialog" << Inputs{Pasted("passwordBox", chinese16.left(8)), Clicked("writeButton")}
            << QString(msg::kApnPasswordTooLong);
        const Inputs server{Clicked("serverButton"), Typed("serverPortBox", "80")};
        // The written server frame joins the address and the port with a comma. An address holding
        // a blank, a comma or a double quote is refused.
        QTest::newRow("GPS address with a blank")
            << "GpsDialog" << server + Inputs{Typed("serverAddressBox", "a b"), Clicked("writeButton")}
            << QString(msg::kGpsAddressInvalid);
        QTest::newRow("GPS address with a comma")
            << "GpsDialog" << server + Inputs{Typed("serverAddressBox", "a,b"), Clicked("writeButton")}
            << QString(msg::kGpsAddressInvalid);
        QTest::newRow("GPS address quoted")
            << "GpsDialog" << server + Inputs{Typed("serverAddressBox", "\"a"), Clicked("writeButton")}
            << QString(msg::kGpsAddressInvalid);
        // The phone box accepts 15 digits, but 13 is already refused. The written phone field
        // holds 12 digits.
        QTest::newRow("GPS phone of 13")
            << "GpsDialog"
            << server + Inputs{Typed("serverAddressBox", "a"), Typed("phoneBox", "1234567890123"),
                               Clicked("writeButton")}
            << QString(msg::kGpsPhoneTooLong);
        QTest::newRow("GPS terminal ID of 16 bytes")
            << "GpsDialog"
            << server + Inputs{Typed("serverAddressBox", "a"), Pasted("terminalIdBox", chinese16.left(8)),
                               Clicked("writeButton")}
            << QString(msg::kGpsTerminalIdTooLong);
        QTest::newRow("boot line of a letter and nine Chinese")
            << "BootMessageDialog" << Inputs{Typed("line1Box", "a中文中文中文中文中"), Clicked("writeButton")}
            << QString(msg::kBootLineTooLong);
        QTest::newRow("boot line 2 of ten Chinese")
            << "BootMessageDialog"
            << Inputs{Typed("line2Box", "中文中文中文中文中文"), Clicked("writeButton")}
            << QString(msg::kBootLineTooLong);
    }
    // Refusals happen before the port opens. Only the refusal message appears, no byte reaches the
    // radio, and the write button is usable again.
    void refusals() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        Bench bench;
        Apply(bench.Show(dialog), inputs);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "writeButton")->isEnabled());
    }

    // A read: the frames it sends and what it leaves in the boxes.
    void reads_data() {
        // A read frame's second and third bytes match the field's address: 0x01 0x10 for the URL
        // at 0x110, and 0x00 0x50 for the APN at 0x50. The last byte spans the fields read at
        // once. 0x40 from 0x50 covers the password at 0x70. 0x26 (38) from 0x80 covers two 19-byte
        // boot fields, since 0x93 - 0x80 = 19. GPS reads the one mode byte at 0x42, then the block
        // at 0x80.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Memory>("memory");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<Boxes>("boxes");
        const QList<QByteArray> apnRead{Frame({0x52, 0x00, 0x50, 0x40})};
        const QList<QByteArray> urlRead{Frame({0x52, 0x01, 0x10, 0x40})};
        const QList<QByteArray> bootRead{Frame({0x52, 0x00, 0x80, 0x26})};
        const QList<QByteArray> gpsRead{Frame({0x52, 0x00, 0x42, 0x01}), Frame({0x52, 0x00, 0x80, 0x40})};
        // With no memory set, the row expects the read to replace the typed "old" in the new box
        // with 470258, while the old box keeps what was typed.
        QTest::newRow("dealer password into the new box")
            << "DealerPasswordDialog" << Memory{}
            << Inputs{Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "old")}
            << QList<QByteArray>{Frame({0x52, 0x00, 0x48, 0x08})}
            << Boxes{{"oldPasswordBox", "470258"}, {"newPasswordBox", "470258"}};
        QTest::newRow("URL") << "UrlDialog" << Memory{{0x110, Counted("http://ptt.cn/a")}} << Inputs{}
                             << urlRead << Boxes{{"urlBox", "http://ptt.cn/a"}};
        // With no memory set, the "erased" rows expect each box to be emptied rather than left
        // holding what was typed.
        QTest::newRow("URL erased") << "UrlDialog" << Memory{} << Inputs{Typed("urlBox", "old")} << urlRead
                                    << Boxes{{"urlBox", ""}};
        QTest::newRow("APN") << "ApnDialog" << Memory{{0x50, Counted("cmnet")}, {0x70, Counted("card")}}
                             << Inputs{} << apnRead << Boxes{{"nameBox", "cmnet"}, {"passwordBox", "card"}};
        QTest::newRow("APN erased") << "ApnDialog" << Memory{}
                                    << Inputs{Typed("nameBox", "old"), Typed("passwordBox", "old")} << apnRead
                                    << Boxes{{"nameBox", ""}, {"passwordBox", ""}};
        // A count byte of zero gives an empty name while the password field is still decoded.
        QTest::newRow("APN name length 0")
            << "ApnDialog" << Memory{{0x50, Counted("")}, {0x70, Counted("pw")}}
            << Inputs{Typed("nameBox", "old")} << apnRead << Boxes{{"nameBox", ""}, {"passwordBox", "pw"}};
        QTest::newRow("GPS erased") << "GpsDialog" << Memory{}
                                    << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "old"),
                                              Typed("phoneBox", "1")}
                                    << gpsRead
                                    << Boxes{{"serverAddressBox", ""},
                                             {"serverPortBox", ""},
                                             {"phoneBox", ""},
                                             {"terminalIdBox", ""}};
        QTest::newRow("boot lines") << "BootMessageDialog"
                                    << Memory{{0x80, Counted("你好")}, {0x93, Counted("PTT 对讲")}}
                                    << Inputs{} << bootRead
                                    << Boxes{{"line1Box", "你好"}, {"line2Box", "PTT 对讲"}};
        QTest::newRow("boot erased") << "BootMessageDialog" << Memory{}
                                     << Inputs{Typed("line1Box", "old"), Typed("line2Box", "old")} << bootRead
                                     << Boxes{{"line1Box", ""}, {"line2Box", ""}};
    }
    // Each stored range is copied byte by byte into the simulated radio before the read. The read
    // button is clicked after any typing. It must be disabled while the success message shows and
    // enabled afterwards. The frames the radio heard must match in order.
    void reads() {
        QFETCH(QString, dialog);
        QFETCH(Memory, memory);
        QFETCH(Inputs, inputs);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(Boxes, boxes);
        Bench bench;
        for (const Stored& stored : memory)
            bench.radio.setMemory(stored.address, {stored.bytes.begin(), stored.bytes.end()});
        Apply(bench.Show(dialog), inputs + Inputs{Clicked("readButton")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kReadOk});
        QVERIFY(bench.messages.disabledButtons.front().contains("readButton"));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "readButton")->isEnabled());
        QCOMPARE(CommandsHeard(bench.radio), frames);
        for (const auto& [box, text] : boxes)
            QCOMPARE(bench.Find<QLineEdit>(dialog, box)->text(), text);
    }

    // A write: the frames it sends, read-back included, and its message.
    void writes_data() {
        // In a write frame the fourth byte is one more than the count byte that follows it, and
        // the text comes after. "1234567" gives 0x08 0x07 and the 63-character URL gives 0x40
        // 0x3F. An empty field is 0x01 0x00. Every write ends with the read frame of its dialog as
        // the read-back.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QString>("message");
        QTest::newRow("dealer password of 7, read back")
            << "DealerPasswordDialog"
            << Inputs{Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "1234567"),
                      Clicked("writeButton")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x08, 0x07}, "1234567"),
                                 Frame({0x52, 0x00, 0x48, 0x08})}
            << QString(msg::kChangeOk);
        const QString url63 = "http://" + QString(56, 'u');
        QTest::newRow("URL of 63") << "UrlDialog" << Inputs{Typed("urlBox", url63), Clicked("writeButton")}
                                   << QList<QByteArray>{Frame({0x57, 0x01, 0x10, 0x40, 0x3F},
                                                              url63.toLatin1()),
                                                        Frame({0x52, 0x01, 0x10, 0x40})}
                                   << QString(msg::kWriteOk);
        QTest::newRow("APN") << "ApnDialog"
                             << Inputs{Typed("nameBox", "cmnet"), Typed("passwordBox", "card"),
                                       Clicked("writeButton")}
                             << QList<QByteArray>{Frame({0x57, 0x00, 0x50, 0x06, 0x05}, "cmnet"),
                                                  Frame({0x57, 0x00, 0x70, 0x05, 0x04}, "card"),
                                                  Frame({0x52, 0x00, 0x50, 0x40})}
                             << QString(msg::kWriteOk);
        QTest::newRow("APN empty") << "ApnDialog" << Inputs{Clicked("writeButton")}
                                   << QList<QByteArray>{Frame({0x57, 0x00, 0x50, 0x01, 0x00}),
                                                        Frame({0x57, 0x00, 0x70, 0x01, 0x00}),
                                                        Frame({0x52, 0x00, 0x50, 0x40})}
                                   << QString(msg::kWriteOk);
        // Mode 0x00 is written alone and read back alone. The server block is neither written nor
        // read in this mode.
        const QList<QByteArray> modeOff{Frame({0x57, 0x00, 0x42, 0x01, 0x00}),
                                        Frame({0x52, 0x00, 0x42, 0x01})};
        QTest::newRow("GPS off") << "GpsDialog" << Inputs{Clicked("writeButton")} << modeOff << QString(msg::kWriteOk);
        // Whatever the boxes hold is neither checked nor sent outside server mode.
        QTest::newRow("GPS off, boxes ignored")
            << "GpsDialog"
            << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "a b"),
                      Typed("phoneBox", "1234567890123"), Clicked("offButton"), Clicked("writeButton")}
            << modeOff << QString(msg::kWriteOk);
        QTest::newRow("GPS POC") << "GpsDialog" << Inputs{Clicked("pocButton"), Clicked("writeButton")}
                                 << QList<QByteArray>{Frame({0x57, 0x00, 0x42, 0x01, 0x01}),
                                                      Frame({0x52, 0x00, 0x42, 0x01})}
                                 << QString(msg::kWriteOk);
        // Server mode writes 0x02 to the mode byte, reads it back, then writes the address and
        // port, the phone and the terminal ID. It ends with a read-back of the block at 0x80.
        const QList<QByteArray> modeServer{Frame({0x57, 0x00, 0x42, 0x01, 0x02}),
                                           Frame({0x52, 0x00, 0x42, 0x01})};
        // "abcdefgh,7000" is 13 bytes, hence 0x0E 0x0D. The 11-digit phone is padded with leading
        // zeros to 12 bytes, "013800138000".
        QTest::newRow("GPS server, 8-character address")
            << "GpsDialog" << Inputs{Clicked("serverButton"),        Typed("serverAddressBox", "abcdefgh"),
                                     Typed("serverPortBox", "7000"), Typed("phoneBox", "13800138000"),
                                     Typed("terminalIdBox", "T1"),   Clicked("writeButton")}
            << modeServer + QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x0E, 0x0D}, "abcdefgh,7000"),
                                              Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "013800138000"),
                                              Frame({0x57, 0x00, 0xB0, 0x03, 0x02}, "T1"),
                                              Frame({0x52, 0x00, 0x80, 0x40})}
            << QString(msg::kWriteOk);
        // An empty phone becomes twelve zeros, and an empty terminal ID is an empty field, 0x01
        // 0x00.
        QTest::newRow("GPS server, empty phone and terminal ID")
            << "GpsDialog"
            << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "h"), Typed("serverPortBox", "1"),
                      Clicked("writeButton")}
            << modeServer + QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x04, 0x03}, "h,1"),
                                              Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "000000000000"),
                                              Frame({0x57, 0x00, 0xB0, 0x01, 0x00}),
                                              Frame({0x52, 0x00, 0x80, 0x40})}
            << QString(msg::kWriteOk);
        QTest::newRow("boot lines empty")
            << "BootMessageDialog" << Inputs{Clicked("writeButton")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x01, 0x00}), Frame({0x57, 0x00, 0x93, 0x01, 0x00}),
                                 Frame({0x52, 0x00, 0x80, 0x26})}
            << QString(msg::kWriteOk);
        // "欢迎" is 4 GBK bytes, hence 0x05 0x04. The Latin "PTT" is 3 bytes.
        QTest::newRow("boot lines with Chinese")
            << "BootMessageDialog"
            << Inputs{Typed("line1Box", "欢迎"), Typed("line2Box", "PTT"), Clicked("writeButton")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x05, 0x04}, Gbk("欢迎")),
                                 Frame({0x57, 0x00, 0x93, 0x04, 0x03}, "PTT"),
                                 Frame({0x52, 0x00, 0x80, 0x26})}
            << QString(msg::kWriteOk);
    }
    // The write button is disabled while the message shows, and the read button stays enabled.
    // Afterwards the write button must be usable again.
    void writes() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QString, message);
        Bench bench;
        Apply(bench.Show(dialog), inputs);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QVERIFY(bench.messages.disabledButtons.front().contains("writeButton"));
        QVERIFY(!bench.messages.disabledButtons.front().contains("readButton"));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "writeButton")->isEnabled());
        QCOMPARE(CommandsHeard(bench.radio), frames);
    }

    // Boxes emptied or edited while a write waits for a radio that answers only at 2400 baud
    // change nothing on the line: what was taken at the click is sent.
    void editsDuringAWriteChangeNothingSent_data() {
        // The frames expected are those built from the boxes at the click. In the GPS row, the
        // port edit and the pasted Han phone come too late to change "h,80" or "000000000001".
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<Inputs>("meanwhile");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("dealer password emptied")
            << "DealerPasswordDialog"
            << Inputs{Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "123"),
                      Clicked("writeButton")}
            << Inputs{Pasted("newPasswordBox", "")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "123"),
                                 Frame({0x52, 0x00, 0x48, 0x08})};
        QTest::newRow("dealer password made Chinese")
            << "DealerPasswordDialog"
            << Inputs{Typed("oldPasswordBox", "470258"), Typed("newPasswordBox", "123"),
                      Clicked("writeButton")}
            << Inputs{Typed("newPasswordBox", "中文中文")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "123"),
                                 Frame({0x52, 0x00, 0x48, 0x08})};
        QTest::newRow("URL emptied") << "UrlDialog"
                                     << Inputs{Typed("urlBox", "http://a.cn"), Clicked("writeButton")}
                                     << Inputs{Pasted("urlBox", "")}
                                     << QList<QByteArray>{
                                            Frame({0x57, 0x01, 0x10, 0x0C, 0x0B}, "http://a.cn"),
                                            Frame({0x52, 0x01, 0x10, 0x40})};
        QTest::newRow("GPS server boxes edited")
            << "GpsDialog"
            << Inputs{Clicked("serverButton"), Typed("serverAddressBox", "h"), Typed("serverPortBox", "80"),
                      Typed("phoneBox", "1"), Clicked("writeButton")}
            << Inputs{Typed("serverPortBox", "x"), Pasted("phoneBox", "中文中文中文中文中1")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x42, 0x01, 0x02}),
                                 Frame({0x52, 0x00, 0x42, 0x01}),
                                 Frame({0x57, 0x00, 0x80, 0x05, 0x04}, "h,80"),
                                 Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "000000000001"),
                                 Frame({0x57, 0x00, 0xB0, 0x01, 0x00}),
                                 Frame({0x52, 0x00, 0x80, 0x40})};
    }
    // At 2400 baud the write takes long enough for the 1 ms timer to fire while the link is in
    // use. It meddles exactly once, then the frames are compared with what was taken at the click.
    // Only one message may appear.
    void editsDuringAWriteChangeNothingSent() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(Inputs, meanwhile);
        QFETCH(QList<QByteArray>, frames);
        sim::Options options;
        options.baudRates = {2400};
        Bench bench(options);
        QDialog* shown = bench.Show(dialog);
        bool meddled = false;
        QTimer meddler;
        connect(&meddler, &QTimer::timeout, this, [&] {
            // Meddling waits until the link is in use, which means the click has already taken its
            // values. The flag keeps it to one round.
            if (meddled || !bench.mainWindow->link().InUse())
                return;
            meddled = true;
            for (QLineEdit* box : shown->findChildren<QLineEdit*>())
                box->selectAll(); // a paste of nothing empties the box
            Apply(shown, meanwhile);
        });
        meddler.start(1);
        Apply(shown, inputs);
        QVERIFY(meddled);
        QCOMPARE(CommandsHeard(bench.radio), frames);
        QCOMPARE(bench.messages.texts.size(), 1);
    }

    // A dialog needs no main window: the port, the dealer password and the link come through
    // the access it is built with.
    void dialogWorksWithOnlyItsAccess() {
        // This access supplies only what a dialog needs. The radio is expected to hear the fixed
        // dealer password through it at login, with no main window involved.
        struct Access : RadioAccess {
            QString port;
            Link radioLink;
            TraceFiles traces;
            QString chosenPort() const override { return port; }
            QString dealerPassword() const override { return QStringLiteral("470258"); }
            Link& link() override { return radioLink; }
            const TraceFiles& traceFiles() const override { return traces; }
        };
        sim::Radio radio;
        const QByteArray stored = Counted("http://ptt.cn/a");
        radio.setMemory(0x110, {stored.begin(), stored.end()});
        RecordedMessages messages;
        Access access;
        access.port = PathOf(radio);
        UrlDialog dialog(access, nullptr);
        dialog.show();
        Apply(&dialog, {Clicked("readButton")});
        QCOMPARE(messages.texts, QStringList{msg::kReadOk});
        QCOMPARE(dialog.urlBox->text(), QStringLiteral("http://ptt.cn/a"));
        QCOMPARE(LoginsHeard(radio), QList<QByteArray>{"470258"});
    }

    // Pasted text that typing keeps out is refused before the port opens, with its own message.
    void pastedGpsTextIsRefused_data() {
        // Each row pastes text that typing would have kept out, and expects the write to be
        // refused with that box's own message.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in the port") << "serverPortBox"
                                             << "80a" << QString(msg::kGpsPortDigits);
        QTest::newRow("Chinese phone") << "phoneBox"
                                       << "中文中文中文中文中1" << QString(msg::kGpsPhoneInvalid);
        QTest::newRow("phone of 13") << "phoneBox"
                                     << "1234567890123" << QString(msg::kGpsPhoneTooLong);
    }
    // Server mode with an address and a port is set up, and the target box then receives the
    // paste. The text must be held in full before the write is clicked. The write must fail its
    // check without a byte reaching the radio.
    void pastedGpsTextIsRefused() {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        Bench bench;
        QDialog* shown = bench.Show("GpsDialog");
        Apply(shown, {Clicked("serverButton"), Typed("serverAddressBox", "h"), Typed("serverPortBox", "80")});
        auto* target = bench.Find<QLineEdit>("GpsDialog", box);
        QGuiApplication::clipboard()->setText(pasted);
        target->selectAll();
        target->paste(); // the context menu's Paste, past the key filter
        QCOMPARE(target->text(), pasted);
        Apply(shown, {Clicked("writeButton")});
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
    }

    // A read shows the stored server whole; written back unchanged it is the same bytes.
    void longGpsValuesReadWholeAndWriteBack() {
        // The stored server is 28 letters, a comma and "12", 31 bytes in all. A count byte of 31
        // goes at 0x80 with the text at 0x81, and mode 0x02 makes the read show server mode. The
        // address box must show all 28 letters.
        Bench bench;
        const QByteArray server = QByteArray(28, 'a') + ",12";
        bench.radio.setMemory(0x42, {0x02});
        bench.radio.setMemory(0x80, std::vector<uint8_t>{uint8_t(server.size())});
        bench.radio.setMemory(0x81, {server.begin(), server.end()});
        QDialog* shown = bench.Show("GpsDialog");
        Apply(shown, {Clicked("readButton")});
        QCOMPARE(bench.Find<QLineEdit>("GpsDialog", "serverAddressBox")->text(), QString(28, 'a'));
        // Frames are cleared after the read, so the written server is the third frame, after the
        // mode write and its read-back. It must be identical, 0x20 0x1F and the same 31 bytes.
        bench.radio.clearFrames();
        Apply(shown, {Clicked("writeButton")});
        QCOMPARE(bench.messages.texts.last(), msg::kWriteOk);
        QCOMPARE(CommandsHeard(bench.radio).value(2), Frame({0x57, 0x00, 0x80, 0x20, 0x1F}, server));
    }

    // Closing a dialog while it writes lets the write finish and show its result first.
    void closingADialogWaitsForItsWrite() {
        // The closer fires while the slow write holds the link. It presses Escape and calls close.
        // The dialog must still be visible when the write's message arrives, and hidden only after
        // that.
        sim::Options options;
        options.baudRates = {2400};
        Bench bench(options);
        QDialog* shown = bench.Show("UrlDialog");
        bool visibleAtMessage = false;
        bench.messages.onEach = [&] { visibleAtMessage = shown->isVisible(); };
        QTimer closer;
        bool asked = false;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!asked && bench.mainWindow->link().InUse()) {
                asked = true;
                QTest::keyClick(shown, Qt::Key_Escape);
                shown->close();
            }
        });
        closer.start(1);
        Apply(shown, {Typed("urlBox", "http://a.cn"), Clicked("writeButton")});
        QVERIFY(asked);
        QCOMPARE(bench.messages.texts, QStringList{msg::kWriteOk});
        QVERIFY(visibleAtMessage);
        // The hide comes after the write finishes, so this waits for it rather than checking at
        // once.
        QTRY_VERIFY(!shown->isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
