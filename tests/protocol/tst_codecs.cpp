// Field codecs, frames, the delimited split and radio text bytes.
#include "protocol/codecs.h"

#include <QTest>

using namespace pttprog;

namespace {
// Builds a reply as hex text: a fixed prefix followed by the data in uppercase hex. Offsets given
// to DecodeCountedField count bytes of that data, so a field after 16 0xFF bytes is at offset 16.
QString Reply(const QByteArray& data) {
    return QStringLiteral("52001040") + ToHex(data);
}
// The 0xFF fill used in these tables for unused field bytes and for erased fields.
QByteArray Ff(int n) {
    return QByteArray(n, static_cast<char>(0xFF));
}
} // namespace

class TestCodecs : public QObject {
    Q_OBJECT
private slots:
    // What a terminal or a window shows of a radio's text: its controls visible, nothing dropped.
    void controlsMadeVisible_data() {
        // Columns: the radio's text, whether line ends are kept, and the expected display.
        // Controls, DEL and C1 characters become a backslash, x and two lowercase hex digits,
        // while printable non-ASCII text passes through unchanged. When line ends are kept, CR LF
        // and a lone LF stay, but a lone CR, as in "c\rd", still becomes \x0d.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepLineEnds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("PTT V1.0 欢迎") << false << QStringLiteral("PTT V1.0 欢迎");
        QTest::newRow("escape and bell")
            << QStringLiteral("\x1b[2Jv\a") << false << QStringLiteral("\\x1b[2Jv\\x07");
        QTest::newRow("DEL and C1") << QStringLiteral("a\x7f\u009b") << false
                                    << QStringLiteral("a\\x7f\\x9b");
        QTest::newRow("line ends on one line")
            << QStringLiteral("a\r\nb\n") << false << QStringLiteral("a\\x0d\\x0ab\\x0a");
        QTest::newRow("line ends kept")
            << QStringLiteral("a\r\nb\nc\rd") << true << QStringLiteral("a\r\nb\nc\\x0dd");
    }
    void controlsMadeVisible() {
        QFETCH(QString, text);
        QFETCH(bool, keepLineEnds);
        QFETCH(QString, shown);
        QCOMPARE(ControlsMadeVisible(text, keepLineEnds), shown);
    }

