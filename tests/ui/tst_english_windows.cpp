// The windows with English installed (this executable runs with PTTPROG_LANG=en): no Chinese
// character in any text a user sees, and the main window's fixed layout still holds every
// caption whole.
#include "i18n/language.h"
#include "ui/choices.h"
#include "ui/cli_child.h"
#include "ui/main_window.h"
#include "ui/messagebox.h"
#include "ui/server_fleet_dialog.h"
#include "ui/station_window.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>

using namespace pttprog;

namespace {

// The room a button's caption needs: a push button's text within its frame, a radio button's or
// check box's beside its indicator.
int CaptionWidth(const QAbstractButton* button) {
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    if (qobject_cast<const QPushButton*>(button)) {
        constexpr int kFrame = 4; // the bevel on either side
        return text + 2 * kFrame;
    }
    const QStyle* style = button->style();
    const bool check = qobject_cast<const QCheckBox*>(button) != nullptr;
    return text + style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth) +
           style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
}

// Captions that do not fit their fixed bounds, as "object "text" needs w in w".
QStringList CaptionsCut(const QWidget* window) {
    QStringList cut;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        const int needed = label->fontMetrics().boundingRect(label->text()).width();
        if (needed > label->width())
            cut << QStringLiteral("%1 \"%2\" needs %3 in %4")
                       .arg(label->objectName(), label->text())
                       .arg(needed)
                       .arg(label->width());
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue;
        const int needed = CaptionWidth(button);
        if (needed > button->width())
            cut << QStringLiteral("%1 \"%2\" needs %3 in %4")
                       .arg(button->objectName(), button->text())
                       .arg(needed)
                       .arg(button->width());
    }
    return cut;
}

} // namespace

class TestEnglishWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;

private slots:
    void init() {
        QCOMPARE(CurrentLanguage(), Language::English);
        window_ = test::WindowOnPort(QStringLiteral("/dev/pts/7"));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() { window_.reset(); }

    // The main window and each of its dialogs, with every control shown.
    void mainWindowAndDialogsHoldNoChinese() {
        window_->urlButton->setVisible(true);
        window_->bootMessageButton->setVisible(true);
        window_->newDealerPasswordCheck->setChecked(true);
        const QStringList found = test::ChineseIn(window_.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        for (const QDialog* dialog : window_->findChildren<QDialog*>())
            QVERIFY2(!dialog->windowTitle().isEmpty(), qPrintable(dialog->objectName()));
    }

    // The fixed layouts were drawn for Chinese captions; the English ones fit them too.
    void captionsFitTheFixedLayouts() {
        window_->urlButton->setVisible(true);
        window_->bootMessageButton->setVisible(true);
        QStringList cut = CaptionsCut(window_.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The station window as it opens, with a fleet list chosen and none, and the server dialog.
    void stationWindowHoldsNoChinese() {
        test::ChoiceAnswers answers;
        QTest::mouseClick(window_->stationButton, Qt::LeftButton);
        StationWindow* station = window_->stationWindow.get();
        QVERIFY(station);
        QVERIFY(QTest::qWaitForWindowExposed(station));
        QStringList found = test::ChineseIn(station);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));

        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("rows.csv"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("main.account,main.password\r\n13900001001,pw1\r\n");
        file.close();
        answers.files = {list};
        QTest::mouseClick(station->openFleetButton, Qt::LeftButton);
        QVERIFY(!station->nextRowLabel->text().isEmpty());
        found = test::ChineseIn(station);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        QTest::mouseClick(station->closeFleetButton, Qt::LeftButton);

        ServerFleetDialog server(QString(), QString(), station);
        found = test::ChineseIn(&server);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The command line a window starts speaks the window's language, whatever the environment
    // the program was started from said: its human texts land in this window.
    void childSpeaksTheWindowsLanguage() {
        QTemporaryDir bin;
        QFile fake(bin.filePath(QStringLiteral("pttprog-cli")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nprintf '{\"language\":\"%s\"}\\n' \"$PTTPROG_LANG\"\n");
        fake.close();
        QVERIFY(fake.setPermissions(fake.permissions() | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        const QByteArray language = qgetenv(kLanguageVariable);
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        qputenv(kLanguageVariable, "zh");
        CliChild child;
        QSignalSpy reported(&child, &CliChild::Reported);
        QSignalSpy finished(&child, &CliChild::Finished);
        const bool started = child.Start({}, QStringLiteral("470258"));
        qputenv("PATH", path);
        qputenv(kLanguageVariable, language);
        QVERIFY(started);
        QVERIFY(finished.wait());
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.front().front().toJsonObject().value("language").toString(), QStringLiteral("en"));
    }

    // What the windows ask and tell comes in English, Qt's own buttons too.
    void messagesAndQuestionsAreEnglish() {
        test::RecordedMessages messages;
        QTest::mouseClick(window_->clearButton, Qt::LeftButton);
        QTest::mouseClick(window_->writeButton, Qt::LeftButton);
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(!test::HasChinese(messages.texts.front()), qPrintable(messages.texts.front()));
        QVERIFY(!test::HasChinese(ApplicationTitle()));
        QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Yes"));
    }
};

QTEST_MAIN(TestEnglishWindows)
#include "tst_english_windows.moc"
