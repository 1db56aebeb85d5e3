// The server's configuration file against the real process: its settings apply, the command line
// overrides them, faults stop the start with a message naming them, and secrets stay off command
// lines and out of files others can read.
#include "AppServerProcess.h"
#include "Database.h"
#include "DatabaseSpec.h"
#include "HttpClient.h"
#include "PostgresServer.h"
#include "RpcClient.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

const QByteArray Call = R"({"jsonrpc":"2.0","id":1,"method":"GetPrxRelApurFat","params":[""]})";
constexpr int ProcessTimeoutMs = 60000;

using Mode = QFileDevice::Permissions;
const Mode Private = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const Mode ForGroup = Private | QFileDevice::ReadGroup;
const Mode ForAll = ForGroup | QFileDevice::ReadOther;
const Mode WritableByAll = Private | QFileDevice::WriteOther;

QString writeConfig(const QTemporaryDir& dir, const QString& text, Mode mode,
                    const QString& name = QStringLiteral("appserver.conf"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.setPermissions(mode))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct Outcome {
    bool finished = false;
    int exitCode = 0;
    QByteArray out;
    QString err;
};

// Runs the server to its end; one that starts serving is stopped and reported as not finished.
Outcome runServer(const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(AppServerProcess::executable(), arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(ProcessTimeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
    }
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// The first line of a started server is its port.
quint16 waitForPort(QProcess& process)
{
    QDeadlineTimer deadline(ProcessTimeoutMs);
    while (!process.canReadLine() && process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForReadyRead(200);
    return quint16(process.readLine().trimmed().toUInt());
}

int branchCount(const QString& sqliteFile)
{
    Database db(DatabaseSpec::parse(sqliteFile));
    int count = -1;
    db.select(QStringLiteral("SELECT COUNT(*) FROM FILIAL"), {},
              [&](const QSqlQuery& row) { count = row.value(0).toInt(); });
    return count;
}

} // namespace

class AppServerConfigTest : public QObject {
    Q_OBJECT

private slots:
    void startIsRefused_data();
    void startIsRefused();
    void checkNamesFileAndLine_data();
    void checkNamesFileAndLine();
    void checkOpensNothing();
    void databaseFilesAreTheServersAlone();
    void fileSettingsApplyAndCommandLineWins_data();
    void fileSettingsApplyAndCommandLineWins();
    void fileAloneSetsListenDatabaseAndFlags();
    void postgresPasswordSources_data();
    void postgresPasswordSources();
    void cleanupTestCase();

private:
    void preparePostgres();

    std::unique_ptr<PostgresServer> postgres_;
};

void AppServerConfigTest::startIsRefused_data()
{
    QTest::addColumn<QString>("config"); // empty: no --config
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString pgUrl = QStringLiteral("postgresql://med:s3cret@127.0.0.1:1/med");
    const QString readable = QStringLiteral("holds a password or token, but other users can read it");
    QTest::newRow("unknown key") << "workers = 2\nbogus-key = 1\n"
                                 << int(Private) << QStringList()
                                 << "appserver.conf:2: unknown key \"bogus-key\"";
    QTest::newRow("line without a value")
        << "\nlisten 127.0.0.1:0\n"
        << int(Private) << QStringList() << "appserver.conf:2: expected \"key = value\"";
    QTest::newRow("key set twice") << "workers = 2\n# again\nworkers = 3\n"
                                   << int(Private) << QStringList()
                                   << "appserver.conf:3: \"workers\" is set twice";
    QTest::newRow("flag neither true nor false")
        << "seed-demo = maybe\n"
        << int(Private) << QStringList() << "\"seed-demo\" takes true or false";
    QTest::newRow("a file naming another")
        << "config = /etc/other.conf\n"
        << int(Private) << QStringList() << "appserver.conf:1: unknown key \"config\"";
    QTest::newRow("value the option refuses")
        << "workers = many\n"
        << int(Private) << QStringList()
        << "appserver.conf:1: workers: expected a whole number from 1 to 256, not \"many\"";
    QTest::newRow("sign-in method unknown")
        << "auth = ldap\n"
        << int(Private) << QStringList() << "appserver.conf:1: auth: expects local or pam, not \"ldap\"";
    QTest::newRow("password readable by others") << "database-password = s3cret\n"
                                                 << int(ForAll) << QStringList() << readable;
    QTest::newRow("token readable by others") << "token = s3cret-token-0001\n"
                                              << int(ForAll) << QStringList() << readable;
    QTest::newRow("password in the URL readable by others") << "database = " + pgUrl + "\n"
                                                            << int(ForAll) << QStringList() << readable;
    QTest::newRow("writable by others")
        << "workers = 2\n"
        << int(WritableByAll) << QStringList() << "any user may change this configuration file";
    QTest::newRow("password on the command line")
        << QString() << int(Private) << QStringList{QStringLiteral("--database"), pgUrl}
        << "--database must not carry a password";
    QTest::newRow("password on the command line, file given")
        << "workers = 2\n"
        << int(Private) << QStringList{QStringLiteral("--database"), pgUrl} << "as database-password";
    QTest::newRow("URL without a host, password in it")
        << "database = postgresql://med:s3cret@/med\n"
        << int(Private) << QStringList() << "Invalid database \"postgresql://med:***@/med\"";
    QTest::newRow("missing file") << QString() << int(Private)
                                  << QStringList{QStringLiteral("--config"),
                                                 QStringLiteral("/nonexistent/a.conf")}
                                  << "/nonexistent/a.conf: cannot read the configuration file";
}

void AppServerConfigTest::startIsRefused()
{
    QFETCH(QString, config);
    QFETCH(int, mode);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QStringList all{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--database"),
                    dir.filePath(QStringLiteral("server.db"))};
    if (!config.isEmpty())
        all << QStringLiteral("--config") << writeConfig(dir, config, Mode(mode));
    const Outcome outcome = runServer(all + arguments);
    QVERIFY2(outcome.finished, "the server started");
    QCOMPARE_NE(outcome.exitCode, 0);
    QCOMPARE(outcome.out, QByteArray());
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    QVERIFY2(!outcome.err.contains("s3cret"), "a password is shown in the refusal");
}

void AppServerConfigTest::checkNamesFileAndLine_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("environmentToken"); // MED_SERVER_TOKEN, when not empty
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QString token = QStringLiteral("token = s3cret-token-0001\n");
    const QByteArray none;
    QTest::newRow("number beyond its type")
        << "workers = 2\nmax-connections = 4294967296\n"
        << int(Private) << none << 2 << "max-connections: expected a whole number from 1 to 2147483647";
    QTest::newRow("negative number") << "idle-timeout = -5\n"
                                     << int(Private) << none << 1 << "idle-timeout: expected a whole number";
    QTest::newRow("word for a number") << "# threads\nworkers = two\n"
                                       << int(Private) << none << 2 << "workers: expected a whole number";
    QTest::newRow("port beyond 65535") << "listen = 127.0.0.1:65536\n"
                                       << int(Private) << none << 1 << "listen: expected ADDR:PORT";
    QTest::newRow("token of blanks") << "token = \"                    \"\n"
                                     << int(Private) << none << 1 << "token: the token must have at least 16";
    QTest::newRow("token shorter than 16")
        << "workers = 2\ntoken = s3cret-token\n"
        << int(Private) << none << 2 << "token: the token must have at least 16";
    QTest::newRow("empty token over the environment's")
        << "workers = 2\ntoken =\n"
        << int(Private) << QByteArray("environment-token-0001") << 2 << "\"token\" has no value";
    QTest::newRow("empty password") << "database-password =\n"
                                    << int(Private) << none << 1 << "\"database-password\" has no value";
    QTest::newRow("secret in a group-writable file")
        << "workers = 2\n" + token << int(Private | QFileDevice::WriteGroup) << none << 2
        << "the configuration file holds a password or token, but its group may change it";
    QTest::newRow("password in the URL's query")
        << "database = postgresql://med@127.0.0.1:5432/med?sslmode=disable&password=s3cret\n"
        << int(Private) << none << 1 << "database: the URL's query carries a password";
}

// --check-config refuses each fault before anything opens, naming the file and the line at fault.
void AppServerConfigTest::checkNamesFileAndLine()
{
    QFETCH(QString, config);
    QFETCH(int, mode);
    QFETCH(QByteArray, environmentToken);
    QFETCH(int, line);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = writeConfig(dir, config, Mode(mode));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MED_SERVER_TOKEN"));
    if (!environmentToken.isEmpty())
        environment.insert(QStringLiteral("MED_SERVER_TOKEN"), QString::fromLatin1(environmentToken));
    const Outcome outcome =
        runServer({QStringLiteral("--check-config"), QStringLiteral("--config"), path}, environment);
    QVERIFY2(outcome.finished, "the check did not end");
    QCOMPARE(outcome.exitCode, 2);
    QCOMPARE(outcome.out, QByteArray());
    const QString named = QStringLiteral("%1:%2: ").arg(path).arg(line);
    QVERIFY2(outcome.err.contains(named + message), qPrintable(outcome.err));
    QVERIFY2(!outcome.err.contains("s3cret"), "a secret is shown in the refusal");
}

void AppServerConfigTest::checkOpensNothing()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("server.db"));
    const QString path = writeConfig(
        dir,
        QStringLiteral("listen = 127.0.0.1:1\ndatabase = %1\nmax-connections = 2147483647\n").arg(database),
        ForAll);
    const Outcome outcome = runServer({QStringLiteral("--check-config"), QStringLiteral("--config"), path});
    QVERIFY2(outcome.finished && outcome.exitCode == 0, qPrintable(outcome.err));
    QCOMPARE(outcome.out, QByteArray("configuration ok\n"));
    QVERIFY(!QFileInfo::exists(database));
}

