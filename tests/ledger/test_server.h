#pragma once
// A database server of the test's own: made in a temporary folder, reached only through a socket
// in that folder, stopped when the test ends. The server refuses to run as root, so a test run
// as root runs it as an unprivileged user that owns the folder.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <pwd.h>
#include <unistd.h>

namespace pttprog::testing {

class TestServer {
public:
    // The newest server binaries installed, or nothing.
    static QString Binaries() {
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(found.begin(), found.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& version : found) {
            const QString bin = versions.filePath(version + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) &&
                QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    TestServer() = default;
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    ~TestServer() { Stop(); }

    // Made and running, or why not. A durable server syncs each commit to the disk, as a real
    // one does; a test's need not.
    QString Start(bool durable = false) {
        bin_ = Binaries();
        if (bin_.isEmpty())
            return QStringLiteral("no database server binaries under /usr/lib/postgresql");
        if (!folder_.isValid())
            return folder_.errorString();
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody ||
                ::chown(QFile::encodeName(folder_.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return QStringLiteral("cannot hand the server's folder to the user nobody");
        }
        if (auto failed =
                Run(QStringLiteral("initdb"), {"-D", Data(), "-A", "trust", "-U", QString::fromLatin1(kUser),
                                               "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"}))
            return *failed;
        QFile conf(Data() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append))
            return conf.errorString();
        QTextStream(&conf) << "listen_addresses = ''\nunix_socket_directories = '" << folder_.path()
                           << "'\nport = 5432\nmax_connections = 200\n"
                           << (durable ? "" : "fsync = off\n");
        conf.close();
        return Restart();
    }

    // Started again after Stop, holding what it held.
    QString Restart() {
        if (auto failed =
                Run(QStringLiteral("pg_ctl"), {"-D", Data(), "-l", Log(), "-w", "-t", "60", "start"}))
            return *failed;
        running_ = true;
        return {};
    }

    // Runs sql in a database of the server as its own user; what went wrong, or nothing.
    QString Sql(const QString& sql, const QString& database = QStringLiteral("postgres")) {
        const auto failed =
            Run(QStringLiteral("psql"), {"-h", folder_.path(), "-U", QString::fromLatin1(kUser), "-d",
                                         database, "-v", "ON_ERROR_STOP=1", "-c", sql});
        return failed.value_or(QString());
    }

    void Stop() {
        if (running_)
            if (auto failed = Run(QStringLiteral("pg_ctl"), {"-D", Data(), "-m", "immediate", "-w", "stop"}))
                std::fprintf(stderr, "%s\n", qPrintable(*failed));
        running_ = false;
    }

    // A connection URI for a database of the server.
    QString Uri(const QString& database = QStringLiteral("postgres")) const {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(database, folder_.path(), kUser);
    }
    QString Folder() const { return folder_.path(); }

private:
    static constexpr char kUser[] = "pttprog";
    QString Data() const { return folder_.filePath(QStringLiteral("data")); }
    QString Log() const { return folder_.filePath(QStringLiteral("server.log")); }

    std::optional<QString> Run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(folder_.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = bin_ + '/' + tool;
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"), QStringList{"-u", "nobody", "--", program} + arguments);
        else
            process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            QFile log(Log());
            log.open(QIODevice::ReadOnly);
            return QStringLiteral("%1 failed: %2%3")
                .arg(tool, QString::fromLocal8Bit(process.readAll()), QString::fromLocal8Bit(log.readAll()));
        }
        return std::nullopt;
    }

    QTemporaryDir folder_;
    QString bin_;
    bool running_ = false;
};

} // namespace pttprog::testing
