// A build without the server's client library: every fleet is a file.

#include "ledger/ledger.h"

namespace pttprog::ledger {

namespace {

Error NoServer() {
    return {QStringLiteral("this build of pttprog has no fleet server support: use a fleet file"), true};
}

} // namespace

bool HasServerSupport() {
    return false;
}

bool ServerUriHasPassword(const QString&) {
    return false; // nothing is sent anywhere: --server is refused as a whole
}

Result<QString> InitServer(const QString&) {
    return NoServer();
}

Result<std::unique_ptr<Ledger>> CreateServerLedger(const QString&, const NewFleet&) {
    return NoServer();
}

Result<std::unique_ptr<Ledger>> OpenServerLedger(const QString&, const QString&) {
    return NoServer();
}

} // namespace pttprog::ledger
