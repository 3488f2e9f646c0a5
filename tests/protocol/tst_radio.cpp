// The radio's blocks: frames, decoders, read-back checks and input refusals, on their own and
// against the simulated radio.
#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "sim/radio.h"
#include "support/radio_support.h"

#include <QTest>

using namespace pttprog;
using namespace pttprog::radio;
using pttprog::test::Bytes;
using pttprog::test::CommandsHeard;
using pttprog::test::Ff;
using pttprog::test::Field;

namespace {

// Builds a read reply as received hex: the read header 52 00 10 40 (command, address 0x0010,
// length 0x40) followed by the data. The same header is used for every block in these tests.
QString Reply(const QByteArray& data) {
    return QStringLiteral("52001040") + ToHex(data);
}

// The main block as the radio would return it.
QString MainReply(const QByteArray& ip, const QByteArray& account, const QByteArray& password, char flag) {
    // Three 16-byte fields, a flag byte and 15 0xFF bytes: 3 × 16 + 1 + 15 = 64 bytes, which is
    // the 0x40 length in the header.
    return Reply(Field(ip) + Field(account) + Field(password) + QByteArray(1, flag) + Ff(15));
}

// The four octet boxes come in order as typed text, and on fills the final flag of MainSettings.
MainSettings Settings(QString a, QString b, QString c, QString d, QString account, QString password,
                      bool on) {
    return {{a, b, c, d}, account, password, on};
}

// The attempts counter is bumped by the attempt-start hook, so it counts attempts begun, including
// the last one.
struct Outcome {
    ExchangeOutcome outcome;
    QStringList messages;
    int attempts = 0;
};

// Runs the steps as a single block over a fresh Link, ignoring the attempt index. The default
// password is the one the default simulated radio accepts.
Outcome Exchange(const sim::Radio& radio, std::function<StepResult(Link&)> steps,
                 const QByteArray& password = "470258") {
    Link link;
    Outcome result{};
    ExchangeJob job;
    job.portText = QString::fromStdString(radio.path());
    job.password = password;
    job.atAttemptStart = [&](int) { ++result.attempts; };
    job.blocks = {[&](Link& l, int) { return steps(l); }};
    result.outcome = RunExchange(link, job, [&](const QString& m) { result.messages.append(m); });
    return result;
}

} // namespace

class TestRadio : public QObject {
    Q_OBJECT
private slots:
    // Rows for the expected main data. An empty account is written as a zero length byte plus 15
    // 0xFF bytes, and octets keep their leading zeros, so "010" is sent as typed.
    void mainWriteFrame_data() {
        QTest::addColumn<MainSettings>("settings");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("normal") << Settings("192", "168", "1", "10", "user", "pw", true)
                                << Field("192.168.1.10") + Field("user") + Field("pw") + QByteArray("\x01");
        QTest::newRow("empty account")
            << Settings("1", "2", "3", "4", "", "pw", false)
            << Field("1.2.3.4") + QByteArray(1, 0) + Ff(15) + Field("pw") + QByteArray(1, 0);
        QTest::newRow("octets as typed") << Settings("010", "0", "0", "1", "a", "b", false)
                                         << Field("010.0.0.1") + Field("a") + Field("b") + QByteArray(1, 0);
    }
    // Size 53 is a 4-byte header (57, address 00 10, data length 0x31) plus 49 data bytes: three
    // 16-byte fields and the flag byte. The IP field is the four octet strings joined with dots.
    void mainWriteFrame() {
        QFETCH(MainSettings, settings);
        QFETCH(QByteArray, data);
        const QByteArray frame = MainBlockWriteFrame(settings);
        QCOMPARE(frame.size(), 53);
        QCOMPARE(frame.left(4), QByteArray("\x57\x00\x10\x31", 4));
        QCOMPARE(frame.mid(4), data);
        QCOMPARE(frame.mid(4, 16),
                 Field(settings.octets[0].toLatin1() + '.' + settings.octets[1].toLatin1() + '.' +
                       settings.octets[2].toLatin1() + '.' + settings.octets[3].toLatin1()));
    }

