// The five dialogs driven through their real widgets against the simulated radio: what each
// shows, what its boxes accept, what it checks before it opens the port, and the bytes its read
// and write buttons put on the line.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/gps.h"

#include <QPalette>
#include <QRadioButton>
#include <QTimer>

using namespace pttprog;
using namespace pttprog::test;

namespace {

const QColor kGreen(91, 246, 61);

// A memory range and the bytes the radio holds there.
struct Stored {
    quint16 address;
    QByteArray bytes;
};
using Memory = QList<Stored>;
using Boxes = QList<QPair<QString, QString>>; // box name, text

QByteArray Counted(const QString& text) {
    const QByteArray bytes = Gbk(text);
    return QByteArray(1, static_cast<char>(bytes.size())) + bytes;
}

// The controls that Tab visits, in order, from the first one.
QStringList TabOrder(QWidget* first) {
    QStringList names;
    QWidget* widget = first;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            names.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return names;
}

void RepaintOtherwise(QWidget* dialog) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Qt::gray);
    dialog->setPalette(palette);
}

} // namespace

Q_DECLARE_METATYPE(Memory)
Q_DECLARE_METATYPE(Boxes)

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void looks_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QSize>("size"); // the client area; the whole window where it is resizable
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QStringList>("boxNames"); // accessible names, in tab order
        QTest::newRow("dealer password")
            << "Form2"
            << "经销商密码修改" << false << QSize(346, 184) << QPoint(597, 367)
            << QStringList{"Edit1", "Edit2", "Button1", "Button2"} << QStringList{"旧密码", "新密码"};
        QTest::newRow("URL") << "Form3"
                             << "URL设置" << false << QSize(567, 155) << QPoint(521, 353)
                             << QStringList{"Edit1", "Button1", "Button2"} << QStringList{"URL名称"};
        QTest::newRow("APN") << "Form4"
                             << "APN设置" << false << QSize(550, 183) << QPoint(532, 345)
                             << QStringList{"t1", "t2", "Button1", "Button2"}
                             << QStringList{"APN名称", "APN密码"};
        QTest::newRow("GPS") << "Form5"
                             << "GPS设置" << false << QSize(559, 291) << QPoint(525, 312)
                             << QStringList{"t9",  "t10",          "t11",          "Button1",     "Button2",
                                            "t12", "RadioButton1", "RadioButton2", "RadioButton3"}
                             << QStringList{"GPS服务器地址", "GPS服务器端口", "终端手机号(设备ID)",
                                            "终端注册(终端ID)"};
        QTest::newRow("boot message")
            << "Form6"
            << "开机信息" << true << QSize(418, 216) << QPoint(568, 364)
            << QStringList{"t1", "t2", "Button1", "Button2"} << QStringList{"开机信息1", "开机信息2"};
    }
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
        if (auto* gps = qobject_cast<TForm5*>(form))
            gps->RadioButton3->click(); // the server boxes take the focus only while enabled
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->minimumSize() != form->maximumSize(), resizable);
        QCOMPARE(form->size(), size);
        QCOMPARE(form->pos(), position);

        // Each showing paints the background again and empties the boxes.
        const QList<QLineEdit*> boxes = form->findChildren<QLineEdit*>();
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
        QCOMPARE(TabOrder(first), tabOrder);
        QStringList names;
        for (const QString& name : tabOrder)
            if (auto* box = form->findChild<QLineEdit*>(name))
                names.append(box->accessibleName());
        QCOMPARE(names, boxNames);
    }

    // What typing and pasting leave in each box: its key filter and its limit.
    void keyFiltersAndLimits_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        const QString ctrlC(QChar(3));
        QTest::newRow("old password drops Chinese") << "Form2" << Inputs{Typed("Edit1", "ab中c")} << "Edit1"
                                                    << "abc";
        QTest::newRow("new password holds 7") << "Form2" << Inputs{Typed("Edit2", "12345678")} << "Edit2"
                                              << "1234567";
        QTest::newRow("new password pastes")
            << "Form2" << Inputs{Typed("Edit2", "a"), Pasted("Edit2", "bc")} << "Edit2"
            << "abc";
        QTest::newRow("URL drops Chinese") << "Form3" << Inputs{Typed("Edit1", "http://a中.cn")} << "Edit1"
                                           << "http://a.cn";
        QTest::newRow("URL holds 63")
            << "Form3" << Inputs{Typed("Edit1", QString(64, 'u'))} << "Edit1" << QString(63, 'u');
        QTest::newRow("APN name drops Chinese") << "Form4" << Inputs{Typed("t1", "cm中net")} << "t1"
                                                << "cmnet";
        QTest::newRow("APN name holds 31")
            << "Form4" << Inputs{Typed("t1", QString(32, 'n'))} << "t1" << QString(31, 'n');
        QTest::newRow("APN password holds 15")
            << "Form4" << Inputs{Typed("t2", QString(16, 'p'))} << "t2" << QString(15, 'p');
        QTest::newRow("GPS address pastes")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t9", "a中"), Pasted("t9", "b")} << "t9"
            << "ab";
        QTest::newRow("GPS port digits only")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t10", "8a0 中9")} << "t10"
            << "809";
        QTest::newRow("GPS port no paste")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t10", "1"), Pasted("t10", "99")} << "t10"
            << "1";
        QTest::newRow("GPS port holds 5")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t10", "123456")} << "t10"
            << "12345";
        QTest::newRow("GPS phone holds 15")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t11", "1234567890123456")} << "t11"
            << "123456789012345";
        QTest::newRow("GPS terminal ID drops Chinese")
            << "Form5" << Inputs{Clicked("RadioButton3"), Typed("t12", "T中1")} << "t12"
            << "T1";
        QTest::newRow("boot line takes Chinese")
            << "Form6" << Inputs{Typed("t1", "开机a"), Pasted("t1", "你好")} << "t1"
            << "开机a你好";
        QTest::newRow("boot line holds 18")
            << "Form6" << Inputs{Typed("t2", QString(19, 'b'))} << "t2" << QString(18, 'b');
    }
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
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("emptied"); // the main window's "port" or "dealer", or nothing
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("disabledMeanwhile");
        const Inputs none;
        const Inputs url{Typed("Edit1", "http://a.cn")};
        QTest::newRow("dealer read, old empty") << "Form2"
                                                << "Button2"
                                                << "" << none << msg::kDealerPasswordEmpty << false;
        QTest::newRow("dealer change, old empty")
            << "Form2"
            << "Button1"
            << "" << Inputs{Typed("Edit2", "1")} << msg::kDealerPasswordEmpty << false;
        QTest::newRow("dealer change, new empty")
            << "Form2"
            << "Button1"
            << "" << Inputs{Typed("Edit1", "470258")} << msg::kDealerPasswordEmpty << false;
        QTest::newRow("URL read, no port") << "Form3"
                                           << "Button2"
                                           << "port" << none << msg::kReadPrecheck << false;
        QTest::newRow("URL read, no dealer") << "Form3"
                                             << "Button2"
                                             << "dealer" << none << msg::kReadPrecheck << false;
        QTest::newRow("URL write, no port") << "Form3"
                                            << "Button1"
                                            << "port" << url << msg::kWritePrecheck << true;
        QTest::newRow("URL write, empty box") << "Form3"
                                              << "Button1"
                                              << "" << none << msg::kWritePrecheck << true;
        QTest::newRow("APN read, no dealer") << "Form4"
                                             << "Button2"
                                             << "dealer" << none << msg::kReadPrecheck << false;
        QTest::newRow("APN write, no port") << "Form4"
                                            << "Button1"
                                            << "port" << none << msg::kWritePrecheck << true;
        QTest::newRow("APN write, no dealer") << "Form4"
                                              << "Button1"
                                              << "dealer" << none << msg::kWritePrecheck << true;
        QTest::newRow("GPS read, no port") << "Form5"
                                           << "Button2"
                                           << "port" << none << msg::kReadPrecheck << false;
        QTest::newRow("GPS write, no dealer") << "Form5"
                                              << "Button1"
                                              << "dealer" << none << msg::kWritePrecheck << true;
        QTest::newRow("boot read, no port") << "Form6"
                                            << "Button2"
                                            << "port" << none << msg::kReadPrecheck << false;
        QTest::newRow("boot write, no dealer") << "Form6"
                                               << "Button1"
                                               << "dealer" << none << msg::kBootWritePrecheck << true;
    }
    void prechecks() {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, emptied);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        QFETCH(bool, disabledMeanwhile);
        Bench bench;
        if (emptied == "port")
            bench.forms->ComboBox1->clear();
        if (emptied == "dealer")
            bench.forms->Edit1->clear();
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
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("message");
        const QString chinese16 = QStringLiteral("中文中文中文中文中文中文中文中文");
        QTest::newRow("new dealer password of 8 bytes")
            << "Form2" << Inputs{Typed("Edit1", "470258"), Pasted("Edit2", "中文中文"), Clicked("Button1")}
            << msg::kDealerTooLong;
        QTest::newRow("URL of 64 bytes")
            << "Form3" << Inputs{Pasted("Edit1", chinese16 + chinese16), Clicked("Button1")}
            << msg::kUrlTooLong;
        QTest::newRow("APN name of 32 bytes")
            << "Form4" << Inputs{Pasted("t1", chinese16), Clicked("Button1")} << msg::kApnNameTooLong;
        QTest::newRow("APN password of 16 bytes")
            << "Form4" << Inputs{Pasted("t2", chinese16.left(8)), Clicked("Button1")}
            << msg::kApnPasswordTooLong;
        const Inputs server{Clicked("RadioButton3"), Typed("t10", "80")};
        QTest::newRow("GPS address with a blank")
            << "Form5" << server + Inputs{Typed("t9", "a b"), Clicked("Button1")} << msg::kGpsAddressInvalid;
        QTest::newRow("GPS address with a comma")
            << "Form5" << server + Inputs{Typed("t9", "a,b"), Clicked("Button1")} << msg::kGpsAddressInvalid;
        QTest::newRow("GPS address quoted")
            << "Form5" << server + Inputs{Typed("t9", "\"a"), Clicked("Button1")} << msg::kGpsAddressInvalid;
        QTest::newRow("GPS phone of 13")
            << "Form5" << server + Inputs{Typed("t9", "a"), Typed("t11", "1234567890123"), Clicked("Button1")}
            << msg::kGpsPhoneTooLong;
        QTest::newRow("GPS terminal ID of 16 bytes")
            << "Form5"
            << server + Inputs{Typed("t9", "a"), Pasted("t12", chinese16.left(8)), Clicked("Button1")}
            << msg::kGpsTerminalIdTooLong;
        QTest::newRow("boot line of a letter and nine Chinese")
            << "Form6" << Inputs{Typed("t1", "a中文中文中文中文中"), Clicked("Button1")}
            << msg::kBootLineTooLong;
        QTest::newRow("boot line 2 of ten Chinese")
            << "Form6" << Inputs{Typed("t2", "中文中文中文中文中文"), Clicked("Button1")}
            << msg::kBootLineTooLong;
    }
    void refusals() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(QString, message);
        Bench bench;
        Apply(bench.Show(dialog), inputs);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "Button1")->isEnabled());
    }

    // A read: the frames it sends and what it leaves in the boxes.
    void reads_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Memory>("memory");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<Boxes>("boxes");
        const QList<QByteArray> apnRead{Frame({0x52, 0x00, 0x50, 0x40})};
        const QList<QByteArray> urlRead{Frame({0x52, 0x01, 0x10, 0x40})};
        const QList<QByteArray> bootRead{Frame({0x52, 0x00, 0x80, 0x26})};
        const QList<QByteArray> gpsRead{Frame({0x52, 0x00, 0x42, 0x01}), Frame({0x52, 0x00, 0x80, 0x40})};
        QTest::newRow("dealer password into the new box")
            << "Form2" << Memory{} << Inputs{Typed("Edit1", "470258"), Typed("Edit2", "old")}
            << QList<QByteArray>{Frame({0x52, 0x00, 0x48, 0x08})}
            << Boxes{{"Edit1", "470258"}, {"Edit2", "470258"}};
        QTest::newRow("URL") << "Form3" << Memory{{0x110, Counted("http://ptt.cn/a")}} << Inputs{} << urlRead
                             << Boxes{{"Edit1", "http://ptt.cn/a"}};
        QTest::newRow("URL erased") << "Form3" << Memory{} << Inputs{Typed("Edit1", "old")} << urlRead
                                    << Boxes{{"Edit1", ""}};
        QTest::newRow("APN") << "Form4" << Memory{{0x50, Counted("cmnet")}, {0x70, Counted("card")}}
                             << Inputs{} << apnRead << Boxes{{"t1", "cmnet"}, {"t2", "card"}};
        QTest::newRow("APN erased") << "Form4" << Memory{} << Inputs{Typed("t1", "old"), Typed("t2", "old")}
                                    << apnRead << Boxes{{"t1", ""}, {"t2", ""}};
        QTest::newRow("APN name length 0")
            << "Form4" << Memory{{0x50, Counted("")}, {0x70, Counted("pw")}} << Inputs{Typed("t1", "old")}
            << apnRead << Boxes{{"t1", ""}, {"t2", "pw"}};
        QTest::newRow("GPS erased") << "Form5" << Memory{}
                                    << Inputs{Clicked("RadioButton3"), Typed("t9", "old"), Typed("t11", "1")}
                                    << gpsRead << Boxes{{"t9", ""}, {"t10", ""}, {"t11", ""}, {"t12", ""}};
        QTest::newRow("boot lines") << "Form6" << Memory{{0x80, Counted("你好")}, {0x93, Counted("PTT 对讲")}}
                                    << Inputs{} << bootRead << Boxes{{"t1", "你好"}, {"t2", "PTT 对讲"}};
        QTest::newRow("boot erased") << "Form6" << Memory{} << Inputs{Typed("t1", "old"), Typed("t2", "old")}
                                     << bootRead << Boxes{{"t1", ""}, {"t2", ""}};
    }
    void reads() {
        QFETCH(QString, dialog);
        QFETCH(Memory, memory);
        QFETCH(Inputs, inputs);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(Boxes, boxes);
        Bench bench;
        for (const Stored& stored : memory)
            bench.radio.setMemory(stored.address, {stored.bytes.begin(), stored.bytes.end()});
        Apply(bench.Show(dialog), inputs + Inputs{Clicked("Button2")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kReadOk});
        QVERIFY(bench.messages.disabledButtons.front().contains("Button2"));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "Button2")->isEnabled());
        QCOMPARE(CommandsHeard(bench.radio), frames);
        for (const auto& [box, text] : boxes)
            QCOMPARE(bench.Find<QLineEdit>(dialog, box)->text(), text);
    }

    // A write: the frames it sends, read-back included, and its message.
    void writes_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QString>("message");
        QTest::newRow("dealer password of 7")
            << "Form2" << Inputs{Typed("Edit1", "470258"), Typed("Edit2", "1234567"), Clicked("Button1")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x08, 0x07}, "1234567")} << msg::kChangeOk;
        const QString url63 = "http://" + QString(56, 'u');
        QTest::newRow("URL of 63") << "Form3" << Inputs{Typed("Edit1", url63), Clicked("Button1")}
                                   << QList<QByteArray>{Frame({0x57, 0x01, 0x10, 0x40, 0x3F},
                                                              url63.toLatin1()),
                                                        Frame({0x52, 0x01, 0x10, 0x40})}
                                   << msg::kWriteOk;
        QTest::newRow("APN") << "Form4"
                             << Inputs{Typed("t1", "cmnet"), Typed("t2", "card"), Clicked("Button1")}
                             << QList<QByteArray>{Frame({0x57, 0x00, 0x50, 0x06, 0x05}, "cmnet"),
                                                  Frame({0x57, 0x00, 0x70, 0x05, 0x04}, "card"),
                                                  Frame({0x52, 0x00, 0x50, 0x40})}
                             << msg::kWriteOk;
        QTest::newRow("APN empty") << "Form4" << Inputs{Clicked("Button1")}
                                   << QList<QByteArray>{Frame({0x57, 0x00, 0x50, 0x01, 0x00}),
                                                        Frame({0x57, 0x00, 0x70, 0x01, 0x00}),
                                                        Frame({0x52, 0x00, 0x50, 0x40})}
                                   << msg::kWriteOk;
        const QList<QByteArray> modeOff{Frame({0x57, 0x00, 0x42, 0x01, 0x00}),
                                        Frame({0x52, 0x00, 0x42, 0x01})};
        QTest::newRow("GPS off") << "Form5" << Inputs{Clicked("Button1")} << modeOff << msg::kWriteOk;
        // Whatever the boxes hold is neither checked nor sent outside server mode.
        QTest::newRow("GPS off, boxes ignored")
            << "Form5"
            << Inputs{Clicked("RadioButton3"), Typed("t9", "a b"), Typed("t11", "1234567890123"),
                      Clicked("RadioButton1"), Clicked("Button1")}
            << modeOff << msg::kWriteOk;
        QTest::newRow("GPS POC") << "Form5" << Inputs{Clicked("RadioButton2"), Clicked("Button1")}
                                 << QList<QByteArray>{Frame({0x57, 0x00, 0x42, 0x01, 0x01}),
                                                      Frame({0x52, 0x00, 0x42, 0x01})}
                                 << msg::kWriteOk;
        const QList<QByteArray> modeServer{Frame({0x57, 0x00, 0x42, 0x01, 0x02}),
                                           Frame({0x52, 0x00, 0x42, 0x01})};
        QTest::newRow("GPS server, 8-character address")
            << "Form5" << Inputs{Clicked("RadioButton3"),     Typed("t9", "abcdefgh"), Typed("t10", "7000"),
                                 Typed("t11", "13800138000"), Typed("t12", "T1"),      Clicked("Button1")}
            << modeServer + QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x0E, 0x0D}, "abcdefgh,7000"),
                                              Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "013800138000"),
                                              Frame({0x57, 0x00, 0xB0, 0x03, 0x02}, "T1"),
                                              Frame({0x52, 0x00, 0x80, 0x40})}
            << msg::kWriteOk;
        QTest::newRow("GPS server, empty boxes")
            << "Form5" << Inputs{Clicked("RadioButton3"), Clicked("Button1")}
            << modeServer + QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x02, 0x01}, ","),
                                              Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "000000000000"),
                                              Frame({0x57, 0x00, 0xB0, 0x01, 0x00}),
                                              Frame({0x52, 0x00, 0x80, 0x40})}
            << msg::kWriteOk;
        QTest::newRow("boot lines empty")
            << "Form6" << Inputs{Clicked("Button1")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x01, 0x00}), Frame({0x57, 0x00, 0x93, 0x01, 0x00}),
                                 Frame({0x52, 0x00, 0x80, 0x26})}
            << msg::kWriteOk;
        QTest::newRow("boot lines with Chinese")
            << "Form6" << Inputs{Typed("t1", "欢迎"), Typed("t2", "PTT"), Clicked("Button1")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x80, 0x05, 0x04}, Gbk("欢迎")),
                                 Frame({0x57, 0x00, 0x93, 0x04, 0x03}, "PTT"),
                                 Frame({0x52, 0x00, 0x80, 0x26})}
            << msg::kWriteOk;
    }
    void writes() {
        QFETCH(QString, dialog);
        QFETCH(Inputs, inputs);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QString, message);
        Bench bench;
        Apply(bench.Show(dialog), inputs);
        QCOMPARE(bench.messages.texts, QStringList{message});
        QVERIFY(bench.messages.disabledButtons.front().contains("Button1"));
        QVERIFY(!bench.messages.disabledButtons.front().contains("Button2"));
        QVERIFY(bench.Find<QAbstractButton>(dialog, "Button1")->isEnabled());
        QCOMPARE(CommandsHeard(bench.radio), frames);
    }

    // Boxes emptied or edited while a write waits for a radio that answers only at 2400 baud
    // change nothing on the line: what was taken at the click is sent.
    void editsDuringAWriteChangeNothingSent_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<Inputs>("meanwhile");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::newRow("dealer password emptied")
            << "Form2" << Inputs{Typed("Edit1", "470258"), Typed("Edit2", "123"), Clicked("Button1")}
            << Inputs{Pasted("Edit2", "")} << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "123")};
        QTest::newRow("dealer password made Chinese")
            << "Form2" << Inputs{Typed("Edit1", "470258"), Typed("Edit2", "123"), Clicked("Button1")}
            << Inputs{Typed("Edit2", "中文中文")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x48, 0x04, 0x03}, "123")};
        QTest::newRow("URL emptied") << "Form3" << Inputs{Typed("Edit1", "http://a.cn"), Clicked("Button1")}
                                     << Inputs{Pasted("Edit1", "")}
                                     << QList<QByteArray>{
                                            Frame({0x57, 0x01, 0x10, 0x0C, 0x0B}, "http://a.cn"),
                                            Frame({0x52, 0x01, 0x10, 0x40})};
        QTest::newRow("GPS server boxes edited")
            << "Form5"
            << Inputs{Clicked("RadioButton3"), Typed("t9", "h"), Typed("t10", "80"), Typed("t11", "1"),
                      Clicked("Button1")}
            << Inputs{Typed("t10", "x"), Pasted("t11", "中文中文中文中文中1")}
            << QList<QByteArray>{Frame({0x57, 0x00, 0x42, 0x01, 0x02}),
                                 Frame({0x52, 0x00, 0x42, 0x01}),
                                 Frame({0x57, 0x00, 0x80, 0x05, 0x04}, "h,80"),
                                 Frame({0x57, 0x00, 0xA0, 0x0D, 0x0C}, "000000000001"),
                                 Frame({0x57, 0x00, 0xB0, 0x01, 0x00}),
                                 Frame({0x52, 0x00, 0x80, 0x40})};
    }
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
            if (meddled || !bench.forms->link().InUse())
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

    // Pasted text that typing keeps out is refused before the port opens, with its own message.
    void pastedGpsTextIsRefused_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in the port") << "t10"
                                             << "80a" << msg::kGpsPortDigits;
        QTest::newRow("Chinese phone") << "t11"
                                       << "中文中文中文中文中1" << msg::kGpsPhoneInvalid;
        QTest::newRow("phone of 13") << "t11"
                                     << "1234567890123" << msg::kGpsPhoneTooLong;
    }
    void pastedGpsTextIsRefused() {
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        Bench bench;
        QDialog* shown = bench.Show("Form5");
        Apply(shown, {Clicked("RadioButton3")});
        auto* target = bench.Find<QLineEdit>("Form5", box);
        QGuiApplication::clipboard()->setText(pasted);
        target->paste(); // the context menu's Paste, past the key filter
        QCOMPARE(target->text(), pasted);
        Apply(shown, {Clicked("Button1")});
        QCOMPARE(bench.messages.texts, QStringList{message});
        QCOMPARE(bench.radio.bytesReceived(), uint64_t(0));
    }

    // A read shows the stored server whole; written back unchanged it is the same bytes.
    void longGpsValuesReadWholeAndWriteBack() {
        Bench bench;
        const QByteArray server = QByteArray(28, 'a') + ",12";
        bench.radio.setMemory(0x42, {0x02});
        bench.radio.setMemory(0x80, std::vector<uint8_t>{uint8_t(server.size())});
        bench.radio.setMemory(0x81, {server.begin(), server.end()});
        QDialog* shown = bench.Show("Form5");
        Apply(shown, {Clicked("Button2")});
        QCOMPARE(bench.Find<QLineEdit>("Form5", "t9")->text(), QString(28, 'a'));
        bench.radio.clearFrames();
        Apply(shown, {Clicked("Button1")});
        QCOMPARE(bench.messages.texts.last(), msg::kWriteOk);
        QCOMPARE(CommandsHeard(bench.radio).value(2), Frame({0x57, 0x00, 0x80, 0x20, 0x1F}, server));
    }

    // Closing a dialog while it writes lets the write finish and show its result first.
    void closingADialogWaitsForItsWrite() {
        sim::Options options;
        options.baudRates = {2400};
        Bench bench(options);
        QDialog* shown = bench.Show("Form3");
        bool visibleAtMessage = false;
        bench.messages.onEach = [&] { visibleAtMessage = shown->isVisible(); };
        QTimer closer;
        bool asked = false;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!asked && bench.forms->link().InUse()) {
                asked = true;
                QTest::keyClick(shown, Qt::Key_Escape);
                shown->close();
            }
        });
        closer.start(1);
        Apply(shown, {Typed("Edit1", "http://a.cn"), Clicked("Button1")});
        QVERIFY(asked);
        QCOMPARE(bench.messages.texts, QStringList{msg::kWriteOk});
        QVERIFY(visibleAtMessage);
        QTRY_VERIFY(!shown->isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
