#pragma once
// The radio's memory blocks: where each lives, how its fields are coded, the frames that
// read and write it, the read-back check, and the checks on what a user typed. Windows and the
// command line both run these steps, so the same bytes go on the line from either.

#include "protocol/exchange.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace pttprog::radio {

// Whether the radio keeps a password's text at this memory address: the account's, the dealer's
// or the APN's password field, after its length byte. A trace for support shows none of them.
bool HoldsPasswordText(int address);

// ----- main parameter block: server IP, account, password, telephone flag -----
struct MainSettings {
    std::array<QString, 4> octets; // as typed: "010" stays three characters
    QString account;
    QString password;
    bool phoneOn = false;
};
struct MainValues {
    std::array<QString, 4> octets; // all empty when the radio holds no usable address
    QString account;
    QString password;
    std::optional<bool> phoneOn; // unset when the stored flag is neither on nor off
};
// Octets of one to three digits, 0 to 255; account and password within 15 GBK bytes; the new
// dealer password as RefuseNewDealerPassword.
std::optional<QString> RefuseMainInput(const MainSettings& settings, const std::optional<QString>& newDealer);
// Throws UnsendableText for input RefuseMainInput refuses.
QByteArray MainBlockWriteFrame(const MainSettings& settings);
// The block as read back against what was written; a new dealer password written with the block
// is compared too, as the read covers its field.
bool MainReadBackMatches(const QString& reply, const MainSettings& current,
                         const std::optional<QString>& newDealer = std::nullopt);
MainValues DecodeMainBlock(const QString& reply);

// The write steps take the values once, as checked before the exchange, and send exactly those
// on every attempt; input their check refuses stops the step before anything is sent.
using Progress = std::function<void(int value)>;
// newDealer gives the new dealer password to set with the block, if one is to be set.
StepResult WriteMainSteps(Link& link, const MainSettings& settings, const std::optional<QString>& newDealer,
                          const Progress& progress);
StepResult ReadMainSteps(Link& link, const std::function<void(const MainValues&)>& apply,
                         const Progress& progress);

// ----- dealer password field -----
// Any dealer password, the login's included: one to seven GBK bytes, as a radio may hold one
// set by other means.
std::optional<QString> RefuseDealerPassword(const QString& password);
// A password to set: also only the characters 32 to 126, which the login boxes let a dealer type.
std::optional<QString> RefuseNewDealerPassword(const QString& password);
QString DecodeDealerPassword(const QString& reply);
StepResult ReadDealerSteps(Link& link, const std::function<void(const QString&)>& apply);
// Writes the new password and reads the field back in the same login: a radio that acknowledges
// it without storing it has not changed.
StepResult WriteDealerSteps(Link& link, const QString& newPassword);

// ----- APN block -----
struct ApnSettings {
    QString name;
    QString password;
};
std::optional<QString> RefuseApnInput(const ApnSettings& settings);
ApnSettings DecodeApnBlock(const QString& reply);
StepResult ReadApnSteps(Link& link, const std::function<void(const ApnSettings&)>& apply);
StepResult WriteApnSteps(Link& link, const ApnSettings& settings);

// ----- GPS mode and block -----
enum class GpsMode : quint8 { Off = 0, Poc = 1, Server = 2 };
struct GpsServer {
    QString address;
    QString port;
    QString phone;
    QString terminalId;
};
// The port box holds five digits; nothing checks a range, so 99999 goes as typed.
inline constexpr int kGpsPortMaxDigits = 5;
// In server mode: a port of up to five digits, the server text within 31 GBK bytes and splitting
// back into address and port, a phone of what typing allows within 12 bytes, a terminal ID within 15.
std::optional<QString> RefuseGpsInput(GpsMode mode, const GpsServer& server);
QString ZeroFilledPhone(const QString& phone); // twelve characters, "0" in front
GpsServer DecodeGpsBlock(const QString& reply);
bool GpsReadBackMatches(const QString& reply, const GpsServer& current);
StepResult ReadGpsSteps(Link& link, const std::function<void(GpsMode)>& applyMode,
                        const std::function<void(const GpsServer&)>& applyServer);
// withServer writes the server's fields also in a mode other than "server": a profile of a
// radio whose memory keeps a GPS server it does not use. Without it they go only with "server".
StepResult WriteGpsSteps(Link& link, GpsMode mode, const GpsServer& server, bool withServer = false);

// ----- URL block -----
std::optional<QString> RefuseUrl(const QString& url);
QString DecodeUrlBlock(const QString& reply);
StepResult ReadUrlSteps(Link& link, const std::function<void(const QString&)>& apply);
StepResult WriteUrlSteps(Link& link, const QString& url);

// ----- boot message block: two lines -----
struct BootLines {
    QString line1;
    QString line2;
};
std::optional<QString> RefuseBootLines(const BootLines& lines);
BootLines DecodeBootBlock(const QString& reply);
StepResult ReadBootSteps(Link& link, const std::function<void(const BootLines&)>& apply);
// The lines as stored: a line is unset when its length byte is outside 0 to 18 (erased, or the
// GPS server's bytes), which the windows show as an empty line.
struct StoredBootLines {
    std::optional<QString> line1;
    std::optional<QString> line2;
};
StoredBootLines DecodeStoredBootLines(const QString& reply);
StepResult ReadStoredBootSteps(Link& link, const std::function<void(const StoredBootLines&)>& apply);
StepResult WriteBootSteps(Link& link, const BootLines& lines);

} // namespace pttprog::radio