// The database holds reservation secrets and stored answers: under the usual umask 022 its files
// still come out readable by the server's user alone.
void AppServerConfigTest::databaseFilesAreTheServersAlone()
{
    const mode_t before = ::umask(022);
    AppServerProcess server({}, {QStringLiteral("--seed-demo")});
    server.start();
    ::umask(before);
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    QCOMPARE(http.post(RpcClient::Path, Call).status, 200);
    const QString database = server.database();
    for (const QString& path :
         {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")}) {
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        const Mode others = QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(others.toInt(), Private.toInt());
    }
    QCOMPARE(server.stop(), 0);
}

void AppServerConfigTest::fileSettingsApplyAndCommandLineWins_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("status");

    const QString fileToken = QStringLiteral("token = \"token from the file\"\n");
    const QStringList lineToken{QStringLiteral("--token"), QStringLiteral("token from the command line")};
    const QString cap = QStringLiteral("\uFEFF# no secret here\r\nmax-request-bytes = 2048\r\n");
    const QStringList lineCap{QStringLiteral("--max-request-bytes"), QStringLiteral("1048576")};
    QTest::newRow("file's token served")
        << fileToken << int(ForGroup) << QStringList() << QByteArray("token from the file") << 0 << 200;
    QTest::newRow("file's token required")
        << fileToken << int(ForGroup) << QStringList() << QByteArray() << 0 << 401;
    QTest::newRow("command line's token wins")
        << fileToken << int(Private) << lineToken << QByteArray("token from the command line") << 0 << 200;
    QTest::newRow("file's token overridden")
        << fileToken << int(Private) << lineToken << QByteArray("token from the file") << 0 << 401;
    QTest::newRow("file's request cap, readable by all")
        << cap << int(ForAll) << QStringList() << QByteArray() << 4096 << 413;
    QTest::newRow("command line's request cap wins")
        << cap << int(ForAll) << lineCap << QByteArray() << 4096 << 200;
}