    // A row's read-back matches only if IP, account, password and flag agree with the boxes. When
    // newDealer is set, the stored dealer field must also hold exactly that password.
    void mainReadBack_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<MainSettings>("boxes");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<std::optional<QString>>("newDealer"); // written with the block
        const MainSettings boxes = Settings("1", "2", "3", "4", "acc", "pw", true);
        const std::optional<QString> noDealer;
        QTest::newRow("same") << MainReply("1.2.3.4", "acc", "pw", 1) << boxes << true << noDealer;
        // The read covers the dealer password field at 0x0048, behind seven unused bytes.
        const auto withDealer = [](const QByteArray& field) {
            return Reply(Field("1.2.3.4") + Field("acc") + Field("pw") + "\x01" + Ff(7) + field);
        };
        // The stored dealer field must equal the new password exactly. The old value and "abcd",
        // which only starts with "abc", both fail.
        QTest::newRow("new dealer stored") << withDealer(QByteArray("\x03") + "abc" + Ff(4)) << boxes << true
                                           << std::optional<QString>("abc");
        QTest::newRow("new dealer not stored") << withDealer(QByteArray("\x06") + "470258" + Ff(1)) << boxes
                                               << false << std::optional<QString>("abc");
        QTest::newRow("new dealer a prefix of the stored one")
            << withDealer(QByteArray("\x04") + "abcd" + Ff(3)) << boxes << false
            << std::optional<QString>("abc");
        // Fewer than four dotted pieces fail, while a fifth piece is ignored. Account and password
        // compare case-sensitively.
        QTest::newRow("three pieces") << MainReply("1.2.3", "acc", "pw", 1) << boxes << false << noDealer;
        QTest::newRow("extra piece ignored")
            << MainReply("1.2.3.4.5", "acc", "pw", 1) << boxes << true << noDealer;
        QTest::newRow("case differs") << MainReply("1.2.3.4", "ACC", "pw", 1) << boxes << false << noDealer;
        // With the box on, the flag must be exactly 01. Both 00 and 02 fail.
        QTest::newRow("flag off") << MainReply("1.2.3.4", "acc", "pw", 0) << boxes << false << noDealer;
        QTest::newRow("flag 02") << MainReply("1.2.3.4", "acc", "pw", 2) << boxes << false << noDealer;
        QTest::newRow("empty account stored, box empty")
            << MainReply("1.2.3.4", "", "pw", 1) << Settings("1", "2", "3", "4", "", "pw", true) << true
            << noDealer;
        QTest::newRow("empty account stored, box not")
            << MainReply("1.2.3.4", "", "pw", 1) << boxes << false << noDealer;
        // A stored empty password never matches, even against an empty password box.
        QTest::newRow("empty password never")
            << MainReply("1.2.3.4", "acc", "", 1) << Settings("1", "2", "3", "4", "acc", "", true) << false
            << noDealer;
        // The length byte 0x10, that is 16, is above the 15 bytes a field can hold, so the
        // read-back fails.
        QTest::newRow("length above 15")
            << Reply(QByteArray("\x10") + QByteArray(15, '1') + Field("acc") + Field("pw") + "\x01" + Ff(15))
            << boxes << false << noDealer;
        // Octets compare as text, so a stored "10" does not match a typed "010".
        QTest::newRow("010 against 10")
            << MainReply("10.2.3.4", "acc", "pw", 1) << Settings("010", "2", "3", "4", "acc", "pw", true)
            << false << noDealer;
    }
    void mainReadBack() {
        QFETCH(QString, reply);
        QFETCH(MainSettings, boxes);
        QFETCH(bool, matches);
        QFETCH(std::optional<QString>, newDealer);
        QCOMPARE(MainReadBackMatches(reply, boxes, newDealer), matches);
    }

    // A fully erased block decodes to empty boxes and no flag. Flag 00 gives false, 02 gives no
    // value, and an IP with only three pieces leaves all four octets empty.
    void mainDecode() {
        MainValues erased = DecodeMainBlock(Reply(Ff(64)));
        QCOMPARE(erased.octets, (std::array<QString, 4>{}));
        QVERIFY(erased.account.isEmpty() && erased.password.isEmpty());
        QVERIFY(!erased.phoneOn.has_value()); // 0xFF leaves the radio buttons alone
        MainValues read = DecodeMainBlock(MainReply("10.0.0.254", "acc", "pw", 0));
        QCOMPARE(read.octets, (std::array<QString, 4>{"10", "0", "0", "254"}));
        QCOMPARE(read.account, QStringLiteral("acc"));
        QCOMPARE(read.phoneOn, std::optional<bool>(false));
        QVERIFY(!DecodeMainBlock(MainReply("1.2.3.4", "a", "b", 2)).phoneOn.has_value());
        QCOMPARE(DecodeMainBlock(MainReply("1.2.3", "a", "b", 1)).octets, (std::array<QString, 4>{}));
    }

    // Each row runs a check and expects its refusal message, with an empty string meaning the
    // input is accepted. The paired rows show the byte limits: Chinese characters take two bytes,
    // so seven fit a 15-byte field and eight, 16 bytes, do not.
    void refusals_data() {
        QTest::addColumn<std::function<std::optional<QString>()>>("check");
        QTest::addColumn<QString>("message");
        using Check = std::function<std::optional<QString>()>;
        const QString sixteen(16, 'a'), eightChinese = QStringLiteral("中文中文中文中文");
        // The password row expects the same kAccountTooLong message, so one message covers both
        // account and password length.
        QTest::newRow("account 16 bytes")
            << Check([=] { return RefuseMainInput(Settings("1", "2", "3", "4", sixteen, "p", false), {}); })
            << QString(msg::kAccountTooLong);
        QTest::newRow("password 8 chinese") << Check([=] {
            return RefuseMainInput(Settings("1", "2", "3", "4", "a", eightChinese, false), {});
        }) << QString(msg::kAccountTooLong);
        QTest::newRow("account unencodable") << Check([=] {
            return RefuseMainInput(Settings("1", "2", "3", "4", QStringLiteral("\U0001F600"), "p", false),
                                   {});
        }) << QString(msg::kUnencodable);
        QTest::newRow("new dealer 8 bytes") << Check([=] {
            return RefuseMainInput(Settings("1", "2", "3", "4", "a", "p", false), QStringLiteral("12345678"));
        }) << QString(msg::kDealerTooLong);
        // This row sits at every limit: a 15-byte account, a 14-byte password and a 7-byte new
        // dealer password.
        QTest::newRow("main fits") << Check([=] {
            return RefuseMainInput(
                Settings("1", "2", "3", "4", QString(15, 'a'), QStringLiteral("中文中文中文中"), false),
                QStringLiteral("1234567"));
        }) << QString();
        // The APN name is refused at 32 characters and its password at 16. URLs are refused at 64
        // and accepted at 63.
        QTest::newRow("apn name 32") << Check([] {
            return RefuseApnInput({QString(32, 'a'), ""});
        }) << QString(msg::kApnNameTooLong);
        QTest::newRow("apn password 16") << Check([] {
            return RefuseApnInput({"", QString(16, 'a')});
        }) << QString(msg::kApnPasswordTooLong);
        QTest::newRow("url 64") << Check([] { return RefuseUrl(QString(64, 'a')); }) << QString(msg::kUrlTooLong);
        QTest::newRow("url 63") << Check([] { return RefuseUrl(QString(63, 'a')); }) << QString();
        // Nine Chinese characters, 18 bytes, fit a boot line, and one more letter, 19 bytes, is
        // refused.
        QTest::newRow("boot letter + 9 chinese") << Check([] {
            return RefuseBootLines({QStringLiteral("a中文中文中文中文中"), ""});
        }) << QString(msg::kBootLineTooLong);
        QTest::newRow("boot 9 chinese") << Check([] {
            return RefuseBootLines({"", QStringLiteral("中文中文中文中文中")});
        }) << QString();
        // The address, a comma and the port make 26 + 1 + 5 = 32 bytes, one more than the server
        // field accepts.
        QTest::newRow("gps server 32") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {QString(26, 'a'), "12345", "", ""});
        }) << QString(msg::kGpsServerTooLong);
        // What the port box holds, and nothing longer, though it would fit the server's field.
        QTest::newRow("gps port 5 digits") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "99999", "", ""});
        }) << QString();
        QTest::newRow("gps port 6 digits") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "123456", "", ""});
        }) << QString(msg::kGpsPortTooLong);
        // A blank, a comma or a double quote in the address is refused, since a comma separates
        // address from port in the stored field.
        QTest::newRow("gps address blank") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a b", "80", "", ""});
        }) << QString(msg::kGpsAddressInvalid);
        QTest::newRow("gps address comma") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a,b", "80", "", ""});
        }) << QString(msg::kGpsAddressInvalid);
        QTest::newRow("gps address quote") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"\"ab", "80", "", ""});
        }) << QString(msg::kGpsAddressInvalid);
        QTest::newRow("gps phone 13") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "80", QString(13, '1'), ""});
        }) << QString(msg::kGpsPhoneTooLong);
        // In server mode, empty boxes pass every check.
        QTest::newRow("gps empty server fits") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"", "", "", ""});
        }) << QString();
        // Octets as typing allows them: one to three digits, 0 to 255.
        for (const QString& octet : {QStringLiteral("1234"), QStringLiteral("256"), QStringLiteral(""),
                                     QStringLiteral("1a"), QStringLiteral("\U0001F600"), QStringLiteral("１"),
                                     QStringLiteral("1\n"), QStringLiteral(" 1")})
            QTest::addRow("octet \"%s\"", qPrintable(octet))
                << Check([=] { return RefuseMainInput(Settings("1", octet, "3", "4", "a", "p", false), {}); })
                << QString(msg::kOctetRange);
        QTest::newRow("octets 0 and 255 and 010 fit")
            << Check([] { return RefuseMainInput(Settings("0", "255", "010", "4", "a", "p", false), {}); })
            << QString();
        // An engaged empty QString means a new dealer password was given but left empty, and it is
        // refused. The {} passed in the other rows means no new dealer password at all.
        QTest::newRow("new dealer empty")
            << Check([] { return RefuseMainInput(Settings("1", "2", "3", "4", "a", "p", false), QString()); })
            << QString(msg::kDealerPasswordEmpty);
        QTest::newRow("dealer empty")
            << Check([] { return RefuseDealerPassword(""); }) << QString(msg::kDealerPasswordEmpty);
        QTest::newRow("dealer 4 chinese")
            << Check([] { return RefuseDealerPassword(QStringLiteral("中文中文")); }) << QString(msg::kDealerTooLong);
        // The port must be ASCII digits, so a full-width digit is refused like a letter.
        QTest::newRow("gps port letters") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "80a", "", ""});
        }) << QString(msg::kGpsPortDigits);
        QTest::newRow("gps port full-width digit") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", QStringLiteral("８0"), "", ""});
        }) << QString(msg::kGpsPortDigits);
        // The phone must be printable ASCII, so Chinese text and a tab are refused, while twelve
        // printable characters with +, -, ~ and a blank fit.
        QTest::newRow("gps phone chinese") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "80", QStringLiteral("中文中文中文"), ""});
        }) << QString(msg::kGpsPhoneInvalid);
        QTest::newRow("gps phone tab") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "80", QStringLiteral("1\t") + QChar(u'2'), ""});
        }) << QString(msg::kGpsPhoneInvalid);
        QTest::newRow("gps phone 12 printable fits") << Check([] {
            return RefuseGpsInput(GpsMode::Server, {"a", "80", QStringLiteral("+86 1380-01~"), ""});
        }) << QString();
        // With GPS off, the server boxes are not checked at all, even when they hold values other
        // rows refuse.
        QTest::newRow("gps boxes ignored when off") << Check([] {
            return RefuseGpsInput(GpsMode::Off, {"a b", "80", QString(13, '1'), ""});
        }) << QString();
    }
    void refusals() {
        QFETCH(std::function<std::optional<QString>()>, check);
        QFETCH(QString, message);
        // value_or turns an accepted input into an empty string, which matches the empty message
        // in the accepting rows.
        QCOMPARE(check().value_or(QString()), message);
    }

    void gpsDecodeAndReadBack() {
        // The server field is 32 bytes and holds "address,port". The phone and terminal ID fields
        // follow it.
        auto reply = [](const QByteArray& server, const QByteArray& phone, const QByteArray& id) {
            return Reply(Field(server, 32) + Field(phone) + Field(id));
        };
        const GpsServer boxes{"host.cn", "7000", "13800138000", "T1"};
        // The stored phone is the 11-digit box zero-filled to 12 digits, 013800138000, so the
        // comparison is made after filling.
        QVERIFY(GpsReadBackMatches(reply("host.cn,7000", "013800138000", "T1"), boxes));
        // The phone is compared whole: a stored number that merely contains the box fails.
        QVERIFY(!GpsReadBackMatches(reply("host.cn,7000", "913800138000", "T1"), boxes));
        // A stored empty terminal ID passes only for an empty box.
        QVERIFY(!GpsReadBackMatches(reply("host.cn,7000", "013800138000", ""), boxes));
        // An all-zero phone matches an empty phone box, and "," matches empty address and port
        // boxes.
        QVERIFY(GpsReadBackMatches(reply("host.cn,7000", "000000000000", ""), {"host.cn", "7000", "", ""}));
        QVERIFY(GpsReadBackMatches(reply(",", "000000000000", ""), {"", "", "", ""}));
        QVERIFY(GpsReadBackMatches(reply("h,1", "000000000001", "ABCDEFGHIJKLMNO"),
                                   {"h", "1", "1", "ABCDEFGHIJKLMNO"}));

        // Decoding splits the server field at the comma and strips the phone's leading zeros:
        // 001234567890 gives 1234567890.
        const GpsServer read = DecodeGpsBlock(reply("host.cn,7000", "001234567890", "ABCDEFGHIJKLM"));
        QCOMPARE(read.address, QStringLiteral("host.cn"));
        QCOMPARE(read.port, QStringLiteral("7000"));
        QCOMPARE(read.phone, QStringLiteral("1234567890"));
        QCOMPARE(read.terminalId, QStringLiteral("ABCDEFGHIJKLM"));
        // Without a comma the decode leaves address and port empty.
        const GpsServer odd = DecodeGpsBlock(reply("nocomma", "000000000000", ""));
        QVERIFY(odd.address.isEmpty() && odd.port.isEmpty() && odd.phone.isEmpty());
        // Zero-fills on the left to 12 digits: 11 digits gain one zero, and empty text becomes
        // twelve zeros.
        QCOMPARE(ZeroFilledPhone("13800138000"), QStringLiteral("013800138000"));
        QCOMPARE(ZeroFilledPhone(""), QStringLiteral("000000000000"));
    }

    // The expected commands in order are the main write, the dealer write at 0x48, and one read of
    // 0x40 bytes from 0x10 to check both. Progress reports one step per command.
    void writeMainAgainstRadio() {
        sim::Radio radio;
        const MainSettings settings = Settings("1", "2", "3", "4", "", "pw", true);
        QList<int> progress;
        const Outcome result = Exchange(radio, [&](Link& link) {
            return WriteMainSteps(link, settings, QStringLiteral("abc"), [&](int v) { progress.append(v); });
        });
        QCOMPARE(result.outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(result.messages, QStringList{msg::kWriteOk});
        QCOMPARE(progress, (QList<int>{1, 2, 3}));
        // The dealer frame carries 4 data bytes: length 03, then "abc".
        QCOMPARE(CommandsHeard(radio), (QList<QByteArray>{MainBlockWriteFrame(settings),
                                                          QByteArray("\x57\x00\x48\x04\x03"
                                                                     "abc",
                                                                     8),
                                                          QByteArray("\x52\x00\x10\x40", 4)}));
        QCOMPARE(Bytes(radio.memory(0x10, 16)), Field("1.2.3.4"));
        // The empty account is stored at 0x20 as a zero length byte and 15 0xFF bytes.
        QCOMPARE(Bytes(radio.memory(0x20, 16)), QByteArray(1, 0) + Ff(15));
    }

    // The radio drops writes to 0x10–0x40, so the read-back never matches. Every one of the six
    // attempts fails the check, and the write fails.
    void ignoredWriteFailsAfterSixAttempts() {
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        options.ignoreWrites = sim::AddressRange{0x10, 0x40};
        sim::Radio radio(options);
        QList<int> progress;
        const Outcome result = Exchange(radio, [&](Link& link) {
            return WriteMainSteps(link, Settings("1", "2", "3", "4", "a", "b", false), std::nullopt,
                                  [&](int v) { progress.append(v); });
        });
        QCOMPARE(result.outcome, ExchangeOutcome::Failed);
        QCOMPARE(result.messages, QStringList{msg::kWriteFailed});
        QCOMPARE(result.attempts, 6);
        // Step 3 is never reported, because the read-back comparison fails after step 2.
        QCOMPARE(progress.last(), 2); // the gauge keeps 2 after the last failed read-back
    }

    // Which failures are retried at the next baud rate and which end at once.
    void readBackFailureRetryRules_data() {
        QTest::addColumn<std::function<StepResult(Link&)>>("steps");
        QTest::addColumn<int>("firstIgnored");
        QTest::addColumn<int>("lastIgnored");
        QTest::addColumn<int>("attempts");
        using Steps = std::function<StepResult(Link&)>;
        // Each row makes the radio drop writes to one block's addresses. APN and boot failures end
        // after one attempt, while URL, GPS mode at 0x42 and GPS server failures run all six.
        QTest::newRow("apn ends at once") << Steps([](Link& l) {
            return WriteApnSteps(l, ApnSettings{"cmnet", "x"});
        }) << 0x50 << 0x6F << 1;
        QTest::newRow("boot ends at once") << Steps([](Link& l) {
            return WriteBootSteps(l, BootLines{"hello", ""});
        }) << 0x80 << 0x92 << 1;
        QTest::newRow("url is retried")
            << Steps([](Link& l) { return WriteUrlSteps(l, QStringLiteral("http://a.cn")); }) << 0x110
            << 0x14F << 6;
        QTest::newRow("gps mode ignored is retried")
            << Steps([](Link& l) { return WriteGpsSteps(l, GpsMode::Poc, GpsServer{}); }) << 0x42 << 0x42
            << 6;
        QTest::newRow("gps server is retried") << Steps([](Link& l) {
            return WriteGpsSteps(l, GpsMode::Server, GpsServer{"h", "1", "", ""});
        }) << 0xA0 << 0xAF << 6;
    }
    void readBackFailureRetryRules() {
        QFETCH(std::function<StepResult(Link&)>, steps);
        QFETCH(int, firstIgnored);
        QFETCH(int, lastIgnored);
        QFETCH(int, attempts);
        sim::Options options;
        options.baudRates = {4800, 57600, 2400};
        // The range bounds from the row are cast to the 16-bit addresses the simulator takes.
        options.ignoreWrites = sim::AddressRange{uint16_t(firstIgnored), uint16_t(lastIgnored)};
        sim::Radio radio(options);
        const Outcome result = Exchange(radio, steps);
        QCOMPARE(result.outcome, ExchangeOutcome::Failed);
        QCOMPARE(result.messages, QStringList{msg::kWriteFailed});
        QCOMPARE(result.attempts, attempts);
    }

    // The expected order is the mode byte 02 at 0x42 and a one-byte read to check it, then the
    // server fields, then one 64-byte read from 0x80. "abcdefgh,7000" is 13 bytes, so its length
    // is 0x0D and the frame carries 0x0E. The zero-filled phone at 0xA0 is 12 bytes, and the empty
    // ID at 0xB0 is a single zero.
    void gpsServerWriteFrames() {
        sim::Radio radio;
        const GpsServer server{"abcdefgh", "7000", "13800138000", ""};
        const Outcome result =
            Exchange(radio, [&](Link& link) { return WriteGpsSteps(link, GpsMode::Server, server); });
        QCOMPARE(result.outcome, ExchangeOutcome::Succeeded);
        QCOMPARE(
            CommandsHeard(radio),
            (QList<QByteArray>{QByteArray("\x57\x00\x42\x01\x02", 5), QByteArray("\x52\x00\x42\x01", 4),
                               QByteArray("\x57\x00\x80\x0E\x0D"
                                          "abcdefgh,7000",
                                          18),
                               QByteArray("\x57\x00\xA0\x0D\x0C"
                                          "013800138000",
                                          17),
                               QByteArray("\x57\x00\xB0\x01\x00", 5), QByteArray("\x52\x00\x80\x40", 4)}));
    }

    // Input the checks refuse stops every write step before a single byte is written, even where
    // the caller forgot to check.
    void writeStepsRefuseBeforeSending_data() {
        // Each row carries input one of the checks refuses and the message it must produce.
        QTest::addColumn<std::function<StepResult(Link&)>>("steps");
        QTest::addColumn<QString>("message");
        using Steps = std::function<StepResult(Link&)>;
        QTest::newRow("main, empty octet") << Steps([](Link& l) {
            return WriteMainSteps(l, Settings("1", "", "3", "4", "a", "p", false), std::nullopt, [](int) {});
        }) << QString(msg::kOctetRange);
        QTest::newRow("main, empty new dealer password") << Steps([](Link& l) {
            return WriteMainSteps(l, Settings("1", "2", "3", "4", "a", "p", false), QString(), [](int) {});
        }) << QString(msg::kDealerPasswordEmpty);
        QTest::newRow("dealer, 8 letters")
            << Steps([](Link& l) { return WriteDealerSteps(l, QStringLiteral("abcdefgh")); })
            << QString(msg::kDealerTooLong);
        // Characters outside what a login box accepts, here Chinese or 0x7F, are refused with
        // their own message, apart from length.
        QTest::newRow("dealer, beyond what a login box types")
            << Steps([](Link& l) { return WriteDealerSteps(l, QStringLiteral("密码1")); })
            << QString(msg::kDealerPasswordCharacters);
        QTest::newRow("main, new dealer beyond what a login box types") << Steps([](Link& l) {
            return WriteMainSteps(l, Settings("1", "2", "3", "4", "a", "p", false), QStringLiteral("a\x7F"),
                                  [](int) {});
        }) << QString(msg::kDealerPasswordCharacters);
        QTest::newRow("dealer, empty")
            << Steps([](Link& l) { return WriteDealerSteps(l, ""); }) << QString(msg::kDealerPasswordEmpty);
        // Nine Chinese characters and a digit make 19 bytes. The refusal comes before even the
        // mode byte is written.
        QTest::newRow("gps, phone of 19 bytes: not even the mode") << Steps([](Link& l) {
            return WriteGpsSteps(l, GpsMode::Server, {"h", "1", QStringLiteral("中文中文中文中文中1"), ""});
        }) << QString(msg::kGpsPhoneInvalid);
        QTest::newRow("gps, port letters") << Steps([](Link& l) {
            return WriteGpsSteps(l, GpsMode::Server, {"h", "8o", "1", ""});
        }) << QString(msg::kGpsPortDigits);
        // An empty URL is refused with the general pre-check message, not a length message.
        QTest::newRow("url, empty") << Steps([](Link& l) { return WriteUrlSteps(l, ""); })
                                    << QString(msg::kWritePrecheck);
        QTest::newRow("apn, emoji") << Steps([](Link& l) {
            return WriteApnSteps(l, {QStringLiteral("\U0001F600"), ""});
        }) << QString(msg::kUnencodable);
    }
    // Each refusal must give Failed with only its own message, after one attempt, and with no
    // command reaching the radio.
    void writeStepsRefuseBeforeSending() {
        QFETCH(std::function<StepResult(Link&)>, steps);
        QFETCH(QString, message);
        sim::Radio radio;
        const Outcome result = Exchange(radio, steps);
        QCOMPARE(result.outcome, ExchangeOutcome::Failed);
        QCOMPARE(result.messages, QStringList{message});
        QCOMPARE(result.attempts, 1);
        QVERIFY(CommandsHeard(radio).isEmpty());
    }

    // Nine Chinese characters are 18 bytes, so the length byte is 0x12 and the frame carries 0x13.
    // The empty second line goes to 0x80 + 0x13 = 0x93 as a single zero, and reading back returns
    // the same text.
    void bootLineOfNineChinese() {
        sim::Radio radio;
        const QString line = QStringLiteral("中文中文中文中文中");
        const Outcome result = Exchange(radio, [&](Link& link) {
            return WriteBootSteps(link, BootLines{line, ""});
        });
        QCOMPARE(result.outcome, ExchangeOutcome::Succeeded);
        const QList<QByteArray> heard = CommandsHeard(radio);
        QCOMPARE(heard.value(0), QByteArray("\x57\x00\x80\x13\x12", 5) + ToRadioText(line).value());
        QCOMPARE(heard.value(1), QByteArray("\x57\x00\x93\x01\x00", 5));
        BootLines read;
        Exchange(radio,
                 [&](Link& link) { return ReadBootSteps(link, [&](const BootLines& l) { read = l; }); });
        QCOMPARE(read.line1, line);
        QVERIFY(read.line2.isEmpty());
    }

    // The dealer write stores a length byte and the text at 0x48: "1234567" is 7 bytes, so the
    // frame carries 8. After that the old password is refused after one attempt, with no other
    // rates tried.
    void dealerPasswordOfOneCharacterKeepsTheRest() {
        sim::Radio radio;
        QCOMPARE(Exchange(radio, [](Link& link) { return WriteDealerSteps(link, "1234567"); }).messages,
                 QStringList{msg::kChangeOk});
        QCOMPARE(CommandsHeard(radio).value(0), QByteArray("\x57\x00\x48\x08\x07"
                                                           "1234567",
                                                           12));
        // The old password is refused now, and nothing is tried at other baud rates.
        QCOMPARE(Exchange(radio, [](Link& link) { return WriteDealerSteps(link, "9"); }).attempts, 1);
        // The login uses the new password. Writing "9" changes only the length byte and the first
        // character, so the old "234567" stays in memory after it.
        Exchange(
            radio, [](Link& link) { return WriteDealerSteps(link, "9"); }, "1234567");
        QCOMPARE(Bytes(radio.memory(0x48, 8)), QByteArray("\x01"
                                                          "9234567"));
        QString stored;
        // Reading with "9" as the login password decodes only as many characters as the length
        // byte gives, so the stale bytes are not returned.
        const Outcome read = Exchange(
            radio, [&](Link& link) { return ReadDealerSteps(link, [&](const QString& p) { stored = p; }); },
            "9");
        QCOMPARE(read.messages, QStringList{msg::kReadOk});
        QCOMPARE(stored, QStringLiteral("9"));
        // The 24 hex digits are the 8-digit header plus 8 erased bytes, which decode to an empty
        // password.
        QCOMPARE(DecodeDealerPassword(Reply(Ff(8)).left(24)), QString());
    }
};

// The test runs without a GUI but with a core application, whose event loop the exchange's waits
// need.
QTEST_GUILESS_MAIN(TestRadio)
#include "tst_radio.moc"
