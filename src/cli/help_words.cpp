/*
 * Builds two fixed sets of help fragments, one for Linux and one for Windows. HelpWordsFor picks a
 * set by its argument, and SystemHelpWords picks one by the platform it is compiled for. The brace
 * lists fill the HelpWords fields by position, in their declared order, so reordering either side
 * swaps texts. Many fragments are pieces of larger sentences: they begin with option-column
 * indentation, or end mid-sentence ("The") or without a newline. Texts through tr can be
 * translated. Port placeholders, the URI example and the Windows password-file path are fixed.
 */
#include "cli/help_words.h"

#include <QCoreApplication>

namespace pttprog::cli {

namespace {

struct HelpWordsText {
    Q_DECLARE_TR_FUNCTIONS(HelpWords)
};

// The exit statuses follow the shell's 128 plus signal number rule: SIGHUP 1 gives 129, SIGINT 2
// gives 130, SIGTERM 15 gives 143. The last field, serverTls, is empty here, which the header
// reads as the build being able to use TLS. The URI example therefore shows sslmode=verify-full.
HelpWords LinuxWords() {
    return {
        QStringLiteral("PATH"),
        HelpWordsText::tr(
            "  --port PATH                 serial port (default: the first listed port); a name with a\n"
            "                              slash is a path as given, a bare name is looked for under /dev;\n"
            "                              station takes it more than once"),
        HelpWordsText::tr("$XDG_DATA_HOME/pttprog/backups/\n"
                          "                              (~/.local/share/pttprog/backups/ without it)"),
        HelpWordsText::tr(
            "  XDG_DATA_HOME               where the backup folder goes (an absolute path; else\n"
            "                              ~/.local/share; without HOME, the home folder of the user)\n"),
        HelpWordsText::tr(
            "                              Ctrl+C (or SIGTERM, SIGHUP) lets the radios in progress finish\n"
            "                              and report, then prints the summary (programmed, failed). The"),
        HelpWordsText::tr(
            "Profiles, backups and logs hold passwords: new ones are made readable by their owner only\n"
            "(0600), and the backup folder for the owner only (0700)."),
        HelpWordsText::tr(
            "  129  hung up (SIGHUP: the terminal or SSH session closed)\n"
            "  130  interrupted (Ctrl+C, SIGINT)\n"
            "  143  stopped (SIGTERM)\n"
            "       On each of these three, a block that has begun writing is finished (with its"),
        HelpWordsText::tr("(~/.pgpass, readable by its owner only)"),
        QStringLiteral("postgresql://USER@HOST:PORT/DATABASE?sslmode=verify-full"),
        QString(),
    };
}

// There is no Environment entry here, so backupEnvironment is empty. The console events are listed
// under the same statuses as Linux's SIGINT (130) and SIGTERM (143), the signals they are
// delivered as. serverTls starts with ".\n" so it closes the sentence placed before it.
HelpWords WindowsWords() {
    return {
        QStringLiteral("COMn"),
        HelpWordsText::tr(
            "  --port COMn                 serial port (default: the first listed port), e.g. COM5;\n"
            "                              com5, COM5: and \\\\.\\COM5 name the same port; station takes\n"
            "                              it more than once"),
        // The words after the folder go on the next line, within the help's width.
        HelpWordsText::tr("%LOCALAPPDATA%\\pttprog\\backups\\\n                             "),
        QString(),
        HelpWordsText::tr(
            "                              Ctrl+C (or Ctrl+Break, or closing the console window) lets\n"
            "                              the radios in progress finish and report, then prints the\n"
            "                              summary (programmed, failed). The"),
        HelpWordsText::tr(
            "Profiles, backups and logs hold passwords: keep them in your own folders, which other\n"
            "users of the PC cannot open; backups go to your own %LOCALAPPDATA%."),
        HelpWordsText::tr(
            "  130  interrupted (Ctrl+C, Ctrl+Break)\n"
            "  143  stopped (the console window closed, a logoff or a shutdown)\n"
            "       On each of these two, a block that has begun writing is finished (with its"),
        QStringLiteral("(%APPDATA%\\postgresql\\pgpass.conf)"),
        // The Windows libpq is built without TLS (scripts/windows-libpq).
        QStringLiteral("postgresql://USER@HOST:PORT/DATABASE"),
        HelpWordsText::tr(
            ".\n"
            "                              This build speaks to the server without TLS: a URI or\n"
            "                              PGSSLMODE asking for it (sslmode=require, verify-ca,\n"
            "                              verify-full) is refused, never made plain"),
    };
}

} // namespace

// Any value other than Windows, today only Linux, gives the Linux words.
HelpWords HelpWordsFor(HelpSystem system) {
    return system == HelpSystem::Windows ? WindowsWords() : LinuxWords();
}

// Decided when compiling, by Q_OS_WIN, not at run time.
HelpWords SystemHelpWords() {
#ifdef Q_OS_WIN
    return WindowsWords();
#else
    return LinuxWords();
#endif
}

} // namespace pttprog::cli
