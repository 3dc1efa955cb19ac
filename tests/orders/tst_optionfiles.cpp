// The option files as the board reads them to tell what it tried: the same server, port,
// user, database and password as the client library takes from them, for files it reads
// whole and for those it gives up on, and the standard places in their order.

#include "ConnectionSettings.h"
#include "OptionFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <mysql.h>

// Lets stopped_data() carry Stop values in a test column. The macro specialises a Qt template, so
// it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(OptionFilesRead::Stop)

namespace {

// What the client library itself took from the option files: its options after a connect
// to a port where nothing listens (a non-blocking handle keeps them after the failure).
struct LibraryTook
{
    // The strings are copies of the handle's options. An option the library holds as null becomes
    // a null QString, which compares equal to an empty one.
    QString host;
    unsigned int port = 0;
    QString user;
    QString database;
    // Whether a password was set at all; its text is not kept or compared.
    bool password = false;
    // The library's number for the protocol: 1 is TCP, and a file's "protocol" may replace it.
    unsigned int protocol = 0;
    QString socket;
    QString error; // why the connect failed: it names the socket or the server it tried
};

// Gives the library the board's settings as plain options first and lets it read the option files
// over them while it connects. What the handle holds afterwards is the library's own answer,
// against which the tests hold readOptionFiles().
LibraryTook libraryTook(const ConnectionSettings& settings)
{
    MYSQL* mysql = mysql_init(nullptr);
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const QByteArray host = settings.host.toUtf8(), user = settings.user.toUtf8(),
                     database = settings.database.toUtf8(), group = settings.optionGroup.toUtf8(),
                     file = settings.optionFile.toLocal8Bit();
    const unsigned int port = settings.port;
    // Bounds the attempt in seconds, since some cases name hosts other than the local machine.
    const unsigned int timeout = 2;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MARIADB_OPT_HOST, host.constData());
    mysql_optionsv(mysql, MARIADB_OPT_PORT, &port);
    mysql_optionsv(mysql, MARIADB_OPT_USER, user.constData());
    mysql_optionsv(mysql, MARIADB_OPT_SCHEMA, database.constData());
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_READ_DEFAULT_GROUP, group.constData());
    // An empty path sets no file, and the library then goes to its standard places;
    // standardPlaces() relies on this.
    if (!file.isEmpty())
        mysql_optionsv(mysql, MYSQL_READ_DEFAULT_FILE, file.constData());
    mysql_optionsv(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    // The null and zero arguments leave host, user, password, database and port to the options.
    // The result is not checked because the connect is meant to fail; the reason is picked up from
    // mysql_error() below.
    mysql_real_connect(mysql, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0);
    // The values follow the order of the members of LibraryTook. They have to be copied before
    // mysql_close(), which frees the options and the handle.
    LibraryTook took{QString::fromUtf8(mysql->options.host),
                     mysql->options.port,
                     QString::fromUtf8(mysql->options.user),
                     QString::fromUtf8(mysql->options.db),
                     mysql->options.password != nullptr,
                     mysql->options.protocol,
                     QString::fromUtf8(mysql->options.unix_socket),
                     QString::fromUtf8(mysql_error(mysql))};
    mysql_close(mysql);
    return took;
}

// Replaces the file's whole content, so rows that share a path do not see each other's text. The
// QFile closes on return, which puts the text on disk before a reader opens it. A failed open
// marks the test as failed but returns from this helper only, not from the caller.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text);
}

} // namespace

// Most cases write an option file into m_dir, read it with readOptionFiles(), then let the client
// library read the same file through libraryTook() and require both to agree. initTestCase() has
// to run first, as it sets up the folders and environment that decide the standard places.
// servers() and permissions() check their functions without asking the library.
class TestOptionFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneFile_data();
    void oneFile();
    void standardPlaces();
    void emptyMariadbHome();
    void includeLoop();
    void stopped_data();
    void stopped();
    void servers_data();
    void servers();
    void localSocket_data();
    void localSocket();
    void permissions();

private:
    // The settings the cases start from: a port where nothing listens.
    ConnectionSettings settings(const QString& optionFile) const;

    // Holds the files the tests write, and is removed together with the test object.
    QTemporaryDir m_dir;
    QString m_home;
    // Kept so that emptyMariadbHome() can put the variable back after changing it.
    QString m_mariadbHome;
};

void TestOptionFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The library takes its standard places as it starts, before the first handle.
    m_home = m_dir.filePath(QStringLiteral("home"));
    m_mariadbHome = m_dir.filePath(QStringLiteral("mariadb-home"));
    QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(m_mariadbHome));
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("MARIADB_HOME", QFile::encodeName(m_mariadbHome));
    // A decoy: the folder does not exist until standardPlaces() creates it and puts a my.cnf there
    // that must not be read.
    qputenv("MYSQL_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("not-read"))));
    // The client library takes its default port from this variable when it is set, so a value on
    // the test machine could sway the ports.
    qunsetenv("MYSQL_TCP_PORT");
}

ConnectionSettings TestOptionFiles::settings(const QString& optionFile) const
{
    ConnectionSettings s;
    s.port = 1;
    s.optionFile = optionFile;
    return s;
}

// The columns after the text are the expected results; "password" says only whether one is set,
// and a stoppedAtLine of 0 means the file was read to its end.
void TestOptionFiles::oneFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<uint>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("stoppedAtLine");

    // Port 2 and the password come from [client], the later [sartelo] replaces the user, and
    // [mysqld] with its port 4 is passed over.
    QTest::addRow("board's group over [client]")
        << QByteArray("[client]\nport=2\nuser=other\npassword=secret\n[sartelo]\nuser=sartelo_board\n"
                      "database=oficina\n[mysqld]\nport=4\n")
        << "127.0.0.1" << 2u << "sartelo_board"
        << "oficina" << true << 0;
    QTest::addRow("no group of the board's") << QByteArray("[mysql]\nport=2\nuser=x\n") << "127.0.0.1" << 1u << "root"
                                             << "tolmara" << false << 0;
    QTest::addRow("blanks, quotes, escapes and comments")
        << QByteArray("# a comment\n; another\n\n  [client]  \nhost = \"db\\sserver\" \nuser='o\\'neil'\n"
                      "port = 7 \n[client-mariadb ]\ndatabase=\\x\\\\y\n")
        << "db server" << 7u << "o'neil"
        << "\\x\\y" << false << 0;
    // Text without leading digits gives 0, not the port set before; the next row shows that digits
    // before a tail do count.
    QTest::addRow("port not a number") << QByteArray("[client]\nport=abc\n") << "127.0.0.1" << 0u << "root"
                                       << "tolmara" << false << 0;
    QTest::addRow("port with a tail") << QByteArray("[client]\nport=3307x\n") << "127.0.0.1" << 3307u << "root"
                                      << "tolmara" << false << 0;
    QTest::addRow("group header left open")
        << QByteArray("[client]\nport=2\n[sartelo\nuser=sartelo_board\n") << "127.0.0.1" << 2u << "root"
        << "tolmara" << false << 3;
    QTest::addRow("option before any group") << QByteArray("port=2\n[client]\nuser=x\n") << "127.0.0.1" << 1u << "root"
                                             << "tolmara" << false << 1;
    // A leading blank in the brackets or a capital letter makes another name, for groups and
    // options alike, so none of the three ports is taken.
    QTest::addRow("group names taken as they are")
        << QByteArray("[ client]\nport=2\n[Client]\nport=3\n[client]\nPort=4\n") << "127.0.0.1" << 1u << "root"
        << "tolmara" << false << 0;
    // The bare port and user leave 1 and root as they were, but the bare password drops the
    // "secret" set above it. The last line has no line end on purpose.
    QTest::addRow("an option without a value, then the last line")
        << QByteArray("[client]\npassword=secret\nport\nuser\npassword") << "127.0.0.1" << 1u << "root"
        << "tolmara" << false << 0;
    // The open quote costs only its own line: port stays 1 and the user on the next line is read.
    QTest::addRow("a line opening with a quote")
        << QByteArray("[client]\n\"port=2\nuser=x\n") << "127.0.0.1" << 1u << "x"
        << "tolmara" << false << 0;
    QTest::addRow("passwd for password") << QByteArray("[client]\npasswd=secret\n") << "127.0.0.1" << 1u << "root"
                                         << "tolmara" << true << 0;
    QTest::addRow("servername for host, db for database")
        << QByteArray("[sartelo]\nservername=127.0.0.2\ndb=oficina\n") << "127.0.0.2" << 1u << "root"
        << "oficina" << false << 0;
    // The braces keep the semicolon inside the password from ending the pair.
    QTest::addRow("a connection string")
        << QByteArray("[sartelo]\nconnection=host=127.0.0.3;port=2;user=board;db=oficina;password={a;b}\n")
        << "127.0.0.3" << 2u << "board"
        << "oficina" << true << 0;
    // The blank before "=" keeps "port " from being known as port, so 1 stays. Inside braces }}
    // stands for one }, which gives x}y. Nothing after the empty pair counts, so db=z has no
    // effect.
    QTest::addRow("a connection string's blanks, braces and empty pair")
        << QByteArray("[client]\nconnection= port = 5 ; user={x}}y} ;;db=z\n") << "127.0.0.1" << 1u << "x}y"
        << "tolmara" << false << 0;
    // Unlike a bare name on a line of its own, a bare "user" in a connection string clears the
    // user, and an empty port gives 0.
    QTest::addRow("a connection string's empty values")
        << QByteArray("[client]\npassword=x\nconnection=password=;user;port=\n") << "127.0.0.1" << 0u << ""
        << "tolmara" << false << 0;
    // An empty value replaces what was there: host, user and database end up empty, and the
    // password from [client] is gone.
    QTest::addRow("empty values clear the defaults")
        << QByteArray("[client]\npassword=secret\n[sartelo]\nhost=\nuser=\ndatabase=\npasswd=\n") << "" << 1u << ""
        << "" << false << 0;
}

