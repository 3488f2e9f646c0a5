#pragma once
// File and device names as the system holds them: bytes, usually but not always UTF-8. A byte
// that is not part of valid UTF-8 is carried in the text as a lone low surrogate (U+DC80 to
// U+DCFF) and turned back into the same byte, so that any name survives the round trip.

#include <QByteArray>
#include <QString>

namespace pttprog {

QString NameFromOs(const QByteArray& bytes);
QByteArray NameToOs(const QString& name);

} // namespace pttprog