void AppServerConfigTest::fileSettingsApplyAndCommandLineWins()
{
    QFETCH(QString, config);
    QFETCH(int, mode);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, token);
    QFETCH(int, padding);
    QFETCH(int, status);

    QTemporaryDir dir;
    const QString path = writeConfig(dir, config, Mode(mode));
    AppServerProcess server({}, QStringList{QStringLiteral("--config"), path} + arguments);
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port(), token);
    QCOMPARE(http.post(RpcClient::Path, Call + QByteArray(padding, ' ')).status, status);
}

void AppServerConfigTest::fileAloneSetsListenDatabaseAndFlags()
{
    QTemporaryDir dir;
    const QString seeded = dir.filePath(QStringLiteral("seeded.db"));
    const QString overridden = dir.filePath(QStringLiteral("overridden.db"));
    const QString seeding = writeConfig(
        dir, QStringLiteral("listen = 127.0.0.1:0\ndatabase = %1\n  seed-demo = TRUE\n").arg(seeded), Private,
        QStringLiteral("seeding.conf"));
    QProcess process;
    process.start(AppServerProcess::executable(), {QStringLiteral("--config"), seeding});
    const quint16 port = waitForPort(process);
    QVERIFY2(port != 0, process.readAllStandardError().constData());
    HttpClient http(QStringLiteral("127.0.0.1"), port);
    QCOMPARE(http.post(RpcClient::Path, Call).status, 200);
    process.terminate();
    QVERIFY(process.waitForFinished(ProcessTimeoutMs));
    QCOMPARE_GT(branchCount(seeded), 0);

    // AppServerProcess names its own database on the command line: the file's stays untouched.
    const QString plain =
        writeConfig(dir, QStringLiteral("database = %1\nseed-demo = false\n").arg(overridden), Private,
                    QStringLiteral("plain.conf"));
    AppServerProcess server({}, {QStringLiteral("--config"), plain});
    server.start();
    QCOMPARE(server.stop(), 0);
    QVERIFY(!QFileInfo::exists(overridden));
    QCOMPARE(branchCount(server.database()), 0);
}