// Checks the board's reading against the row first, then the library's against the board's, so a
// row whose expectation is wrong about the library fails too.
void TestOptionFiles::oneFile()
{
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(QStringLiteral("case.cnf"));
    write(path, text);
    const OptionFilesRead read = readOptionFiles(settings(path));
    QTEST(read.host, "host");
    QTEST(read.port, "port");
    QTEST(read.user, "user");
    QTEST(read.database, "database");
    QFETCH(bool, password);
    // passwordFile names the file that gave the password in force, and is empty when there is
    // none.
    QCOMPARE(read.passwordFile, password ? path : QString());
    QCOMPARE(read.lookedFor, QStringList{path});
    QCOMPARE(read.files.size(), 1);
    QCOMPARE(read.files[0].path, path);
    QTEST(read.files[0].stoppedAtLine, "stoppedAtLine");

    // The client library takes the same.
    const LibraryTook took = libraryTook(settings(path));
    QCOMPARE(took.host, read.host);
    QCOMPARE(took.port, read.port);
    QCOMPARE(took.user, read.user);
    QCOMPARE(took.database, read.database);
    QCOMPARE(took.password, !read.passwordFile.isEmpty());
}

void TestOptionFiles::standardPlaces()
{
    // MARIADB_HOME's my.cnf (MYSQL_HOME is not read beside it), including a folder's my.cnf
    // and a file; then ~/.my.cnf, which gives the password last. The machine's own files
    // under /etc come first, whatever they hold.
    const QString included = m_dir.filePath(QStringLiteral("included"));
    QVERIFY(QDir().mkpath(included));
    write(included + QStringLiteral("/my.cnf"), "[sartelo]\ndatabase=oficina\n");
    // Were other files in the included folder read as well, the database would become "not-read".
    write(included + QStringLiteral("/other.cnf"), "[sartelo]\ndatabase=not-read\n");
    write(m_dir.filePath(QStringLiteral("one.cnf")), "[client]\nuser=sartelo_board\n");
    write(m_mariadbHome + QStringLiteral("/my.cnf"),
          QStringLiteral("[client]\nport=2\npassword=first\n!includedir %1\n!include %2\n")
              .arg(included, m_dir.filePath(QStringLiteral("one.cnf")))
              .toLocal8Bit());
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("not-read"))));
    // A port of 9 in the result would show that MYSQL_HOME was read beside MARIADB_HOME.
    write(m_dir.filePath(QStringLiteral("not-read/my.cnf")), "[client]\nport=9\n");
    write(m_home + QStringLiteral("/.my.cnf"), "[client]\npassword=second\n");

    const OptionFilesRead read = readOptionFiles(settings(QString()));
    // An included file is listed after the file that includes it, in the order of the include
    // lines.
    const QStringList ours{m_mariadbHome + QStringLiteral("/my.cnf"), included + QStringLiteral("/my.cnf"),
                           m_dir.filePath(QStringLiteral("one.cnf")), m_home + QStringLiteral("/.my.cnf")};
    QStringList files;
    // Files under /etc depend on the machine, so they are left out before the lists are compared.
    for (const OptionFilesRead::File& file : read.files) {
        if (!file.path.startsWith(QLatin1String("/etc/")))
            files << file.path;
    }
    QCOMPARE(files, ours);
    QCOMPARE(read.lookedFor,
             (QStringList{QStringLiteral("/etc/my.cnf"), QStringLiteral("/etc/mysql/my.cnf"),
                          m_mariadbHome + QStringLiteral("/my.cnf"), m_home + QStringLiteral("/.my.cnf")}));
    QCOMPARE(read.port, 2u);
    QCOMPARE(read.user, QStringLiteral("sartelo_board"));
    QCOMPARE(read.database, QStringLiteral("oficina"));
    // Both my.cnf and .my.cnf give a password; the later one wins and is the one named.
    QCOMPARE(read.passwordFile, m_home + QStringLiteral("/.my.cnf"));

    const LibraryTook took = libraryTook(settings(QString()));
    QCOMPARE(took.port, read.port);
    QCOMPARE(took.user, read.user);
    QCOMPARE(took.database, read.database);
    // The host has no fixed expected value here, because a file under /etc may set it; the two
    // readings only have to agree.
    QCOMPARE(took.host, read.host);
    QVERIFY(took.password);
}

