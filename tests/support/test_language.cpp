// Every test speaks the language its run is given (PTTPROG_LANG, set per test area), as the
// programs it starts do: texts it expects are read through the same catalogues.
#include "i18n/language.h"

#include <QCoreApplication>

namespace {

void InstallTestLanguage() {
    pttprog::InstallLanguage(pttprog::ChosenLanguage());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallTestLanguage)