void AppServerConfigTest::preparePostgres()
{
    if (postgres_)
        return;
    postgres_ = std::make_unique<PostgresServer>();
    postgres_->start();
    postgres_->createDatabase(QStringLiteral("med"));
    QString hbaPath;
    {
        Database admin(DatabaseSpec::parse(postgres_->connectionString(QStringLiteral("med"))));
        admin.execDirect(QStringLiteral("CREATE ROLE medpw LOGIN PASSWORD 's3cr@t:pw'"));
        admin.execDirect(QStringLiteral("ALTER DATABASE med OWNER TO medpw"));
        admin.select(QStringLiteral("SELECT current_setting('hba_file')"), {},
                     [&](const QSqlQuery& row) { hbaPath = row.value(0).toString(); });
    }
    // This role must give its password over TCP; the superuser keeps the test cluster's trust.
    QFile hba(hbaPath);
    QVERIFY(hba.open(QIODevice::ReadWrite));
    const QByteArray rules = "host all medpw 127.0.0.1/32 scram-sha-256\n" + hba.readAll();
    QVERIFY(hba.seek(0) && hba.write(rules) == rules.size());
    hba.close();
    postgres_->stop();
    postgres_->start();
}

void AppServerConfigTest::postgresPasswordSources_data()
{
    QTest::addColumn<QString>("config"); // %1: the port
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("starts");

    const QString url = QStringLiteral("database = postgresql://medpw@127.0.0.1:%1/med\n");
    QTest::newRow("database-password key") << url + "database-password = s3cr@t:pw\n" << QString() << true;
    QTest::newRow("password in the file's URL")
        << "database = postgresql://medpw:s3cr%40t%3Apw@127.0.0.1:%1/med\n"
        << QString() << true;
    QTest::newRow("libpq's PGPASSWORD") << url << "PGPASSWORD" << true;
    QTest::newRow("libpq's PGPASSFILE") << url << "PGPASSFILE" << true;
    QTest::newRow("wrong password in the file") << url + "database-password = wrong\n" << QString() << false;
    QTest::newRow("no password anywhere") << url << QString() << false;
}

void AppServerConfigTest::postgresPasswordSources()
{
    QFETCH(QString, config);
    QFETCH(QString, environment);
    QFETCH(bool, starts);
    QString reason;
    if (!PostgresServer::available(&reason))
        QSKIP(qPrintable(reason));
    preparePostgres();

    QTemporaryDir dir;
    const QString passFile = dir.filePath(QStringLiteral("pgpass"));
    writeConfig(dir, QStringLiteral("127.0.0.1:*:med:medpw:s3cr@t\\:pw\n"), Private,
                QStringLiteral("pgpass"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    // Never the ~/.pgpass of whoever runs the tests.
    env.insert(QStringLiteral("PGPASSFILE"), dir.filePath(QStringLiteral("none")));
    if (environment == QLatin1String("PGPASSWORD"))
        env.insert(environment, QStringLiteral("s3cr@t:pw"));
    else if (environment == QLatin1String("PGPASSFILE"))
        env.insert(environment, passFile);

    const QString path = writeConfig(dir, config.arg(postgres_->port()), Private);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(
        AppServerProcess::executable(),
        {QStringLiteral("--config"), path, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    const bool started = waitForPort(process) != 0;
    process.terminate();
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(ProcessTimeoutMs));
    const QString log = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(started == starts, qPrintable(log));
    if (!starts)
        QVERIFY2(log.contains(QLatin1String("password"), Qt::CaseInsensitive), qPrintable(log));
}

void AppServerConfigTest::cleanupTestCase()
{
    postgres_.reset();
}

QTEST_GUILESS_MAIN(AppServerConfigTest)
#include "tst_appserver_config.moc"