void TestOptionFiles::emptyMariadbHome()
{
    // Set but empty, MARIADB_HOME is the folder "" to the library, which then reads /my.cnf,
    // and keeps MYSQL_HOME out all the same.
    qputenv("MARIADB_HOME", QByteArray());
    const OptionFilesRead read = readOptionFiles(settings(QString()));
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave the
    // variable empty for the tests that follow. The library is not asked here: it took its places
    // when it started, so this change would not reach it.
    qputenv("MARIADB_HOME", QFile::encodeName(m_mariadbHome));
    QCOMPARE(read.lookedFor, (QStringList{QStringLiteral("/etc/my.cnf"), QStringLiteral("/etc/mysql/my.cnf"),
                                          QStringLiteral("/my.cnf"), m_home + QStringLiteral("/.my.cnf")}));
}

// Port 2 is set on the way into each nested reading and port 3 on the way out, so the outermost
// line "port=3" has the last word.
void TestOptionFiles::includeLoop()
{
    // A file that includes itself is read again and again, to the library's depth, with the
    // values of its lines after the "!include" set last; it is one file read.
    const QString path = m_dir.filePath(QStringLiteral("loop.cnf"));
    write(path, QStringLiteral("[client]\nport=2\n!include %1\nport=3\nuser=u\n").arg(path).toLocal8Bit());
    const OptionFilesRead read = readOptionFiles(settings(path));
    QCOMPARE(read.files.size(), 1);
    QCOMPARE(read.files[0].path, path);
    QCOMPARE(read.port, 3u);
    QCOMPARE(read.user, QStringLiteral("u"));
    const LibraryTook took = libraryTook(settings(path));
    QCOMPARE(took.port, read.port);
    QCOMPARE(took.user, read.user);
}

void TestOptionFiles::stopped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<OptionFilesRead::Stop>("stop");

    QTest::addRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[client]\nport=2\n") << 1 << OptionFilesRead::Stop::ByteOrderMark;
    // The length is given because the text holds zero bytes; without it the QByteArray would end
    // at the first of them.
    QTest::addRow("UTF-16 byte-order mark")
        << QByteArray("\xFF\xFE[\0c\0]\0\n\0", 10) << 1 << OptionFilesRead::Stop::Utf16;
    QTest::addRow("group header left open")
        << QByteArray("[client]\n  [sartelo\nport=2\n") << 2 << OptionFilesRead::Stop::GroupHeaderOpen;
    // Comments and blank lines count in the line number, hence 3.
    QTest::addRow("option before any group")
        << QByteArray("# port\n\nport=2\n[client]\n") << 3 << OptionFilesRead::Stop::OptionBeforeGroup;
    QTest::addRow("read whole") << QByteArray("\n[client]\nport=2\n") << 0 << OptionFilesRead::Stop::None;
}

// A file that stops the reading leaves port 1 from the settings, as its port line stands at or
// after the stopping point; only the file read whole gives 2.
void TestOptionFiles::stopped()
{
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(QStringLiteral("stopped.cnf"));
    write(path, text);
    const OptionFilesRead read = readOptionFiles(settings(path));
    QCOMPARE(read.files.size(), 1);
    QTEST(read.files[0].stoppedAtLine, "line");
    QTEST(read.files[0].stop, "stop");
    // The library read no port from any of them.
    QCOMPARE(libraryTook(settings(path)).port, read.files[0].stoppedAtLine == 0 ? 2u : 1u);
}

