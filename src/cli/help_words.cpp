#include "cli/help_words.h"

namespace pttprog::cli {

namespace {

HelpWords LinuxWords() {
    return {
        QStringLiteral("PATH"),
        QStringLiteral(
            "  --port PATH                 serial port (default: the first listed port); a name with a\n"
            "                              slash is a path as given, a bare name is looked for under /dev;\n"
            "                              station takes it more than once"),
        QStringLiteral("$XDG_DATA_HOME/pttprog/backups/\n"
                       "                              (~/.local/share/pttprog/backups/ without it)"),
        QStringLiteral(
            "  XDG_DATA_HOME               where the backup folder goes (an absolute path; else\n"
            "                              ~/.local/share; without HOME, the home folder of the user)\n"),
        QStringLiteral(
            "                              Ctrl+C (or SIGTERM, SIGHUP) lets the radios in progress finish\n"
            "                              and report, then prints the summary (programmed, failed). The"),
        QStringLiteral(
            "Profiles, backups and logs hold passwords: new ones are made readable by their owner only\n"
            "(0600), and the backup folder for the owner only (0700)."),
        QStringLiteral("  129  hung up (SIGHUP: the terminal or SSH session closed)\n"
                       "  130  interrupted (Ctrl+C, SIGINT)\n"
                       "  143  stopped (SIGTERM)\n"
                       "       On each of these three, a block that has begun writing is finished (with its"),
        QStringLiteral("(~/.pgpass, readable by its owner only)"),
        QStringLiteral("postgresql://USER@HOST:PORT/DATABASE?sslmode=verify-full"),
        QString(),
    };
}

HelpWords WindowsWords() {
    return {
        QStringLiteral("COMn"),
        QStringLiteral(
            "  --port COMn                 serial port (default: the first listed port), e.g. COM5;\n"
            "                              com5, COM5: and \\\\.\\COM5 name the same port; station takes\n"
            "                              it more than once"),
        // The words after the folder go on the next line, within the help's width.
        QStringLiteral("%LOCALAPPDATA%\\pttprog\\backups\\\n                             "),
        QString(),
        QStringLiteral(
            "                              Ctrl+C (or Ctrl+Break, or closing the console window) lets\n"
            "                              the radios in progress finish and report, then prints the\n"
            "                              summary (programmed, failed). The"),
        QStringLiteral(
            "Profiles, backups and logs hold passwords: keep them in your own folders, which other\n"
            "users of the PC cannot open; backups go to your own %LOCALAPPDATA%."),
        QStringLiteral("  130  interrupted (Ctrl+C, Ctrl+Break)\n"
                       "  143  stopped (the console window closed, a logoff or a shutdown)\n"
                       "       On each of these two, a block that has begun writing is finished (with its"),
        QStringLiteral("(%APPDATA%\\postgresql\\pgpass.conf)"),
        // The Windows libpq is built without TLS (scripts/windows-libpq).
        QStringLiteral("postgresql://USER@HOST:PORT/DATABASE"),
        QStringLiteral(".\n"
                       "                              This build speaks to the server without TLS: a URI or\n"
                       "                              PGSSLMODE asking for it (sslmode=require, verify-ca,\n"
                       "                              verify-full) is refused, never made plain"),
    };
}

} // namespace

HelpWords HelpWordsFor(HelpSystem system) {
    return system == HelpSystem::Windows ? WindowsWords() : LinuxWords();
}

HelpWords SystemHelpWords() {
#ifdef Q_OS_WIN
    return WindowsWords();
#else
    return LinuxWords();
#endif
}

} // namespace pttprog::cli
