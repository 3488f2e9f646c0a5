#pragma once
// Radio text bytes, frames and field codecs shared by every block.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace pttprog {

// A text that cannot go into a frame whole. The windows and the command line refuse such texts
// before the port opens; this only keeps a missed check from turning into a wrong frame.
class UnsendableText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts travel as GBK bytes. A text GBK cannot represent is refused, never replaced by "?".
std::optional<QByteArray> ToRadioText(const QString& text);
QString FromRadioText(const QByteArray& bytes);
// GBK bytes as text, or nothing when any byte sequence is not GBK (files, where a guess would
// put a wrong value on the line).
std::optional<QString> FromGbkStrictly(const QByteArray& bytes);

// Every received byte as two upper-case hex digits.
QString ToHex(const QByteArray& bytes);

// The text's GBK bytes; throws UnsendableText when GBK cannot hold it.
QByteArray RadioTextOrThrow(const QString& text);

QByteArray ReadFrame(quint16 address, quint8 count);
// Throws UnsendableText for more data than the count byte can give.
QByteArray WriteFrame(quint16 address, const QByteArray& data);

inline const QByteArray kLoginPrefix = QByteArrayLiteral("DLHK_DMM");
inline const QByteArray kEchoOff = QByteArrayLiteral("ATE0\r");
inline const QByteArray kVersionQuery = QByteArrayLiteral("Ver_R");
inline const QString kAck = QStringLiteral("06");
inline const QString kLoginError = QStringLiteral("4552524F52"); // the letters ERROR
QByteArray LoginFrame(const QByteArray& password);
// Where the radio keeps the dealer password: a write there sets a new one.
inline constexpr quint16 kDealerPasswordAddress = 0x0048;

// Replies: 4 leading bytes, then the data bytes; as hex text.
constexpr int kReplyHeaderChars = 8;
constexpr int ReadReplyLength(int count) {
    return kReplyHeaderChars + 2 * count;
}
// Data byte at offset of a read reply; -1 when the reply is too short or not hex.
int ReplyByte(const QString& reply, int offset);
QByteArray ReplyBytes(const QString& reply, int offset, int count);

// 16-byte slot: length byte (0 to 15), the text, 0xFF up to the end. A longer text throws
// UnsendableText: it is never cut.
QByteArray CountedTextField(const QByteArray& text);
// Length byte and the text only; the rest of the slot keeps its old bytes. A text too long for
// one write frame throws UnsendableText.
QByteArray ShortCountedText(const QByteArray& text);
QByteArray ShortTextWriteFrame(quint16 address, const QByteArray& text);

struct CountedField {
    int length = -1; // the stored length byte; -1 when the reply does not reach it
    QByteArray text; // set when 1 <= length <= maxLength
    bool hasText = false;
};
// The field at data offset of a read reply; maxLength defaults to width - 1.
CountedField DecodeCountedField(const QString& reply, int offset, int width, int maxLength = -1);

// Splits at the delimiter: leading characters 1 to 32 skipped, an item ends at the delimiter
// or at a character 1 to 32, a double-quoted item runs to its closing quote, and a delimiter
// at the very end adds an empty item.
QStringList DelimitedSplit(const QString& text, QChar delimiter);

// A radio's or a file's text as a terminal or a window shows it: as it came, but for its control
// characters (C0, DEL, C1), made visible as \xNN so that they neither drive the screen nor reach it
// unseen. With keepLineEnds, "\n" and "\r\n" still end lines.
QString ControlsMadeVisible(const QString& text, bool keepLineEnds = false);

} // namespace pttprog
