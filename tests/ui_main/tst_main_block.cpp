// The main window's write and read buttons and its version query, clicked against the simulated
// radio on a pseudo-terminal.
#include "protocol/messages.h"
#include "sim/radio.h"
#include "support/radio_support.h"
#include "support/trace_support.h"
#include "ui/gauge.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

using namespace pttprog;
using test::CommandsHeard;
using test::Ff;
using test::Field;
using test::LoginsHeard;
using test::PathOf;
using test::RecordedMessages;

namespace {

// The only command a read sends, and the read-back that ends each write attempt, in the form
// CommandsHeard reports it.
const QByteArray kReadFrame("\x52\x00\x10\x40", 4);
// The start of the block write. Each test appends the block bytes it expects to get the whole
// command.
const QByteArray kWriteHeader("\x57\x00\x10\x31", 4);

// Copies the bytes into the vector form that sim::Radio::setMemory takes.
std::vector<uint8_t> Vector(const QByteArray& bytes) {
    return {bytes.begin(), bytes.end()};
}

// What a dealer types into the main window before clicking.
struct Boxes {
    // These defaults are what Fill types when a test changes nothing. 470258 is the login that
    // every successful LoginsHeard check expects.
    QString dealer = QStringLiteral("470258");
    std::array<QString, 4> octets{"1", "2", "3", "4"};
    QString account = QStringLiteral("acc");
    QString password = QStringLiteral("pw");
    // Fill clicks phoneOnButton when this is true and phoneOffButton otherwise. In the written
    // blocks it shows up as a last byte of 1 or 0.
    bool phoneOn = false;
    // An empty optional leaves the check unchecked. An engaged but empty string checks it and
    // types nothing, which the precheck and bad-input rows rely on.
    std::optional<QString> newDealer; // newDealerPasswordCheck checked and newDealerPasswordBox filled
};

// What one click showed while its handler ran.
struct Run {
    QStringList gauge;             // each gauge state seen, as "progress text"; repeats folded
    QStringList atMessage;         // the gauge state when each message showed
    QList<bool> enabledAtMessage;  // the watched control, when each message showed
    bool enabledWhileBusy = false; // the watched control, while the link was in use
    QStringList disabledAtMessage; // every disabled control, when the first message showed
    // Whether the link's serial port was open as each message showed. Port failures expect it
    // closed.
    QList<bool> portOpenAtMessage;
};

// Takes every named descendant that is disabled, skipping unnamed widgets, and sorts the names.
// Sorting lets two snapshots compare as lists whatever the child order.
QStringList DisabledControls(const QWidget* window) {
    QStringList names;
    for (const QWidget* control : window->findChildren<QWidget*>())
        if (!control->objectName().isEmpty() && !control->isEnabled())
            names.append(control->objectName());
    names.sort();
    return names;
}

} // namespace

// Lets Boxes be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Boxes)

