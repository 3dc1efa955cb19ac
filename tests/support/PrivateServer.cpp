/*
 * Runs one throwaway database server by calling shell scripts: db-server.sh starts, stops and
 * kills it, and db-sql.sh takes SQL on its standard input. The constructor only settles the folder
 * and the password. start() brings the server up and reads the port it chose, which isRunning()
 * and writeOptionFile() go by, so it comes before the rest. SQL helpers all pass through run(),
 * which keeps the event loop turning, while script() blocks.
 */
#include "PrivateServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace {

QString scriptsDir()
{
    // The default directory applies only when the variable is not set at all.
    return qEnvironmentVariable("SARTELO_SCRIPTS_DIR", QStringLiteral(SARTELO_SCRIPTS_DEFAULT_DIR));
}

} // namespace

// m_folder is declared before m_serverDir, so its path exists by the time it is used here. The
// password is a "p" and a random 64-bit number in hex (255 would give "pff"): letters and digits
// only, so it needs no quoting on a command line or in an option file.
PrivateServer::PrivateServer()
    : m_serverDir(QDir(m_folder.path()).filePath(QStringLiteral("server")))
    , m_password(QStringLiteral("p%1").arg(QRandomGenerator::global()->generate64(), 0, 16))
{}

// The detached shell gets its values as $0 to $3: this process's id, the script, the server's
// folder and the temporary folder around it.
bool PrivateServer::start(const QStringList& serverOptions, const QStringList& launcher)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The options travel as one string, {"--a", "--b"} as "--a --b", so an option with a blank
    // inside loses its bounds.
    environment.insert(QStringLiteral("DB_SERVER_EXTRA_ARGS"), serverOptions.join(QLatin1Char(' ')));
    process.setProcessEnvironment(environment);
    QStringList command = launcher;
    command << QStringLiteral("bash") << scriptsDir() + QStringLiteral("/db-server.sh") << QStringLiteral("start")
            << m_serverDir << m_password;
    // The first word is the program, the launcher's or else bash, and the rest are its arguments.
    // start() takes the list by reference, so it sees it without that word.
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        // A start that failed or ran out of time may have left a server behind, so it is stopped
        // here too.
        script({QStringLiteral("stop"), m_serverDir});
        return false;
    }
    QFile port(QDir(m_serverDir).filePath(QStringLiteral("port")));
    if (port.open(QIODevice::ReadOnly))
        m_port = QString::fromLatin1(port.readAll().trimmed());
    // Should the test end without its destructors (a crash, a fatal error, a kill), the
    // server and its folder go all the same: a watcher removes them once the test's
    // process is gone. After a stop it finds the folder gone and ends by itself.
    QProcess::startDetached(QStringLiteral("bash"),
                            {QStringLiteral("-c"),
                             QStringLiteral("while kill -0 \"$0\" 2>/dev/null && [ -d \"$2\" ]; do sleep 0.2; done; "
                                            "[ -d \"$2\" ] && bash \"$1\" stop \"$2\" && rm -rf \"$3\""),
                             QString::number(QCoreApplication::applicationPid()),
                             scriptsDir() + QStringLiteral("/db-server.sh"), m_serverDir, m_folder.path()});
    // Without a readable port file m_port stays empty, and the start counts as failed even though
    // the script succeeded.
    return isRunning();
}

// This body runs before the members are destroyed, so the server is stopped while its folder still
// exists; m_folder removes the folder afterwards.
PrivateServer::~PrivateServer()
{
    script({QStringLiteral("stop"), m_serverDir});
}

bool PrivateServer::script(const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("bash"), QStringList{scriptsDir() + QStringLiteral("/db-server.sh")} + arguments);
    // A script that could not be started, or that takes over 60 seconds, also gives false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PrivateServer::command(const QString& name) const
{
    return script({name, m_serverDir});
}

bool PrivateServer::sql(const QString& statements) const
{
    QString answer;
    return run(statements, answer);
}

QString PrivateServer::query(const QString& statements) const
{
    QString answer;
    // No rows and an error look alike here; sql() tells them apart.
    return run(statements, answer) ? answer : QString();
}

bool PrivateServer::run(const QString& statements, QString& answer) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("bash"), {scriptsDir() + QStringLiteral("/db-sql.sh"), m_serverDir,
                                           QStringLiteral("--batch"), QStringLiteral("--skip-column-names")});
    process.write(statements.toUtf8());
    // The end of its input tells the client that no more statements follow.
    process.closeWriteChannel();
    // The event loop goes on meanwhile, so that the board under test keeps its own pace.
    QDeadlineTimer deadline(60000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Waits at most 5 ms at a time, then gives waiting events a turn. The loop asks the state
        // because processEvents() may itself take in the end of the process.
        if (!process.waitForFinished(5))
            QCoreApplication::processEvents();
    }
    const bool ok = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    // Trimming takes the last line's end, but also empty values at the very end: "1\t\n" becomes
    // "1".
    answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return ok;
}

bool PrivateServer::kill() const
{
    return script({QStringLiteral("kill"), m_serverDir});
}

bool PrivateServer::killBoardSessions() const
{
    const QString ids = query(QStringLiteral("SELECT id FROM information_schema.processlist WHERE db = 'tolmara'"));
    QString kills;
    // One id stands on each line: "12\n15" makes two KILL statements, sent in one run.
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        kills += QStringLiteral("KILL CONNECTION %1;\n").arg(id.trimmed());
    // With no session to end there is nothing to send, and that counts as success.
    return kills.isEmpty() || sql(kills);
}

bool PrivateServer::createOrderDatabase() const
{
    QFile schema(QStringLiteral(SARTELO_FIXTURES_DIR "/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    // USE comes before the schema so that its tables land in tolmara. CREATE DATABASE fails if the
    // database exists, so this works once per server.
    return sql(QStringLiteral("CREATE DATABASE tolmara CHARACTER SET utf8mb4;\nUSE tolmara;\n") +
               QString::fromUtf8(schema.readAll()) +
               QStringLiteral("\nINSERT INTO cadcliente VALUES (1, 'Oficina Teste');\n"
                              "INSERT INTO cadmoeda VALUES (1, 'Real');\n"));
}

QString PrivateServer::writeOptionFile(const QString& name, const QString& more) const
{
    const QString path = QDir(m_folder.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The permissions are narrowed before the password is written. `more` follows the password
    // line directly, so keys at its head still belong to [client] until it opens another group.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QStringLiteral("[client]\nport=%1\npassword=%2\n").arg(m_port, m_password).toUtf8());
    file.write(more.toUtf8());
    return path;
}

ConnectionSettings PrivateServer::boardSettings(const QString& optionFile)
{
    ConnectionSettings settings;
    settings.optionFile = optionFile;
    return settings;
}
