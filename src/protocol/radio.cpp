/*
 * Builds the command steps for each radio memory block, along with the checks on what a dealer
 * typed. Write steps refuse bad input, build every frame, and send them through Ask, so each
 * transaction starts on emptied receive strings. They then read the block back and compare it with
 * the input. Read steps check the reply's exact length, decode its fields and hand them to the
 * caller. A refusal or unsendable text returns Stop, while a missing acknowledgement or mismatched
 * read-back mostly returns Retry for the exchange's next attempt.
 */
#include "protocol/radio.h"

#include "protocol/codecs.h"
#include "protocol/messages.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace pttprog::radio {

namespace {

// Where each block lives and how wide its fields are.
constexpr quint16 kMainAddress = 0x0010;
// 64 bytes from 0x10 up to 0x50. This covers the IP, account and password fields, the flag byte
// and the dealer field.
constexpr quint8 kMainReadCount = 0x40;
constexpr int kCountedWidth = 16;
constexpr int kMainAccountOffset = 16;
constexpr int kMainPasswordOffset = 32;
constexpr int kMainFlagOffset = 48;

constexpr quint16 kDealerAddress = 0x0048;
constexpr quint8 kDealerReadCount = 8;
constexpr int kDealerMaxBytes = 7;
// 0x48 - 0x10 = 56, so the dealer field's 8 bytes sit at offsets 56 to 63 of the main read.
constexpr int kMainDealerOffset = kDealerAddress - kMainAddress; // the main block's read covers it

constexpr quint16 kApnAddress = 0x0050;
constexpr quint16 kApnPasswordAddress = 0x0070;
constexpr quint8 kApnReadCount = 0x40;
constexpr int kApnNameWidth = 32;
// 0x50 + 32 = 0x70, so the password written at its own address reads back at this offset of the
// APN read.
constexpr int kApnPasswordOffset = 32;

constexpr quint16 kGpsModeAddress = 0x0042;
constexpr quint16 kGpsAddress = 0x0080;
constexpr quint16 kGpsPhoneAddress = 0x00A0;
constexpr quint16 kGpsTerminalIdAddress = 0x00B0;
constexpr quint8 kGpsReadCount = 0x40;
constexpr int kGpsServerWidth = 32;
// The phone at 0xA0 = 0x80 + 32 and the terminal ID at 0xB0 = 0x80 + 48 match these offsets in the
// GPS read.
constexpr int kGpsPhoneOffset = 32;
constexpr int kGpsPhoneDigits = 12;
constexpr int kGpsTerminalIdOffset = 48;

constexpr quint16 kUrlAddress = 0x0110;
constexpr quint8 kUrlReadCount = 0x40;
constexpr int kUrlWidth = 64;

constexpr quint16 kBootAddress = 0x0080;
// 0x80 + 19, so the second boot line follows the first field directly.
constexpr quint16 kBootLine2Address = 0x0093;
// 0x26 = 38 bytes, which is the two 19-byte boot fields.
constexpr quint8 kBootReadCount = 0x26;
constexpr int kBootLineWidth = 19;

constexpr quint8 kPhoneOn = 0x01;
constexpr quint8 kPhoneOff = 0x00;

struct MemoryRange {
    int from = 0; // the first address
    int to = 0;   // the one after the last
};
// Each range skips its field's first byte. The main password spans 0x31 to 0x3F, the dealer 0x49
// to 0x4F, and the APN password 0x71 to 0x7F.
constexpr std::array kPasswordTexts{
    MemoryRange{kMainAddress + kMainPasswordOffset + 1, kMainAddress + kMainPasswordOffset + kCountedWidth},
    MemoryRange{kDealerAddress + 1, kDealerAddress + 1 + kDealerMaxBytes},
    MemoryRange{kApnPasswordAddress + 1, kApnPasswordAddress + kCountedWidth},
};

// One transaction on freshly emptied receive strings.
QString Ask(Link& link, const QByteArray& frame, int expectedLength) {
    // Transact waits for RxHex to reach an exact total length. Bytes left over from an earlier
    // reply would make it end early or never match.
    link.ClearReceived();
    return link.Transact(frame, expectedLength);
}

QString AskRead(Link& link, quint16 address, quint8 count) {
    return Ask(link, ReadFrame(address, count), ReadReplyLength(count));
}

// Exact length only, so a short reply and one with extra bytes both count as failed.
bool IsReadReply(const QString& reply, quint8 count) {
    return reply.size() == ReadReplyLength(count);
}

// RadioTextOrThrow may throw here, which is why the steps call this inside BuildFrames.
QByteArray RadioBytes(const QString& text) {
    return RadioTextOrThrow(text);
}

// A step's frames are all built before the first one is sent, so a text that cannot be sent
// whole stops the step with nothing written.
template <typename Build> auto BuildFrames(Build build) -> std::optional<decltype(build())> {
    // Only UnsendableText is caught here; any other exception from building passes on to the
    // exchange.
    try {
        return build();
    } catch (const UnsendableText&) {
        return std::nullopt;
    }
}

// Sends each frame; the reply to the last one.
QString AskEach(Link& link, const QList<QByteArray>& frames) {
    // Every frame is sent, even after one that went unacknowledged. Ask clears the strings before
    // each frame, so only the last reply survives.
    QString reply;
    for (const QByteArray& frame : frames)
        reply = Ask(link, frame, 2);
    return reply;
}

struct TextAt {
    quint16 address;
    QString text;
};

// Two short texts; only the second acknowledgement is judged, as the read-back catches a first
// text not stored. Nothing when both were acknowledged.
std::optional<StepResult> WriteTextPair(Link& link, const TextAt& first, const TextAt& second) {
    // Both frames are built before anything is sent. An unsendable text gives Stop, and a second
    // reply other than kAck gives Retry.
    const auto frames = BuildFrames([&] {
        return QList<QByteArray>{ShortTextWriteFrame(first.address, RadioBytes(first.text)),
                                 ShortTextWriteFrame(second.address, RadioBytes(second.text))};
    });
    if (!frames)
        return StepResult{StepVerdict::Stop, msg::kUnencodable};
    if (AskEach(link, *frames) != kAck)
        return StepResult{StepVerdict::Retry, msg::kWriteFailed};
    return std::nullopt;
}

// A stored text against what a box holds now, byte for byte.
bool SameText(const QByteArray& stored, const QString& box) {
    // A box whose text cannot be encoded matches nothing.
    auto bytes = ToRadioText(box);
    return bytes && *bytes == stored;
}

// The field's text, or the empty text when it holds none.
QString FieldText(const QString& reply, int offset, int width, int maxLength = -1) {
    // Also returns empty text for an unreadable field; StoredBootLine is the one that tells the
    // two apart.
    CountedField field = DecodeCountedField(reply, offset, width, maxLength);
    return field.hasText ? FromRadioText(field.text) : QString();
}

// What the windows' printable key filter lets a dealer type: the characters 32 to 126.
bool Typable(const QString& text) {
    // For example, a space (32) and "~" (126) pass, while a tab or any non-ASCII letter does not.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

// The windows' key filters never let a control character in; other ways in are held to the same.
bool HasControlCharacter(const QString& text) {
    // Only C0 controls and DEL are caught; characters from 0x80 up pass here and are left to the
    // encoding check.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

std::optional<QString> RefuseText(const QString& text, int maxBytes, const QString& tooLong) {
    if (HasControlCharacter(text))
        return msg::kControlCharacter;
    // The length is checked on the encoded radio bytes, not on characters. It comes after the
    // control and encoding checks, so each text gets at most one message.
    auto bytes = ToRadioText(text);
    if (!bytes)
        return msg::kUnencodable;
    if (bytes->size() > maxBytes)
        return tooLong;
    return std::nullopt;
}

// The first refusal of several, in order.
std::optional<QString> FirstRefusal(std::initializer_list<std::optional<QString>> refusals) {
    // Every check in the list has already run by the time this is called; only the list's order
    // decides which message the dealer sees.
    for (const auto& refusal : refusals)
        if (refusal)
            return refusal;
    return std::nullopt;
}

StepResult Success(const QString& message) {
    return {StepVerdict::Success, message};
}
StepResult Retry(const QString& message) {
    return {StepVerdict::Retry, message};
}
StepResult Stop(const QString& message) {
    return {StepVerdict::Stop, message};
}

// One block read: a reply of the exact length is decoded and handed over, anything else is
// retried at the next baud rate.
template <typename Decoded>
StepResult ReadBlock(Link& link, quint16 address, quint8 count, Decoded (*decode)(const QString&),
                     const std::function<void(const Decoded&)>& apply) {
    // apply runs only for a reply of exactly the asked length, and nothing is handed over
    // otherwise.
    const QString reply = AskRead(link, address, count);
    if (!IsReadReply(reply, count))
        return Retry(msg::kReadFailed);
    apply(decode(reply));
    return Success(msg::kReadOk);
}

QString IpText(const MainSettings& settings) {
    return settings.octets[0] + '.' + settings.octets[1] + '.' + settings.octets[2] + '.' +
           settings.octets[3];
}

bool IpMatches(const QString& reply, const MainSettings& current) {
    // Compares the octets as text, so a box holding "010" does not match a stored "10". Pieces
    // past the fourth are ignored.
    CountedField field = DecodeCountedField(reply, 0, kCountedWidth);
    if (!field.hasText)
        return false;
    const QStringList pieces = DelimitedSplit(FromRadioText(field.text), '.');
    if (pieces.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (pieces[i] != current.octets[static_cast<size_t>(i)])
            return false;
    return true;
}

// A field that may be empty: a stored length of 0 matches only an empty box.
bool OptionalTextMatches(const CountedField& field, const QString& box) {
    // For example, a stored length of 0 with an empty box matches; a stored text needs the box's
    // encoded bytes exactly.
    if (field.length == 0)
        return box.isEmpty();
    return field.hasText && SameText(field.text, box);
}

bool RequiredTextMatches(const CountedField& field, const QString& box) {
    return field.hasText && SameText(field.text, box);
}

// The dealer password field, at offset in a read reply, holds password.
bool DealerFieldMatches(const QString& reply, int offset, const QString& password) {
    return RequiredTextMatches(DecodeCountedField(reply, offset, kDealerReadCount), password);
}

// A field without text counts as the empty text.
bool TextOrEmptyMatches(const CountedField& field, const QString& box) {
    // Unlike OptionalTextMatches, an unreadable field here also matches an empty box.
    return SameText(field.hasText ? field.text : QByteArray(), box);
}

} // namespace

bool HoldsPasswordText(int address) {
    // For example, 0x49 lies inside the dealer text, while 0x48 and 0x50 do not.
    return std::any_of(kPasswordTexts.begin(), kPasswordTexts.end(), [address](const MemoryRange& range) {
        return address >= range.from && address < range.to;
    });
}

// ----- main parameter block -----

namespace {

// One to three digits, 0 to 255: what typing lets into an octet box.
std::optional<QString> RefuseOctet(const QString& octet) {
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
    constexpr int kOctetMaximum = 255;
    // The pattern is anchored, so "12a" and "" fail. "007" passes as 7, and "256" fails the range.
    if (!digits.match(octet).hasMatch() || octet.toInt() > kOctetMaximum)
        return msg::kOctetRange;
    return std::nullopt;
}

} // namespace

std::optional<QString> RefuseMainInput(const MainSettings& settings,
                                       const std::optional<QString>& newDealer) {
    // 15 bytes, one less than the 16-byte field.
    constexpr int kMaxBytes = kCountedWidth - 1;
    return FirstRefusal({RefuseOctet(settings.octets[0]), RefuseOctet(settings.octets[1]),
                         RefuseOctet(settings.octets[2]), RefuseOctet(settings.octets[3]),
                         RefuseText(settings.account, kMaxBytes, msg::kAccountTooLong),
                         RefuseText(settings.password, kMaxBytes, msg::kAccountTooLong),
                         newDealer ? RefuseNewDealerPassword(*newDealer) : std::nullopt});
}

QByteArray MainBlockWriteFrame(const MainSettings& settings) {
    // RadioBytes may throw here; WriteMainSteps calls this inside BuildFrames.
    QByteArray data = CountedTextField(RadioBytes(IpText(settings)));
    data += CountedTextField(RadioBytes(settings.account));
    data += CountedTextField(RadioBytes(settings.password));
    // The flag follows the three counted fields, and the read-back takes it from offset 48.
    data += static_cast<char>(settings.phoneOn ? kPhoneOn : kPhoneOff);
    return WriteFrame(kMainAddress, data);
}

bool MainReadBackMatches(const QString& reply, const MainSettings& current,
                         const std::optional<QString>& newDealer) {
    // Every item is examined, as a dealer reading a trace would expect.
    const bool ip = IpMatches(reply, current);
    const bool account =
        OptionalTextMatches(DecodeCountedField(reply, kMainAccountOffset, kCountedWidth), current.account);
    const bool password =
        RequiredTextMatches(DecodeCountedField(reply, kMainPasswordOffset, kCountedWidth), current.password);
    const int flag = ReplyByte(reply, kMainFlagOffset);
    // Any flag other than 1 or 0 matches neither state of the box.
    const bool phone = (flag == kPhoneOn && current.phoneOn) || (flag == kPhoneOff && !current.phoneOn);
    // The dealer field is checked only when this step also wrote a new one. It lies inside the
    // same 64-byte read.
    const bool dealer = !newDealer || DealerFieldMatches(reply, kMainDealerOffset, *newDealer);
    return ip && account && password && phone && dealer;
}

MainValues DecodeMainBlock(const QString& reply) {
    MainValues values;
    CountedField ip = DecodeCountedField(reply, 0, kCountedWidth);
    // An unreadable IP, or one with fewer than four pieces, leaves the octets as MainValues starts
    // them. Other flag values leave phoneOn untouched.
    if (ip.hasText) {
        const QStringList pieces = DelimitedSplit(FromRadioText(ip.text), '.');
        if (pieces.size() >= 4)
            for (int i = 0; i < 4; ++i)
                values.octets[static_cast<size_t>(i)] = pieces[i];
    }
    values.account = FieldText(reply, kMainAccountOffset, kCountedWidth);
    values.password = FieldText(reply, kMainPasswordOffset, kCountedWidth);
    const int flag = ReplyByte(reply, kMainFlagOffset);
    if (flag == kPhoneOn || flag == kPhoneOff)
        values.phoneOn = flag == kPhoneOn;
    return values;
}

StepResult WriteMainSteps(Link& link, const MainSettings& settings, const std::optional<QString>& newDealer,
                          const Progress& progress) {
    // Progress goes to 1 before the checks, 0 when the write is not acknowledged, 2 once it is,
    // and 3 after a matching read-back.
    progress(1);
    // Bad input stops rather than retries, since no later attempt would change it.
    if (auto refusal = RefuseMainInput(settings, newDealer))
        return Stop(*refusal);
    const auto frames = BuildFrames([&] {
        QList<QByteArray> built{MainBlockWriteFrame(settings)};
        // The dealer frame goes after the main frame, so its acknowledgement is the one judged,
        // and the read-back covers both.
        if (newDealer)
            built.append(ShortTextWriteFrame(kDealerAddress, RadioBytes(*newDealer)));
        return built;
    });
    if (!frames)
        return Stop(msg::kUnencodable);
    QString reply = AskEach(link, *frames); // only the acknowledgement of the last write is judged
    if (reply != kAck) {
        progress(0);
        return Retry(msg::kWriteFailed);
    }
    progress(2);
    reply = AskRead(link, kMainAddress, kMainReadCount);
    // A mismatch retries the whole block on the next attempt, both writes included.
    if (!IsReadReply(reply, kMainReadCount) || !MainReadBackMatches(reply, settings, newDealer))
        return Retry(msg::kWriteFailed);
    progress(3);
    return Success(msg::kWriteOk);
}

StepResult ReadMainSteps(Link& link, const std::function<void(const MainValues&)>& apply,
                         const Progress& progress) {
    progress(1);
    const QString reply = AskRead(link, kMainAddress, kMainReadCount);
    if (!IsReadReply(reply, kMainReadCount)) {
        // Progress is reset to 0 before the retry, as it is for a failed write.
        progress(0);
        return Retry(msg::kReadFailed);
    }
    apply(DecodeMainBlock(reply));
    progress(2);
    return Success(msg::kReadOk);
}

// ----- dealer password field -----

std::optional<QString> RefuseDealerPassword(const QString& password) {
    // A radio given an empty dealer password refuses every later login.
    if (password.isEmpty())
        return msg::kDealerPasswordEmpty;
    // At most 7 bytes; the dealer field itself is read as 8.
    return RefuseText(password, kDealerMaxBytes, msg::kDealerTooLong);
}

// For example, an empty new password passes the typable test and is then refused as empty by
// RefuseDealerPassword.
std::optional<QString> RefuseNewDealerPassword(const QString& password) {
    // Anything else could only be pasted, and the radio would then refuse every typed login.
    if (!password.isEmpty() && !Typable(password))
        return msg::kDealerPasswordCharacters;
    return RefuseDealerPassword(password);
}

QString DecodeDealerPassword(const QString& reply) {
    // The 8-byte dealer read starts at the field itself, hence offset 0.
    return FieldText(reply, 0, kDealerReadCount);
}

StepResult ReadDealerSteps(Link& link, const std::function<void(const QString&)>& apply) {
    return ReadBlock(link, kDealerAddress, kDealerReadCount, &DecodeDealerPassword, apply);
}

StepResult WriteDealerSteps(Link& link, const QString& newPassword) {
    if (auto refusal = RefuseNewDealerPassword(newPassword))
        return Stop(*refusal);
    const auto frame =
        BuildFrames([&] { return ShortTextWriteFrame(kDealerAddress, RadioBytes(newPassword)); });
    if (!frame)
        return Stop(msg::kUnencodable);
    // A missing acknowledgement and a read-back that differs both retry the step.
    if (Ask(link, *frame, 2) != kAck)
        return Retry(msg::kChangeFailed);
    const QString reply = AskRead(link, kDealerAddress, kDealerReadCount);
    const bool stored = IsReadReply(reply, kDealerReadCount) && DealerFieldMatches(reply, 0, newPassword);
    return stored ? Success(msg::kChangeOk) : Retry(msg::kChangeFailed);
}

// ----- APN block -----

std::optional<QString> RefuseApnInput(const ApnSettings& settings) {
    // 31 bytes for the name and 15 for the password, each one less than its field's width.
    return FirstRefusal({RefuseText(settings.name, kApnNameWidth - 1, msg::kApnNameTooLong),
                         RefuseText(settings.password, kCountedWidth - 1, msg::kApnPasswordTooLong)});
}

ApnSettings DecodeApnBlock(const QString& reply) {
    return {FieldText(reply, 0, kApnNameWidth), FieldText(reply, kApnPasswordOffset, kCountedWidth)};
}

StepResult ReadApnSteps(Link& link, const std::function<void(const ApnSettings&)>& apply) {
    return ReadBlock(link, kApnAddress, kApnReadCount, &DecodeApnBlock, apply);
}

StepResult WriteApnSteps(Link& link, const ApnSettings& settings) {
    if (auto refusal = RefuseApnInput(settings))
        return Stop(*refusal);
    if (auto failed =
            WriteTextPair(link, {kApnAddress, settings.name}, {kApnPasswordAddress, settings.password}))
        return *failed;
    // Reached only after WriteTextPair saw the second write acknowledged.
    const QString reply = AskRead(link, kApnAddress, kApnReadCount);
    // A failed read-back is final: the radio took both writes and holds something else.
    if (!IsReadReply(reply, kApnReadCount))
        return Stop(msg::kWriteFailed);
    // An empty box matches a field that is empty and one that is unreadable alike.
    const bool same =
        TextOrEmptyMatches(DecodeCountedField(reply, 0, kApnNameWidth), settings.name) &&
        TextOrEmptyMatches(DecodeCountedField(reply, kApnPasswordOffset, kCountedWidth), settings.password);
    return same ? Success(msg::kWriteOk) : Stop(msg::kWriteFailed);
}

// ----- GPS mode and block -----

QString ZeroFilledPhone(const QString& phone) {
    // For example, "13800" becomes "000000013800". A number of twelve characters or more is left
    // as it is.
    return QString(std::max<qsizetype>(0, kGpsPhoneDigits - phone.size()), '0') + phone;
}

namespace {

QString ServerText(const GpsServer& server) {
    return server.address + ',' + server.port;
}

// Twelve bytes: the number's bytes with "0" bytes in front.
QByteArray PhoneBytes(const QString& phone) {
    const QByteArray bytes = RadioBytes(phone);
    // Counts encoded bytes. The throw is caught by BuildFrames and turns into kUnencodable.
    if (bytes.size() > kGpsPhoneDigits)
        throw UnsendableText("phone number longer than its twelve bytes");
    // For example, 11 bytes get one leading "0" byte.
    return QByteArray(kGpsPhoneDigits - bytes.size(), '0') + bytes;
}

bool AllDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// The address and port must come back from the stored text as they went in.
bool ServerSplitsBack(const GpsServer& server) {
    // An address or port that does not come back unchanged from the split is refused. For example,
    // a comma in the address adds a third piece.
    return DelimitedSplit(ServerText(server), ',') == QStringList{server.address, server.port};
}

} // namespace

std::optional<QString> RefuseGpsInput(GpsMode mode, const GpsServer& server) {
    // Only the server mode has text to check, so other modes pass with nothing examined.
    if (mode != GpsMode::Server)
        return std::nullopt;
    const auto unless = [](bool passes, const QString& refusal) {
        return passes ? std::nullopt : std::optional<QString>(refusal);
    };
    // The order decides the message. The port's digits and length come before the combined 31-byte
    // limit, and the phone's typable check comes before its 12-byte limit.
    return FirstRefusal({
        unless(AllDigits(server.port), msg::kGpsPortDigits),
        unless(server.port.size() <= kGpsPortMaxDigits, msg::kGpsPortTooLong),
        RefuseText(ServerText(server), kGpsServerWidth - 1, msg::kGpsServerTooLong),
        unless(ServerSplitsBack(server), msg::kGpsAddressInvalid),
        unless(Typable(server.phone), msg::kGpsPhoneInvalid),
        RefuseText(server.phone, kGpsPhoneDigits, msg::kGpsPhoneTooLong),
        RefuseText(server.terminalId, kCountedWidth - 1, msg::kGpsTerminalIdTooLong),
    });
}

GpsServer DecodeGpsBlock(const QString& reply) {
    GpsServer server;
    const QString serverText = FieldText(reply, 0, kGpsServerWidth);
    // Without a comma, address and port both stay empty rather than taking the whole text.
    if (serverText.contains(',')) {
        const QStringList items = DelimitedSplit(serverText, ',');
        server.address = items.value(0);
        server.port = items.value(1);
    }
    QString phone = FieldText(reply, kGpsPhoneOffset, kCountedWidth, kGpsPhoneDigits);
    // Undoes ZeroFilledPhone's padding, so "000000013800" gives "13800". A number that began with
    // 0 loses that digit too.
    while (phone.startsWith('0'))
        phone.remove(0, 1);
    server.phone = phone;
    server.terminalId = FieldText(reply, kGpsTerminalIdOffset, kCountedWidth);
    return server;
}

bool GpsReadBackMatches(const QString& reply, const GpsServer& current) {
    const CountedField serverField = DecodeCountedField(reply, 0, kGpsServerWidth);
    const QStringList items =
        serverField.hasText ? DelimitedSplit(FromRadioText(serverField.text), ',') : QStringList();
    // Matches only on a readable field whose first two pieces are the boxes' address and port.
    const bool server =
        serverField.hasText && items.value(0) == current.address && items.value(1) == current.port;
    // The stored phone is compared with the zero-filled box, because PhoneBytes padded it to
    // twelve bytes.
    const bool phone =
        RequiredTextMatches(DecodeCountedField(reply, kGpsPhoneOffset, kCountedWidth, kGpsPhoneDigits),
                            ZeroFilledPhone(current.phone));
    const bool terminalId = OptionalTextMatches(
        DecodeCountedField(reply, kGpsTerminalIdOffset, kCountedWidth), current.terminalId);
    return server && phone && terminalId;
}

StepResult ReadGpsSteps(Link& link, const std::function<void(GpsMode)>& applyMode,
                        const std::function<void(const GpsServer&)>& applyServer) {
    // The mode byte is read alone first, from its own address 0x42, outside the GPS block.
    const QString reply = AskRead(link, kGpsModeAddress, 1);
    if (!IsReadReply(reply, 1))
        return Retry(msg::kReadFailed);
    const int mode = ReplyByte(reply, 0);
    // Values above Server are read but not applied.
    if (mode >= 0 && mode <= static_cast<int>(GpsMode::Server))
        applyMode(static_cast<GpsMode>(mode)); // stays selected even if the block read fails
    return ReadBlock(link, kGpsAddress, kGpsReadCount, &DecodeGpsBlock, applyServer);
}

StepResult WriteGpsSteps(Link& link, GpsMode mode, const GpsServer& server, bool withServer) {
    // withServer writes and checks the server fields even when the mode is not Server.
    const bool toServer = mode == GpsMode::Server || withServer;
    if (auto refusal = RefuseGpsInput(toServer ? GpsMode::Server : mode, server))
        return Stop(*refusal);
    const auto modeByte = static_cast<quint8>(mode);
    const auto frames = BuildFrames([&] {
        QList<QByteArray> built{WriteFrame(kGpsModeAddress, QByteArray(1, static_cast<char>(modeByte)))};
        if (toServer)
            built += {ShortTextWriteFrame(kGpsAddress, RadioBytes(ServerText(server))),
                      ShortTextWriteFrame(kGpsPhoneAddress, PhoneBytes(server.phone)),
                      ShortTextWriteFrame(kGpsTerminalIdAddress, RadioBytes(server.terminalId))};
        return built;
    });
    if (!frames)
        return Stop(msg::kUnencodable);
    // The mode's acknowledgement is not judged; reading the byte back decides instead.
    Ask(link, frames->front(), 2);
    // A radio that ignored the mode must not be reported as programmed.
    const QString modeReply = AskRead(link, kGpsModeAddress, 1);
    if (!IsReadReply(modeReply, 1) || ReplyByte(modeReply, 0) != modeByte)
        return Retry(msg::kWriteFailed);
    // With no server fields to write, a matching mode byte counts as success.
    if (!toServer)
        return Success(msg::kWriteOk);

    // Server and phone are caught by the read-back; only the terminal ID's answer is judged.
    if (AskEach(link, frames->mid(1)) != kAck)
        return Retry(msg::kWriteFailed);
    const QString reply = AskRead(link, kGpsAddress, kGpsReadCount);
    if (!IsReadReply(reply, kGpsReadCount) || !GpsReadBackMatches(reply, server))
        return Retry(msg::kWriteFailed);
    return Success(msg::kWriteOk);
}

// ----- URL block -----

std::optional<QString> RefuseUrl(const QString& url) {
    // 63 bytes, one less than the 64-byte field.
    return RefuseText(url, kUrlWidth - 1, msg::kUrlTooLong);
}

QString DecodeUrlBlock(const QString& reply) {
    return FieldText(reply, 0, kUrlWidth);
}

StepResult ReadUrlSteps(Link& link, const std::function<void(const QString&)>& apply) {
    return ReadBlock(link, kUrlAddress, kUrlReadCount, &DecodeUrlBlock, apply);
}

StepResult WriteUrlSteps(Link& link, const QString& url) {
    if (url.isEmpty())
        return Stop(msg::kWritePrecheck); // the radio holds no empty URL
    if (auto refusal = RefuseUrl(url))
        return Stop(*refusal);
    const auto frame = BuildFrames([&] { return ShortTextWriteFrame(kUrlAddress, RadioBytes(url)); });
    if (!frame)
        return Stop(msg::kUnencodable);
    // The read-back requires stored text, which is why an empty URL is stopped before this point.
    if (Ask(link, *frame, 2) != kAck)
        return Retry(msg::kWriteFailed);
    const QString reply = AskRead(link, kUrlAddress, kUrlReadCount);
    const bool same = IsReadReply(reply, kUrlReadCount) &&
                      RequiredTextMatches(DecodeCountedField(reply, 0, kUrlWidth), url);
    return same ? Success(msg::kWriteOk) : Retry(msg::kWriteFailed);
}

// ----- boot message block -----

std::optional<QString> RefuseBootLines(const BootLines& lines) {
    // 18 bytes per line, one less than each 19-byte field.
    constexpr int kMaxBytes = kBootLineWidth - 1;
    return FirstRefusal({RefuseText(lines.line1, kMaxBytes, msg::kBootLineTooLong),
                         RefuseText(lines.line2, kMaxBytes, msg::kBootLineTooLong)});
}

BootLines DecodeBootBlock(const QString& reply) {
    // The second line sits at offset 19, right after the first field.
    return {FieldText(reply, 0, kBootLineWidth), FieldText(reply, kBootLineWidth, kBootLineWidth)};
}

StepResult ReadBootSteps(Link& link, const std::function<void(const BootLines&)>& apply) {
    return ReadBlock(link, kBootAddress, kBootReadCount, &DecodeBootBlock, apply);
}

namespace {

std::optional<QString> StoredBootLine(const QString& reply, int offset) {
    // Unlike FieldText, an empty field gives empty text and an unreadable one gives nothing, so a
    // caller can tell them apart.
    const CountedField field = DecodeCountedField(reply, offset, kBootLineWidth);
    if (field.length == 0)
        return QString();
    if (!field.hasText)
        return std::nullopt;
    return FromRadioText(field.text);
}

} // namespace

StoredBootLines DecodeStoredBootLines(const QString& reply) {
    return {StoredBootLine(reply, 0), StoredBootLine(reply, kBootLineWidth)};
}

StepResult ReadStoredBootSteps(Link& link, const std::function<void(const StoredBootLines&)>& apply) {
    return ReadBlock(link, kBootAddress, kBootReadCount, &DecodeStoredBootLines, apply);
}

StepResult WriteBootSteps(Link& link, const BootLines& lines) {
    if (auto refusal = RefuseBootLines(lines))
        return Stop(*refusal);
    // An unsendable line stops the step, and an unacknowledged second line retries it.
    if (auto failed = WriteTextPair(link, {kBootAddress, lines.line1}, {kBootLine2Address, lines.line2}))
        return *failed;
    const QString reply = AskRead(link, kBootAddress, kBootReadCount);
    // Either line may be stored empty and still match an empty box.
    const bool same =
        IsReadReply(reply, kBootReadCount) &&
        OptionalTextMatches(DecodeCountedField(reply, 0, kBootLineWidth), lines.line1) &&
        OptionalTextMatches(DecodeCountedField(reply, kBootLineWidth, kBootLineWidth), lines.line2);
    // A failed read-back is final here, as for the APN.
    return same ? Success(msg::kWriteOk) : Stop(msg::kWriteFailed);
}

} // namespace pttprog::radio