class TestMainBlock : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::Radio> radio_;
    std::unique_ptr<MainWindow> window_;
    // Engaged afresh by init for each test function and reset by cleanup. Its onEach hook is how
    // Click and several tests look at the window at the moment a message shows.
    std::optional<RecordedMessages> messages_;

    // Makes a new simulated radio and a new window. With listRadio the window is set on the
    // radio's port. Otherwise it gets a setup with no port and a FakeSerialPorts built without
    // paths, which the no-port prechecks use.
    void Start(sim::Options options = {}, bool listRadio = true) {
        radio_ = std::make_unique<sim::Radio>(std::move(options));
        window_ = listRadio ? test::WindowOnPort(PathOf(*radio_))
                            : std::make_unique<MainWindow>(
                                  MainWindowSetup{{}, std::make_shared<test::FakeSerialPorts>(), {}});
        ShowForm();
    }
    // The system lists the ports, as it lists adapters plugged in; the first one is chosen.
    std::shared_ptr<test::FakeSerialPorts> StartOnSystemPorts(const QStringList& paths) {
        auto ports = std::make_shared<test::FakeSerialPorts>(paths);
        // No port is named in the setup, so the window's choice comes from the paths the fake port
        // list reports.
        window_ = std::make_unique<MainWindow>(MainWindowSetup{{}, ports, {}});
        ShowForm();
        return ports;
    }
    void StartOnPort(const QString& port) {
        window_ = test::WindowOnPort(port);
        ShowForm();
    }
    // The window must be active because the helpers send clicks and keys to it, and focus checks
    // compare against QApplication::focusWidget.
    void ShowForm() {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    QStringList Messages() const { return messages_->texts; }
    // Formats the gauge as "progress text". For example, "1 33%" is the state after the first of a
    // write's three steps. Run.gauge and atMessage hold strings of this form.
    QString GaugeState() const {
        return QStringLiteral("%1 %2")
            .arg(window_->progressGauge->Progress())
            .arg(window_->progressGauge->Text());
    }
    QLineEdit* Box(const QString& name) const { return window_->findChild<QLineEdit*>(name); }
    bool HasFocus(const QWidget* control) const { return QApplication::focusWidget() == control; }

    // An empty text is skipped without even a click. Fill's clear click has already emptied the
    // box, so an empty field stays empty.
    static void TypeInto(QLineEdit* box, const QString& text) {
        if (text.isEmpty())
            return;
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, text);
    }
    // Goes through the clipboard and a Ctrl+V key event so the text arrives as a paste rather than
    // as typed keys. The box may let pasted text through that typing would block.
    static void PasteInto(QLineEdit* box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    }

    // Empties the boxes with "清空" and types the given ones.
    void Fill(const Boxes& boxes) {
        // Clearing first keeps values from earlier steps of the same test out of the new form.
        // TypeInto's skip of empty fields depends on this.
        QTest::mouseClick(window_->clearButton, Qt::LeftButton);
        TypeInto(window_->dealerPasswordBox, boxes.dealer);
        const std::array<QLineEdit*, 4> octets{window_->ipOctetBoxes[0], window_->ipOctetBoxes[1],
                                               window_->ipOctetBoxes[2], window_->ipOctetBoxes[3]};
        for (size_t i = 0; i < octets.size(); ++i)
            TypeInto(octets[i], boxes.octets[i]);
        TypeInto(window_->accountBox, boxes.account);
        TypeInto(window_->passwordBox, boxes.password);
        QTest::mouseClick(boxes.phoneOn ? window_->phoneOnButton : window_->phoneOffButton, Qt::LeftButton);
        // A click toggles the check, so it is clicked only when its state differs from whether
        // newDealer is set.
        if (boxes.newDealer.has_value() != window_->newDealerPasswordCheck->isChecked())
            QTest::mouseClick(window_->newDealerPasswordCheck, Qt::LeftButton);
        if (boxes.newDealer)
            TypeInto(window_->newDealerPasswordBox, *boxes.newDealer);
    }

    // Clicks target and watches the gauge and the watched control until its handler returns.
    Run Click(QWidget* target, QWidget* watched = nullptr) {
        // With no watched control, the clicked control itself is watched.
        watched = watched ? watched : target;
        Run run;
        // Appends the gauge state only when it differs from the last one recorded, so a state held
        // across many samples appears once. It also flags the watched control if it is ever
        // enabled while the link is in use.
        const auto lookAtGauge = [&] {
            if (run.gauge.isEmpty() || run.gauge.last() != GaugeState())
                run.gauge.append(GaugeState());
            if (window_->link().InUse() && watched->isEnabled())
                run.enabledWhileBusy = true;
        };
        // A precise 1 ms timer samples during the click. It can only fire while the handler lets
        // the event loop run, as it does during an exchange.
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        connect(&sampler, &QTimer::timeout, this, lookAtGauge);
        // Each recorded message calls this at the moment it shows. The run then captures the
        // gauge, the watched control and the port state, plus the full disabled set at the first
        // message only.
        messages_->onEach = [&] {
            lookAtGauge();
            run.atMessage.append(GaugeState());
            run.enabledAtMessage.append(watched->isEnabled());
            run.portOpenAtMessage.append(window_->link().serialPort.isOpen());
            if (run.disabledAtMessage.isEmpty())
                run.disabledAtMessage = DisabledControls(window_.get());
        };
        // One sample before the click records the starting state, such as "0 0%", even if the
        // timer never fires before the first change.
        lookAtGauge();
        sampler.start(1);
        // This call returns only after the click handler has returned, including any message it
        // showed, so the run covers the whole exchange.
        QTest::mouseClick(target, Qt::LeftButton);
        // The lambda holds references to run and watched, which are gone once this function
        // returns.
        messages_->onEach = nullptr; // it looks at this run's locals
        return run;
    }

    // The button's exchange ended: enabled, focused, and never enabled while it ran.
    void VerifyButtonReturned(const Run& run, QPushButton* button) {
        // Checks both sampled views of the button: during the exchange, and at every message
        // shown.
        QVERIFY(!run.enabledWhileBusy);
        QVERIFY(!run.enabledAtMessage.contains(true));
        QVERIFY(button->isEnabled());
        QVERIFY(HasFocus(button));
    }

