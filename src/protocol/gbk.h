#pragma once
// The system's GBK converter (glibc's iconv on Linux, code page 936 on Windows), strict: the
// radio text rules on top of it (round trip, no NUL) are the codecs' own and the same on both.

#include <QByteArray>
#include <QString>
#include <optional>

namespace pttprog {

// The GBK bytes of the text; nothing when a character has none (never a substitute).
std::optional<QByteArray> EncodeGbk(const QString& text);

// The text of GBK bytes; each byte that starts no valid character reads as U+FFFD.
QString DecodeGbk(const QByteArray& bytes);

// The text of GBK bytes, or nothing when any of them starts no valid character.
std::optional<QString> DecodeGbkStrictly(const QByteArray& bytes);

} // namespace pttprog