    void countedTextField_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("empty") << QByteArray() << QByteArray(1, '\0') + Ff(15);
        QTest::newRow("1.2.3.4") << QByteArray("1.2.3.4")
                                 << QByteArray("\x07"
                                               "1.2.3.4") +
                                        Ff(8);
        QTest::newRow("15 bytes, no fill") << QByteArray("123456789012345")
                                           << QByteArray("\x0F"
                                                         "123456789012345");
    }
    void countedTextField() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field);
        QCOMPARE(CountedTextField(text), field);
        QCOMPARE(CountedTextField(text).size(), 16);
    }

    // A text that does not fit is an error, never a shorter frame.
    void oversizedTextsAreErrors() {
        // Sixteen bytes of text plus the count byte do not fit 16. ShortCountedText takes up to
        // 254 bytes, giving 255 with its count byte, and refuses 255. A frame with 256 bytes of
        // payload is refused, and so is a character that has no radio text form.
        QVERIFY_THROWS_EXCEPTION(UnsendableText, CountedTextField(QByteArray(16, 'a')));
        QVERIFY_THROWS_EXCEPTION(UnsendableText, ShortCountedText(QByteArray(255, 'a')));
        QCOMPARE(ShortCountedText(QByteArray(254, 'a')).size(), 255);
        QVERIFY_THROWS_EXCEPTION(UnsendableText, WriteFrame(0x0010, QByteArray(256, 'a')));
        QVERIFY_THROWS_EXCEPTION(UnsendableText, RadioTextOrThrow(QStringLiteral("\U0001F600")));
        QCOMPARE(RadioTextOrThrow(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    }

    // Columns: the data, the field width, whether a text is found, and its bytes. A count of 0, an
    // 0xFF first byte, or a count equal to the width gives no text, so the longest text accepted
    // is width minus one (15 of 16, 7 of 8). A zero byte inside the counted text is kept.
    void decodeCountedField_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("text") << QByteArray("\x03"
                                            "abc") +
                                     Ff(12)
                              << 16 << true << QByteArray("abc");
        QTest::newRow("15 bytes") << QByteArray("\x0F"
                                                "123456789012345")
                                  << 16 << true << QByteArray("123456789012345");
        QTest::newRow("erased FF") << Ff(16) << 16 << false << QByteArray();
        QTest::newRow("length 0") << QByteArray(1, '\0') + Ff(15) << 16 << false << QByteArray();
        QTest::newRow("length = width")
            << QByteArray("\x10") + QByteArray(15, 'a') << 16 << false << QByteArray();
        QTest::newRow("length 7 of 8") << QByteArray("\x07"
                                                     "1234567")
                                       << 8 << true << QByteArray("1234567");
        QTest::newRow("length 8 of 8") << QByteArray("\x08"
                                                     "1234567")
                                       << 8 << false << QByteArray();
        QTest::newRow("zero byte inside") << QByteArray("\x03"
                                                        "a\0b",
                                                        4) +
                                                 Ff(12)
                                          << 16 << true << QByteArray("a\0b", 3);
    }
    void decodeCountedField() {
        QFETCH(QByteArray, data);
        QFETCH(int, width);
        QFETCH(bool, hasText);
        QFETCH(QByteArray, text);
        const CountedField field = DecodeCountedField(Reply(data), 0, width);
        QCOMPARE(field.hasText, hasText);
        QCOMPARE(field.text, text);
        // length is the raw count byte even when no text is found: 255 for an erased field, 16 for
        // the length-equals-width row.
        QCOMPARE(field.length, static_cast<unsigned char>(data[0]));
    }

    void decodeAtOffsetAndShortReply() {
        const QString reply = Reply(Ff(16) + QByteArray("\x02"
                                                        "hi"));
        QCOMPARE(DecodeCountedField(reply, 16, 16).text, QByteArray("hi"));
        // The reply holds 19 data bytes, so offset 40 lies past its end and length is -1 rather
        // than a count.
        QCOMPARE(DecodeCountedField(reply, 40, 16).length, -1);       // beyond the reply
        QVERIFY(!DecodeCountedField(reply.left(40), 16, 16).hasText); // text cut short
    }

    // The frames are compared with their bytes written out. The 16-bit address goes in high byte
    // first, so 0x0110 appears as 01 10, and a login frame is a fixed prefix followed by the given
    // digits as text.
    void frames() {
        QCOMPARE(ReadFrame(0x0010, 0x40), QByteArray("\x52\x00\x10\x40", 4));
        QCOMPARE(ReadFrame(0x0110, 0x40), QByteArray("\x52\x01\x10\x40", 4));
        QCOMPARE(ShortTextWriteFrame(0x0048, "abc"), QByteArray("\x57\x00\x48\x04\x03"
                                                                "abc",
                                                                8));
        QCOMPARE(ShortTextWriteFrame(0x0050, ""), QByteArray("\x57\x00\x50\x01\x00", 5));
        QCOMPARE(LoginFrame("470258"), QByteArray("DLHK_DMM470258"));
        QCOMPARE(LoginFrame("1").left(8).toHex(' '), QByteArray("44 4c 48 4b 5f 44 4d 4d"));
        QCOMPARE(ToHex(QByteArray("\x0a\xff\x00", 3)), QStringLiteral("0AFF00"));
    }

    // Rows shown here: blanks are skipped around items and also split items; double quotes group
    // an item that holds blanks or the delimiter, a doubled quote stands for one quote, and an
    // unclosed quote runs to the end. Empty text gives no items, while a lone delimiter gives two
    // empty ones, and a zero character ends the text.
    void delimitedSplit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain dots") << "192.168.001.10" << QChar('.')
                                    << QStringList{"192", "168", "001", "10"};
        QTest::newRow("three pieces") << "1.2.3" << QChar('.') << QStringList{"1", "2", "3"};
        QTest::newRow("empty text") << "" << QChar(',') << QStringList{};
        QTest::newRow("lone comma") << "," << QChar(',') << QStringList{"", ""};
        QTest::newRow("trailing delimiter") << "host," << QChar(',') << QStringList{"host", ""};
        QTest::newRow("leading blanks skipped") << "  \tab,1" << QChar(',') << QStringList{"ab", "1"};
        QTest::newRow("blank splits") << "a b,80" << QChar(',') << QStringList{"a", "b", "80"};
        QTest::newRow("blanks around delimiter") << "a , 80" << QChar(',') << QStringList{"a", "80"};
        QTest::newRow("quoted item") << "\"a b,c\",80" << QChar(',') << QStringList{"a b,c", "80"};
        QTest::newRow("doubled quote") << "\"a\"\"b\",1" << QChar(',') << QStringList{"a\"b", "1"};
        QTest::newRow("unclosed quote") << "\"abc" << QChar(',') << QStringList{"abc"};
        QTest::newRow("empty middle") << "a,,b" << QChar(',') << QStringList{"a", "", "b"};
        QTest::newRow("zero ends text")
            << QString("a,b") + QChar(0) + ",c" << QChar(',') << QStringList{"a", "b"};
    }
    void delimitedSplit() {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QFETCH(QStringList, items);
        QCOMPARE(DelimitedSplit(text, delimiter), items);
    }

    // One table for both systems' converters (glibc's GBK on Linux, code page 936 on
    // Windows): the same texts go out as the same bytes, and the same ones are refused.
    void radioText_data() {
        // Each sendable row is also read back through FromRadioText and must give the same text,
        // so the table checks both directions. Unsendable rows expect no bytes at all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sendable");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("abc") << true << QByteArray("abc");
        QTest::newRow("Chinese") << QStringLiteral("中文") << true << QByteArray("\xD6\xD0\xCE\xC4");
        QTest::newRow("euro sign, one byte") << QStringLiteral("\u20AC") << true << QByteArray("\x80");
        QTest::newRow("middle dot") << QStringLiteral("\u00B7") << true << QByteArray("\xA1\xA4");
        QTest::newRow("em dash") << QStringLiteral("\u2014") << true << QByteArray("\xA1\xAA");
        QTest::newRow("full-width comma") << QStringLiteral("\uFF0C") << true << QByteArray("\xA3\xAC");
        QTest::newRow("emoji, no GBK form") << QStringLiteral("\U0001F600") << false << QByteArray();
        QTest::newRow("NUL") << QStringLiteral("ab") + QChar(0) << false << QByteArray();
        // Neither replaced nor dropped: a lone surrogate, and a character the converter would
        // skip without an error (a tag space).
        QTest::newRow("lone high surrogate")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << false << QByteArray();
        QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC80) << false << QByteArray();
        QTest::newRow("tag space") << QStringLiteral("a\U000E0020b") << false << QByteArray();
        // Code page 936 gives private-use characters user-defined codes that GBK has not.
        QTest::newRow("private use, first") << QStringLiteral("\uE000") << false << QByteArray();
        QTest::newRow("private use, last mapped by 936") << QStringLiteral("\uE864") << false << QByteArray();
        // No best-fit look-alikes: a letter with a mark GBK lacks is not sent as the bare letter.
        QTest::newRow("a with ring") << QStringLiteral("\u00E5") << false << QByteArray();
        QTest::newRow("Hangul") << QStringLiteral("\uD55C") << false << QByteArray();
    }
    void radioText() {
        QFETCH(QString, text);
        QFETCH(bool, sendable);
        QFETCH(QByteArray, bytes);
        // An unsendable text gives an empty optional, never partial or substituted bytes.
        const std::optional<QByteArray> sent = ToRadioText(text);
        QCOMPARE(sent.has_value(), sendable);
        if (sendable) {
            QCOMPARE(*sent, bytes);
            QCOMPARE(FromRadioText(bytes), text);
        }
    }

    // Reading never fails: whatever cannot be decoded becomes U+FFFD. After the lead byte 0x81,
    // the invalid trail 0x20 gives one replacement, and the space and "z" are kept. A pair in the
    // user-defined area gives two replacements, in line with private-use characters being refused
    // on the way out.
    void radioTextRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // A lead byte at the very end, with no trail byte after it.
        QTest::newRow("cut double byte") << QByteArray("a\x81") << QStringLiteral("a\uFFFD");
        QTest::newRow("invalid trail byte") << QByteArray("\x81\x20z") << QStringLiteral("\uFFFD z");
        QTest::newRow("0xFF") << QByteArray("\xFF"
                                            "a")
                              << QStringLiteral("\uFFFDa");
        QTest::newRow("euro sign") << QByteArray("\x80") << QStringLiteral("\u20AC");
        QTest::newRow("user-defined area") << QByteArray("\xAA\xA1") << QStringLiteral("\uFFFD\uFFFD");
    }
    void radioTextRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(FromRadioText(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_codecs.moc"
