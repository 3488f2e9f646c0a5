// The GPS dialog's mode buttons: which boxes they open, what a read selects, what survives a
// new showing.
#include "dialog_test_support.h"
#include "protocol/messages.h"
#include "ui/gps.h"

#include <QRadioButton>

using namespace pttprog;
using namespace pttprog::test;

namespace {

QList<QLineEdit*> ServerBoxes() {
    return {Form5->t9, Form5->t10, Form5->t11, Form5->t12};
}

bool ServerBoxesEnabled() {
    const QList<QLineEdit*> boxes = ServerBoxes();
    const bool enabled = boxes.front()->isEnabled();
    for (QLineEdit* box : boxes)
        if (box->isEnabled() != enabled)
            qFatal("the server boxes disagree");
    return enabled;
}

QStringList ServerTexts() {
    QStringList texts;
    for (QLineEdit* box : ServerBoxes())
        texts.append(box->text());
    return texts;
}

QString CheckedMode() {
    for (QRadioButton* button : {Form5->RadioButton1, Form5->RadioButton2, Form5->RadioButton3})
        if (button->isChecked())
            return button->objectName();
    return {};
}

QByteArray Counted(const QByteArray& text) {
    return QByteArray(1, static_cast<char>(text.size())) + text;
}

} // namespace

class TestGpsDialog : public QObject {
    Q_OBJECT
private slots:
    void modeButtonsOpenAndCloseTheServerBoxes() {
        Bench bench;
        QDialog* dialog = bench.Show("Form5");
        QCOMPARE(CheckedMode(), QStringLiteral("RadioButton1"));
        QVERIFY(!ServerBoxesEnabled());

        Apply(dialog, {Clicked("RadioButton3")});
        QVERIFY(ServerBoxesEnabled());
        QCOMPARE(dialog->focusWidget(), Form5->t9);
        Apply(dialog, {Clicked("RadioButton2")});
        QVERIFY(!ServerBoxesEnabled());
        Apply(dialog, {Clicked("RadioButton3"), Clicked("RadioButton1")});
        QVERIFY(!ServerBoxesEnabled());
    }

    void modeSurvivesANewShowing() {
        Bench bench;
        QDialog* dialog = bench.Show("Form5");
        Apply(dialog, {Clicked("RadioButton3"), Typed("t9", "host"), Typed("t10", "80")});
        dialog->hide();
        dialog->show();
        QCOMPARE(CheckedMode(), QStringLiteral("RadioButton3"));
        QVERIFY(ServerBoxesEnabled());
        QCOMPARE(ServerTexts(), QStringList(4, QString()));
    }

    // The mode found selects its button as a click would; the block's texts show either way.
    void readSelectsTheModeFound_data() {
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<bool>("boxesEnabled");
        QTest::newRow("server mode opens the boxes") << 0x02 << "RadioButton1"
                                                     << "RadioButton3" << true;
        QTest::newRow("off closes them") << 0x00 << "RadioButton3"
                                         << "RadioButton1" << false;
        QTest::newRow("POC closes them") << 0x01 << "RadioButton3"
                                         << "RadioButton2" << false;
        QTest::newRow("unknown mode changes nothing") << 0x07 << "RadioButton3"
                                                      << "RadioButton3" << true;
    }
    void readSelectsTheModeFound() {
        QFETCH(int, storedMode);
        QFETCH(QString, selectedBefore);
        QFETCH(QString, selectedAfter);
        QFETCH(bool, boxesEnabled);
        Bench bench;
        bench.radio.setMemory(0x42, {static_cast<uint8_t>(storedMode)});
        const QByteArray block = Counted("host.cn,7000") + QByteArray(19, '\xFF') + Counted("013800138000") +
                                 QByteArray(3, '\xFF') + Counted("T1");
        bench.radio.setMemory(0x80, {block.begin(), block.end()});
        QDialog* dialog = bench.Show("Form5");
        Apply(dialog, {Clicked(selectedBefore), Clicked("Button2")});
        QCOMPARE(bench.messages.texts, QStringList{msg::kReadOk});
        QCOMPARE(CheckedMode(), selectedAfter);
        QCOMPARE(ServerBoxesEnabled(), boxesEnabled);
        QCOMPARE(ServerTexts(), (QStringList{"host.cn", "7000", "13800138000", "T1"}));
        if (selectedBefore != selectedAfter && boxesEnabled)
            QCOMPARE(dialog->focusWidget(), Form5->t9);
    }
};

QTEST_MAIN(TestGpsDialog)
#include "tst_gps_dialog.moc"