private slots:
    // A fresh recorder for each test function, so Messages() starts empty.
    void init() { messages_.emplace(); }
    void cleanup() {
        window_.reset();
        radio_.reset();
        messages_.reset();
    }

    void writeSendsTheBlockAndConfirmsIt_data() {
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<QByteArray>("block");
        Boxes normal;
        normal.octets = {"192", "168", "001", "10"};
        normal.account = QStringLiteral("user");
        normal.phoneOn = true;
        // The last byte is 1 here because phoneOn is set. The row below ends in 0 with phoneOn
        // left false.
        QTest::newRow("normal") << normal << Field("192.168.001.10") + Field("user") + Field("pw") + '\x01';
        Boxes noAccount;
        noAccount.account.clear();
        QTest::newRow("empty account")
            << noAccount << Field("1.2.3.4") + '\x00' + Ff(15) + Field("pw") + QByteArray(1, 0);
    }
    void writeSendsTheBlockAndConfirmsIt() {
        QFETCH(Boxes, boxes);
        QFETCH(QByteArray, block);
        Start();
        Fill(boxes);
        const Run run = Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{msg::kWriteOk});
        // Just the block write and the read that confirms it. The login is checked separately
        // through LoginsHeard.
        QCOMPARE(CommandsHeard(*radio_), (QList<QByteArray>{kWriteHeader + block, kReadFrame}));
        QCOMPARE(LoginsHeard(*radio_), QList<QByteArray>{"470258"});
        // 3 steps: logged in, written, confirmed; back to 0 once the message is closed.
        QCOMPARE(run.gauge, (QStringList{"0 0%", "1 33%", "2 66%", "3 100%"}));
        QCOMPARE(run.atMessage, QStringList{"3 100%"});
        QCOMPARE(GaugeState(), QStringLiteral("0 0%"));
        VerifyButtonReturned(run, window_->writeButton);
    }

    // Writes the block with a new dealer password and checks that the password goes out between
    // the block and the confirming read.
    void newDealerPasswordFollowsTheBlock() {
        Start();
        Boxes boxes;
        boxes.newDealer = QStringLiteral("abc");
        Fill(boxes);
        Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{msg::kWriteOk});
        const QList<QByteArray> heard = CommandsHeard(*radio_);
        // Three commands: the block, the dealer password, and the read-back.
        QCOMPARE(heard.size(), 3);
        QVERIFY(heard[0].startsWith(kWriteHeader));
        // An 8-byte command ending in the counted "abc" that newDealerPasswordOnAFaultyRadio later
        // finds stored at 0x48.
        QCOMPARE(heard[1], QByteArray("\x57\x00\x48\x04\x03"
                                      "abc",
                                      8));
        QCOMPARE(heard[2], kReadFrame);
        // The box keeps the old password, so the next exchange logs in with it and is refused.
        QCOMPARE(window_->dealerPasswordBox->text(), QStringLiteral("470258"));
        // The radio now holds "abc", so this read logs in with 470258 and is refused.
        Click(window_->readButton);
        QCOMPARE(Messages(), (QStringList{msg::kWriteOk, msg::kLoginRefused}));
    }

    // A radio that takes the new dealer password but loses the acknowledgement is logged into
    // with the new one once the old one is refused, and the write completes; one that
    // acknowledges it without storing it fails the read-back in every attempt.
    void newDealerPasswordOnAFaultyRadio_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<QByteArray>>("logins");
        QTest::addColumn<QByteArray>("field"); // at 0x0048 afterwards
        QTest::newRow("taken, acknowledgement lost")
            << true << QString(msg::kWriteOk) << QList<QByteArray>{"470258", "470258", "abc"}
            << QByteArray("\x03"
                          "abc");
        QTest::newRow("acknowledged, not stored")
            << false << QString(msg::kWriteFailed) << QList<QByteArray>(6, "470258")
            << QByteArray("\x06"
                          "470258");
    }
    void newDealerPasswordOnAFaultyRadio() {
        QFETCH(bool, stored);
        QFETCH(QString, message);
        QFETCH(QList<QByteArray>, logins);
        QFETCH(QByteArray, field);
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        (stored ? options.unackedWriteOnce : options.ignoreWrites) = sim::AddressRange{0x48, 0x4F};
        Start(options);
        Boxes boxes;
        boxes.newDealer = QStringLiteral("abc");
        Fill(boxes);
        Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{message});
        // For the lost acknowledgement, the logins run 470258, 470258 (refused on the retry), then
        // "abc". When nothing is stored, all six attempts log in with 470258.
        QCOMPARE(LoginsHeard(*radio_), logins);
        // Reads back as many bytes as the expected field holds. The counted 6-character old
        // password is therefore compared as 7 bytes.
        QCOMPARE(test::Bytes(radio_->memory(0x48, static_cast<uint16_t>(field.size()))), field);
    }

    // An adapter plugged in or pulled out never sends the write to another radio than the one
    // chosen; once the chosen one has gone, nothing is written anywhere.
    void writeReachesOnlyTheChosenRadio() {
        // radio_ is listed first and so chosen at start. chosen is a second simulated radio listed
        // after it.
        radio_ = std::make_unique<sim::Radio>();
        sim::Radio chosen;
        const auto ports = StartOnSystemPorts({PathOf(*radio_), PathOf(chosen)});
        Fill(Boxes{});
        // Down arrow moves the choice from the first listed port to the second.
        QTest::keyClick(window_->portBox, Qt::Key_Down);
        QCOMPARE(window_->chosenPort(), PathOf(chosen));

        // An entry listed ahead of both shifts their positions. The write must still follow
        // chosen's path, not the position it had.
        ports->Replug({QStringLiteral("/nonexistent/ttyUSB9"), PathOf(*radio_), PathOf(chosen)});
        Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{msg::kWriteOk});
        // Two commands, the block write and its read-back, reached chosen.
        QCOMPARE(CommandsHeard(chosen).size(), 2);

        // chosen's port disappears. With no port chosen, the write stops at its precheck and
        // radio_, still listed, hears nothing.
        ports->Replug({PathOf(*radio_)});
        Click(window_->writeButton);
        QCOMPARE(Messages(), (QStringList{msg::kWriteOk, msg::kWritePrecheck}));
        QCOMPARE(radio_->bytesReceived(), uint64_t(0));
    }

    // While an exchange runs the port list takes no choice; a device change arriving meanwhile
    // is applied once the result has shown, under the port it concerns.
    void portChangeDuringAnExchangeWaitsForItsEnd() {
        sim::Options options;
        // A single 2400 rate is given to the simulated radio.
        options.baudRates = {2400};
        radio_ = std::make_unique<sim::Radio>(std::move(options));
        const QString other = QStringLiteral("/nonexistent/ttyUSB9");
        const auto ports = StartOnSystemPorts({PathOf(*radio_), other});
        bool replugged = false;
        bool listEnabledMeanwhile = true;
        QTimer plugger;
        // The timer ticks every millisecond but acts only once, and only while the link is in use,
        // i.e. from inside the read's handler.
        connect(&plugger, &QTimer::timeout, this, [&] {
            if (replugged || !window_->link().InUse())
                return;
            replugged = true;
            listEnabledMeanwhile = window_->portBox->isEnabled();
            ports->Replug({other}); // the radio's adapter pulled
        });
        QString chosenAtMessage;
        // Captures the choice as the result shows, before the pending device change is applied.
        messages_->onEach = [&] { chosenAtMessage = window_->chosenPort(); };
        plugger.start(1);
        QTest::mouseClick(window_->readButton, Qt::LeftButton);
        messages_->onEach = nullptr;
        QVERIFY(replugged);
        QVERIFY(!listEnabledMeanwhile);
        QCOMPARE(Messages(), QStringList{msg::kReadOk});
        QCOMPARE(chosenAtMessage, PathOf(*radio_));
        // After the message, the list holds only the remaining port and no choice is made.
        QCOMPARE(test::PortEntries(*window_), QStringList{other});
        QCOMPARE(window_->chosenPort(), QString());
        QVERIFY(window_->portBox->isEnabled());
    }

    // The values are taken once, at the click: emptying or editing the boxes while the write
    // waits for a slow radio changes nothing on the line, in any attempt.
    void clearAndEditsDuringAWriteChangeNothingSent() {
        sim::Options options;
        options.baudRates = {2400};
        options.ignoreWrites = sim::AddressRange{0x10, 0x4F}; // every attempt at 2400 writes again
        Start(options);
        Boxes boxes;
        boxes.newDealer = QStringLiteral("abc");
        Fill(boxes);
        bool meddled = false;
        QTimer meddler;
        // Acts once, in the middle of the write: it clears the form with the clear button and
        // types into the password and new dealer password boxes.
        connect(&meddler, &QTimer::timeout, this, [&] {
            if (meddled || !window_->link().InUse())
                return;
            meddled = true;
            QTest::mouseClick(window_->clearButton, Qt::LeftButton); // 清空
            QTest::keyClicks(window_->passwordBox, QStringLiteral("x"));
            QTest::keyClicks(window_->newDealerPasswordBox, QStringLiteral("1"));
        });
        meddler.start(1);
        Click(window_->writeButton);
        QVERIFY(meddled);
        QCOMPARE(window_->accountBox->text(), QString()); // the click did empty the boxes
        QCOMPARE(Messages(), QStringList{msg::kWriteFailed});
        // Built from what Fill typed before the click, not from the cleared or edited values. The
        // last byte is 0 because phoneOn defaults to false.
        const QByteArray block = kWriteHeader + Field("1.2.3.4") + Field("acc") + Field("pw") + '\x00';
        const QByteArray dealer("\x57\x00\x48\x04\x03"
                                "abc",
                                8);
        // Two attempts are heard, each sending the block, the dealer password and the read-back
        // with the same bytes.
        QCOMPARE(CommandsHeard(*radio_),
                 (QList<QByteArray>{block, dealer, kReadFrame, block, dealer, kReadFrame}));
        QCOMPARE(LoginsHeard(*radio_), (QList<QByteArray>{"470258", "470258"}));
    }

    // Text that typing keeps out comes in by paste, drop or a program; the write refuses it before
    // the port opens instead of sending something else.
    void pastedOctetsAreRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        // Each of the four texts goes through each of the three routes, making twelve rows.
        for (const char* how : {"shift+insert", "paste", "drop"}) {
            QTest::addRow("%s emoji", how) << how << QStringLiteral("\U0001F600");
            QTest::addRow("%s 0中文!", how)
                << how << QStringLiteral("0中文!"); // three characters would meet the key-up check
            QTest::addRow("%s 1234", how) << how << QStringLiteral("1234");
            QTest::addRow("%s -1", how) << how << QStringLiteral("-1");
        }
    }
    void pastedOctetsAreRefused() {
        QFETCH(QString, how);
        QFETCH(QString, text);
        Start();
        Fill(Boxes{});
        // The third octet box is emptied and focused, so the inserted text becomes its whole
        // content.
        QLineEdit* octet = window_->ipOctetBoxes[2];
        octet->clear();
        octet->setFocus();
        QGuiApplication::clipboard()->setText(text);
        if (how == "shift+insert") {
            QTest::keyClick(octet, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "paste") {
            octet->paste(); // what the context menu's Paste does
        } else {
            // The drag-enter event is sent before the drop, as a real drag would send it.
            QMimeData data;
            data.setText(text);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(octet, &enter);
            QCoreApplication::sendEvent(octet, &drop);
        }
        // The box holds the text unchanged, so the refusal that follows comes from the write's own
        // check.
        QCOMPARE(octet->text(), text);
        Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{msg::kOctetRange});
        QCOMPARE(radio_->bytesReceived(), uint64_t(0));
    }

    // A read shows the stored values whole, beyond the typing limits; written back unchanged
    // they are the same bytes, or refused.
    void longStoredValuesReadWholeAndWriteBackOrRefuse() {
        Start();
        // Stores a 15-letter account, and the write that follows must send the same bytes back.
        radio_->setMemory(0x10, Vector(Field("1.2.3.4") + Field(QByteArray(15, 'a')) + Field("pw") + '\x01'));
        Click(window_->readButton);
        QCOMPARE(window_->accountBox->text(), QString(15, 'a'));
        // Forgets the read's frames, so value(0) below is the write's first command.
        radio_->clearFrames();
        Click(window_->writeButton);
        QCOMPARE(CommandsHeard(*radio_).value(0),
                 kWriteHeader + Field("1.2.3.4") + Field(QByteArray(15, 'a')) + Field("pw") + '\x01');

        // A first octet of "1234" cannot be written back, so this write is refused.
        radio_->setMemory(0x10, Vector(Field("1234.2.3.4") + Field("a") + Field("pw") + '\x01'));
        Click(window_->readButton);
        QCOMPARE(window_->ipOctetBoxes[0]->text(), QStringLiteral("1234"));
        radio_->clearFrames();
        Click(window_->writeButton);
        QCOMPARE(Messages().last(), msg::kOctetRange);
        // Bytes reached the radio, but CommandsHeard finds no command among them, so the refusal
        // came before the block was sent.
        QCOMPARE(radio_->bytesReceived() > 0, true);
        QVERIFY(CommandsHeard(*radio_).isEmpty());
    }

    // Closing the window while it writes lets the write finish and show its result, then closes.
    void closeDuringAWriteWaitsForTheResult() {
        sim::Options options;
        options.baudRates = {2400};
        Start(options);
        Fill(Boxes{});
        bool closeAsked = false;
        bool visibleAtMessage = false;
        QTimer closer;
        // Asks the window to close once, from inside the write's handler while the link is in use.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (!closeAsked && window_->link().InUse()) {
                closeAsked = true;
                window_->close();
            }
        });
        messages_->onEach = [&] { visibleAtMessage = window_->isVisible(); };
        closer.start(1);
        QTest::mouseClick(window_->writeButton, Qt::LeftButton);
        QVERIFY(closeAsked);
        QCOMPARE(Messages(), QStringList{msg::kWriteOk});
        // The window was still visible when the result showed. It closes only afterwards, which
        // QTRY_VERIFY waits for.
        QVERIFY(visibleAtMessage);
        QTRY_VERIFY(!window_->isVisible());
        QCOMPARE(CommandsHeard(*radio_).size(), 2); // written and read back
    }

    // While an exchange runs nothing of ours opens a window or starts another exchange; the
    // controls come back afterwards.
    void nothingOpensOrStartsDuringAnExchange() {
        sim::Options options;
        options.baudRates = {2400};
        Start(options);
        // Each of these starts an exchange or opens a window when idle. During the read, each is
        // clicked once, in this order.
        const QList<QWidget*> starters{window_->writeButton, window_->dealerPasswordButton,
                                       window_->apnButton, window_->gpsButton, window_->versionLabel};
        int tried = 0;
        bool modalSeen = false;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            // Remembers whether any modal widget was active at any tick during the read.
            modalSeen = modalSeen || QApplication::activeModalWidget();
            if (tried < starters.size() && window_->link().InUse())
                QTest::mouseClick(starters[tried++], Qt::LeftButton);
        });
        // Ticks every 5 ms, clicking at most one starter per tick while the read runs.
        clicker.start(5);
        const Run run = Click(window_->readButton);
        clicker.stop();
        // Every starter was clicked while the link was in use.
        QCOMPARE(tried, starters.size());
        QVERIFY(!modalSeen);
        QCOMPARE(Messages(), QStringList{msg::kReadOk});
        // Only the read's two steps ran: none of the clicked starters added progress or commands.
        QCOMPARE(run.atMessage, QStringList{"2 100%"});
        QCOMPARE(CommandsHeard(*radio_), QList<QByteArray>{kReadFrame});
        for (QWidget* control : starters)
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    }

    // A long answer still arriving when the fixed wait ends is read whole: at 2400 baud these
    // take 0.17, 0.5 and 0.83 s on the line.
    void longVersionAnswerAt2400IsReadWhole_data() {
        QTest::addColumn<int>("length");
        for (int length : {40, 120, 200})
            QTest::addRow("%d bytes", length) << length;
    }
    void longVersionAnswerAt2400IsReadWhole() {
        QFETCH(int, length);
        sim::Options options;
        options.baudRates = {2400};
        // The length counts the closing "\r\n": 40 gives 38 'V's plus those two characters.
        options.versionText = std::string(static_cast<size_t>(length) - 2, 'V') + "\r\n";
        Start(options);
        Click(window_->versionLabel);
        QCOMPARE(Messages(), QStringList{QString::fromStdString(options.versionText)});
    }

    // A radio's version is radio text: shown as it came, its line end kept, but markup stays
    // letters and control characters (a terminal's escape, a bell, a stray carriage return)
    // are shown as \xNN, in the real message box as well.
    void versionAnswerIsShownAsTextNotMarkup() {
        sim::Options options;
        options.baudRates = {4800};
        options.versionText = "<b>V2</b>\x1b[31m\a\rX\r\n";
        Start(options);
        // With no recorder, the real QMessageBox shows and is found by the timer below.
        messages_.reset(); // the real box
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            // Only a QMessageBox counts. Its text and format are read, then it is accepted so the
            // click handler can return.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            format = box->textFormat();
            box->accept();
        });
        closer.start(10);
        QTest::mouseClick(window_->versionLabel, Qt::LeftButton);
        // Markup and the closing "\r\n" pass through unchanged. The escape, the bell and the
        // earlier carriage return become \xNN texts.
        QCOMPARE(shown, QStringLiteral("<b>V2</b>\\x1b[31m\\x07\\x0dX\r\n"));
        QCOMPARE(format, Qt::PlainText);
    }

    // A port that is not there or a line that hangs up points at the cable, a port held by
    // another program says so. Each ends the exchange at once: one attempt (the support trace
    // notes each), the port closed, the controls back.
    void portFailuresSayWhatFailed_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // Both buttons meet each of the three port failures, making six rows. A hang-up shows the
        // same message as a missing port.
        for (const QString button : {"write", "read"}) {
            QTest::addRow("%s, missing", qPrintable(button))
                << button << "missing" << QString(msg::kPortMissing);
            QTest::addRow("%s, hang-up", qPrintable(button))
                << button << "hang-up" << QString(msg::kPortMissing);
            QTest::addRow("%s, held", qPrintable(button)) << button << "held" << QString(msg::kPortBusy);
        }
    }
    void portFailuresSayWhatFailed() {
        QFETCH(QString, button);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QString path = QStringLiteral("/nonexistent/pttprog-port");
        // The "missing" rows use a path with no radio behind it. The other two need a real
        // simulated radio.
        if (port != "missing") {
            sim::Options options;
            // Echo-off twice, the login, then three bytes into the block's command.
            if (port == "hang-up")
                options.hangupAfter = 2 * 5 + 14 + 3;
            radio_ = std::make_unique<sim::Radio>(std::move(options));
            path = PathOf(*radio_);
        }
        // For "held", another SerialPort opens the radio's path first and keeps it open until the
        // test ends.
        SerialPort holder;
        if (port == "held") {
            holder.setPortName(path);
            holder.open();
        }
        QTemporaryDir dir;
        // The folder is left empty and only the named file is given, so the attempt count below
        // reads that file.
        const TraceFiles traces{{}, dir.filePath("asked.trace"), 10};
        QCOMPARE(StartTraceFile(traces.file), QString());
        window_ = std::make_unique<MainWindow>(
            MainWindowSetup{{path}, std::make_shared<test::FakeSerialPorts>(), {}, traces});
        ShowForm();
        Fill(Boxes{});
        // Controls already disabled before the click, so the check at the message can tell them
        // apart from the clicked button.
        const QStringList disabledBefore = DisabledControls(window_.get());
        QPushButton* clicked = button == "write" ? window_->writeButton : window_->readButton;
        const Run run = Click(clicked);

        QCOMPARE(Messages(), QStringList{message});
        QFile trace(traces.file);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // One " attempt " entry: the failure ends the exchange without trying the other rates.
        QCOMPARE(trace.readAll().count(" attempt "), 1);
        QCOMPARE(run.portOpenAtMessage, QList<bool>{false});
        // Only the clicked button waits for the message to close.
        QStringList disabledAtMessage = disabledBefore;
        disabledAtMessage.append(clicked->objectName());
        disabledAtMessage.sort();
        // At the message, the controls disabled before the click plus the clicked button are
        // disabled, and nothing else.
        QCOMPARE(run.disabledAtMessage, disabledAtMessage);
        VerifyButtonReturned(run, clicked);
        QCOMPARE(DisabledControls(window_.get()), disabledBefore);
        QVERIFY(!window_->link().InUse());
        if (port == "hang-up")
            QCOMPARE(LoginsHeard(*radio_), QList<QByteArray>{"470258"});
    }

    void ignoredWriteFailsAfterSixAttempts() {
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        // Writes from 0x10 to 0x40 are dropped, so every read-back disagrees with what was
        // written.
        options.ignoreWrites = sim::AddressRange{0x10, 0x40};
        Start(options);
        Fill(Boxes{});
        const Run run = Click(window_->writeButton);
        QCOMPARE(Messages(), QStringList{msg::kWriteFailed});
        // Six logins, one for each attempt.
        QCOMPARE(LoginsHeard(*radio_).size(), 6);
        // Each attempt starts the gauge again; the last failed read-back leaves it at 2.
        QStringList sixAttempts;
        for (int i = 0; i < 6; ++i)
            sixAttempts << "0 0%"
                        << "1 33%"
                        << "2 66%";
        // Each attempt reaches "2 66%" and never "3 100%", because the confirming read fails.
        QCOMPARE(run.gauge, sixAttempts);
        QCOMPARE(GaugeState(), QStringLiteral("2 66%"));
        VerifyButtonReturned(run, window_->writeButton);
    }

    void readFillsTheBoxes_data() {
        // An empty value skips setMemory, so the read sees the simulated radio's erased memory.
        QTest::addColumn<QByteArray>("stored"); // at 0x0010; empty leaves the memory erased
        QTest::addColumn<QStringList>("octets");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("phoneOn");
        QTest::newRow("stored values") << Field("10.0.0.254") + Field("acc") + Field("pw") + '\x00'
                                       << QStringList{"10", "0", "0", "254"} << "acc"
                                       << "pw" << false;
        // Erased memory gives empty boxes. phoneOn true here is simply the state that before set,
        // left as it was.
        QTest::newRow("erased") << QByteArray() << QStringList{"", "", "", ""} << ""
                                << "" << true;
        QTest::newRow("flag 02 leaves the radio buttons")
            << Field("1.2.3.4") + Field("a") + Field("b") + '\x02' << QStringList{"1", "2", "3", "4"} << "a"
            << "b" << true;
    }
    void readFillsTheBoxes() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, octets);
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, phoneOn);
        Start();
        if (!stored.isEmpty())
            radio_->setMemory(0x10, Vector(stored));
        Boxes before;
        // These values differ from every row's expected ones, so each box shows whether the read
        // overwrote it.
        before.octets = {"9", "9", "9", "9"};
        before.account = before.password = QStringLiteral("old");
        before.phoneOn = true;
        before.newDealer = QStringLiteral("123");
        Fill(before);

        const Run run = Click(window_->readButton);
        QCOMPARE(Messages(), QStringList{msg::kReadOk});
        QCOMPARE(CommandsHeard(*radio_), QList<QByteArray>{kReadFrame});
        QCOMPARE((QStringList{window_->ipOctetBoxes[0]->text(), window_->ipOctetBoxes[1]->text(),
                              window_->ipOctetBoxes[2]->text(), window_->ipOctetBoxes[3]->text()}),
                 octets);
        QCOMPARE(window_->accountBox->text(), account);
        QCOMPARE(window_->passwordBox->text(), password);
        QCOMPARE(window_->phoneOnButton->isChecked(), phoneOn);
        QCOMPARE(window_->phoneOffButton->isChecked(), !phoneOn);
        // A read leaves the new dealer password box and the login box as typed.
        QCOMPARE(window_->newDealerPasswordBox->text(), QStringLiteral("123"));
        QCOMPARE(window_->dealerPasswordBox->text(), QStringLiteral("470258"));
        // 2 steps: logged in, read; back to 0 once the message is closed.
        QCOMPARE(run.gauge, (QStringList{"0 0%", "1 50%", "2 100%"}));
        QCOMPARE(run.atMessage, QStringList{"2 100%"});
        QCOMPARE(GaugeState(), QStringLiteral("0 0%"));
        VerifyButtonReturned(run, window_->readButton);
    }

    void preChecks_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("portListed");
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("disabledFirst");
        // Builds default Boxes with one change applied, so each row differs from a valid form in a
        // single field.
        const auto with = [](const std::function<void(Boxes&)>& change) {
            Boxes boxes;
            change(boxes);
            return boxes;
        };
        const QString write = QStringLiteral("writeButton"), read = QStringLiteral("readButton");
        // portListed false makes Start give the window no port.
        QTest::newRow("write, no port") << write << false << Boxes{} << QString(msg::kWritePrecheck) << true;
        QTest::newRow("write, no dealer password")
            << write << true << with([](Boxes& b) { b.dealer.clear(); }) << QString(msg::kWritePrecheck)
            << true;
        QTest::newRow("write, octet 2 empty") << write << true << with([](Boxes& b) { b.octets[1].clear(); })
                                              << QString(msg::kWritePrecheck) << true;
        QTest::newRow("write, octet 4 empty") << write << true << with([](Boxes& b) { b.octets[3].clear(); })
                                              << QString(msg::kWritePrecheck) << true;
        QTest::newRow("write, password empty") << write << true << with([](Boxes& b) { b.password.clear(); })
                                               << QString(msg::kWritePrecheck) << true;
        QTest::newRow("write, new dealer password empty")
            << write << true << with([](Boxes& b) { b.newDealer = QString(); })
            << QString(msg::kWritePrecheck) << true;
        // In the read rows the button is still enabled when the message shows, whereas each write
        // row disables it first.
        QTest::newRow("read, no port") << read << false << Boxes{} << QString(msg::kReadPrecheck) << false;
        QTest::newRow("read, no dealer password") << read << true << with([](Boxes& b) { b.dealer.clear(); })
                                                  << QString(msg::kReadPrecheck) << false;
    }
    void preChecks() {
        QFETCH(QString, button);
        QFETCH(bool, portListed);
        QFETCH(Boxes, boxes);
        QFETCH(QString, message);
        QFETCH(bool, disabledFirst);
        Start({}, portListed);
        Fill(boxes);
        auto* clicked = window_->findChild<QPushButton*>(button);
        const Run run = Click(clicked);
        QCOMPARE(Messages(), QStringList{message});
        // Only one message shows, and the watched button's state at that moment is the opposite of
        // disabledFirst.
        QCOMPARE(run.enabledAtMessage, QList<bool>{!disabledFirst});
        QCOMPARE(radio_->bytesReceived(), uint64_t(0));
        QVERIFY(clicked->isEnabled());
        QVERIFY(HasFocus(clicked));
    }

    // Texts that do not fit the radio are refused before the port is opened.
    void badInputIsRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        const QString write = QStringLiteral("writeButton"), read = QStringLiteral("readButton");
        QTest::newRow("chinese password of 18 bytes")
            << write << "passwordBox" << QStringLiteral("中文中文中文中文") << QString(msg::kAccountTooLong);
        QTest::newRow("account of 17 bytes")
            << write << "accountBox" << QStringLiteral("中文中文中文中") << QString(msg::kAccountTooLong);
        QTest::newRow("new dealer password of 8 bytes")
            << write << "newDealerPasswordBox" << QStringLiteral("abcdefgh") << QString(msg::kDealerTooLong);
        QTest::newRow("emoji in the account")
            << write << "accountBox" << QStringLiteral("\U0001F600") << QString(msg::kUnencodable);
        QTest::newRow("emoji in the dealer password, write")
            << write << "dealerPasswordBox" << QStringLiteral("\U0001F600") << QString(msg::kUnencodable);
        QTest::newRow("emoji in the dealer password, read")
            << read << "dealerPasswordBox" << QStringLiteral("\U0001F600") << QString(msg::kUnencodable);
    }
    void badInputIsRefused() {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        Start();
        Boxes boxes;
        // An engaged empty newDealer checks the box without typing anything, so the paste is the
        // whole new password.
        if (box == "newDealerPasswordBox")
            boxes.newDealer = QString();
        Fill(boxes);
        // The paste lands after what Fill typed, which is why the next check uses endsWith.
        PasteInto(Box(box), pasted);
        QVERIFY(Box(box)->text().endsWith(pasted));
        auto* clicked = window_->findChild<QPushButton*>(button);
        const Run run = Click(clicked);
        QCOMPARE(Messages(), QStringList{message});
        QCOMPARE(radio_->bytesReceived(), uint64_t(0));
        QVERIFY(!run.enabledAtMessage.contains(true));
        QVERIFY(clicked->isEnabled());
        QVERIFY(HasFocus(clicked));
    }

    void versionQueryNeedsAPort() {
        Start({}, false);
        int sent = 0;
        // Counts the frames the link sends, through its Trace hook. None may go out without a
        // port.
        window_->link().Trace = [&sent](bool isSent, const QByteArray&) { sent += isSent ? 1 : 0; };
        Click(window_->versionLabel);
        QVERIFY(Messages().isEmpty());
        QCOMPARE(sent, 0);
        QVERIFY(!window_->link().serialPort.isOpen());
    }

    void versionIsAskedAtEachRateAndShownUnchanged() {
        sim::Options options;
        options.baudRates = {2400};
        // Short enough to arrive within the fixed wait at 2400 baud, read-interval pause included.
        options.versionText = "V2\r\n";
        Start(options);
        const QStringList disabledBefore = DisabledControls(window_.get());
        // Watches writeButton rather than the label, so the run records whether the version query
        // ever disabled it.
        const Run run = Click(window_->versionLabel, window_->writeButton);
        QCOMPARE(Messages(), QStringList{QStringLiteral("V2\r\n")});
        QCOMPARE(run.disabledAtMessage, disabledBefore); // no control is disabled meanwhile
        // Asked once at each rate; neither echo-off nor login.
        const auto toRadio = [this] {
            QList<QPair<QByteArray, uint32_t>> frames;
            for (const sim::Frame& frame : radio_->frames())
                if (frame.direction != sim::Direction::Sent)
                    frames.append({test::Bytes(frame.bytes), frame.baud});
            return frames;
        };
        // Polls because the query goes on after the message. Exactly one Ver_R is expected per
        // rate, in the order 4800, 57600, 2400.
        QTRY_COMPARE(toRadio(), (QList<QPair<QByteArray, uint32_t>>{
                                    {"Ver_R", 4800}, {"Ver_R", 57600}, {"Ver_R", 2400}}));
    }

    // Each exchange clicked in the windows leaves a trace file in the folder, holding exactly the
    // bytes the radio heard; the file named on the command line gathers them all.
    void windowsKeepATraceOfEachExchange() {
        QTemporaryDir dir;
        // The folder receives one trace per exchange. The named file gathers all of them.
        const TraceFiles traces{dir.filePath("traces"), dir.filePath("asked.trace"), 10};
        QCOMPARE(StartTraceFile(traces.file), QString());
        radio_ = std::make_unique<sim::Radio>();
        MainWindowSetup setup{{PathOf(*radio_)}, std::make_shared<test::FakeSerialPorts>(), {}, traces};
        window_ = std::make_unique<MainWindow>(std::move(setup));
        ShowForm();
        // Returns the bytes the radio received since the last call and clears them, so each
        // comparison covers one exchange.
        const auto heardSinceLast = [this] {
            QByteArray heard;
            for (const sim::Frame& frame : radio_->frames())
                if (frame.direction != sim::Direction::Sent)
                    heard += test::Bytes(frame.bytes);
            radio_->clearFrames();
            return heard;
        };
        // Picks the trace at the given index in name order. A missing one reads as empty.
        const auto traceFile = [&traces](int index) {
            const QStringList names = QDir(traces.folder).entryList({"*.trace"}, QDir::Files, QDir::Name);
            QFile file(traces.folder + '/' + names.value(index));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        Click(window_->readButton);
        QCOMPARE(Messages(), QStringList{msg::kReadOk});
        const QByteArray readHeard = heardSinceLast();
        QVERIFY(readHeard.contains(kReadFrame));
        QCOMPARE(test::TracedBytes(traceFile(0), "> "), test::WithPasswordsMasked(readHeard));

        Click(window_->versionLabel, window_->writeButton);
        QCOMPARE(test::TracedBytes(traceFile(1), "> "), test::WithPasswordsMasked(heardSinceLast()));
        QVERIFY(traceFile(1).contains("> 56 65 72 5F 52\n"));

        QFile asked(traces.file);
        QVERIFY(asked.open(QIODevice::ReadOnly));
        // The named file is the two folder traces joined in order.
        QCOMPARE(asked.readAll(), traceFile(0) + traceFile(1));
    }

    void versionQueryOnAPortThatCannotOpenIsSilent() {
        // No port exists at this path, so the version query must fail without any message and
        // leave the label enabled.
        StartOnPort(QStringLiteral("/nonexistent/pttprog-port"));
        Click(window_->versionLabel);
        QVERIFY(Messages().isEmpty());
        QVERIFY(window_->versionLabel->isEnabled());
    }
};

QTEST_MAIN(TestMainBlock)
#include "tst_main_block.moc"