void TestOptionFiles::servers_data()
{
    // The servers the library tries, from its host (the files' last) and port (0: none).
    QTest::addColumn<QString>("host");
    QTest::addColumn<uint>("port");
    QTest::addColumn<QStringList>("servers");

    QTest::addRow("one host") << "127.0.0.1" << 3307u << QStringList{"127.0.0.1 3307"};
    QTest::addRow("no host, no port") << "" << 0u << QStringList{"localhost 3306"};
    // Without a comma the text is one host name, colon included, and the port comes from the
    // setting.
    QTest::addRow("one host with a colon, not a list") << "db:3308" << 3307u << QStringList{"db:3308 3307"};
    QTest::addRow("a list") << "a:1,b:2" << 3307u << QStringList{"a 1", "b 2"};
    // The empty entry is dropped. An entry without a port takes 3307 from the setting, but an
    // explicit 0 means the default 3306. Brackets keep the colons of an IPv6 address apart from
    // the port and are removed from the host.
    QTest::addRow("a list, ports from the setting and the default")
        << "a,,b:0,[::1]:5,[fe80::1]" << 3307u << QStringList{"a 3307", "b 3306", "::1 5", "fe80::1 3307"};
    QTest::addRow("a list without a port") << "a,b" << 0u << QStringList{"a 3306", "b 3306"};
}

// Fills in host and port by hand, with no file read, to check servers() alone.
void TestOptionFiles::servers()
{
    OptionFilesRead read;
    QFETCH(QString, host);
    QFETCH(uint, port);
    read.host = host;
    read.port = port;
    QStringList servers;
    for (const OptionFilesRead::Server& server : read.servers())
        servers << server.host + QLatin1Char(' ') + QString::number(server.port);
    QTEST(servers, "servers");
}

void TestOptionFiles::localSocket_data()
{
    // The library reads the protocol as a number, so that "tcp" is 0 to it, not TCP (1): with
    // no host or "localhost" it then takes the local socket, whatever the port.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("protocol");
    QTest::addColumn<QString>("socket");

    // Protocol 1 from the settings stays in force, so even localhost with a socket path is reached
    // over TCP and localSocket() is empty.
    QTest::addRow("the board's TCP") << QByteArray("[client]\nhost=localhost\nsocket=/s\n") << 1u << "";
    QTest::addRow("tcp in words, for localhost")
        << QByteArray("[client]\nhost=localhost\nprotocol=tcp\nsocket=/s\n") << 0u << "/s";
    // The library's own path, unless the environment names one.
    const QString ownSocket = qEnvironmentVariable("MYSQL_UNIX_PORT", QStringLiteral("/run/mysqld/mysqld.sock"));
    QTest::addRow("socket, for no host") << QByteArray("[client]\nhost=\nprotocol=socket\n") << 0u << ownSocket;
    QTest::addRow("socket, for an address") << QByteArray("[client]\nprotocol=socket\nsocket=/s\n") << 0u << "";
    QTest::addRow("1, for localhost") << QByteArray("[client]\nhost=localhost\nprotocol=1\nsocket=/s\n") << 1u << "";
    QTest::addRow("a connection string's")
        << QByteArray("[sartelo]\nconnection=host=localhost;protocol=2;socket=/t\n") << 2u << "/t";
}

void TestOptionFiles::localSocket()
{
#ifdef Q_OS_WIN
    QSKIP("The local socket is the Linux library's");
#endif
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(QStringLiteral("socket.cnf"));
    write(path, text);
    const OptionFilesRead read = readOptionFiles(settings(path));
    QTEST(read.protocol, "protocol");
    QTEST(read.localSocket(), "socket");
    const LibraryTook took = libraryTook(settings(path));
    QCOMPARE(took.protocol, read.protocol);
    // The library's error text names the socket or server it tried, which shows the route it
    // really chose. Only the start is compared, because more text follows the name.
    const QString tried =
        read.localSocket().isEmpty()
            ? QStringLiteral("Can't connect to server on '%1'").arg(read.servers().first().host)
            : QStringLiteral("Can't connect to local server through socket '%1'").arg(read.localSocket());
    QVERIFY2(took.error.startsWith(tried), qPrintable(took.error));
}

// Read permission for the group or for others is what counts; write permission for the group alone
// does not. A file that does not exist has to give false.
void TestOptionFiles::permissions()
{
    const QString path = m_dir.filePath(QStringLiteral("modes.cnf"));
    write(path, "[client]\npassword=x\n");
    struct Case
    {
        QFile::Permissions permissions;
        bool others;
    };
    const Case cases[] = {
        {QFile::ReadOwner | QFile::WriteOwner, false},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, true},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, true},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup, false},
    };
    for (const Case& c : cases) {
        QVERIFY(QFile::setPermissions(path, c.permissions));
        QCOMPARE(readableByOthers(path), c.others);
    }
    QVERIFY(!readableByOthers(m_dir.filePath(QStringLiteral("missing.cnf"))));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestOptionFiles)
#include "tst_optionfiles.moc"
