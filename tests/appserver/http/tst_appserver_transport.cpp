// The HTTP side of the server: health check, token, request size cap, idle and connection limits,
// and the refusal to listen beyond loopback without a token.
#include "AppServerProcess.h"
#include "HttpClient.h"
#include "RpcClient.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

namespace {

const QByteArray Call = R"({"jsonrpc":"2.0","id":1,"method":"GetPrxRelApurFat","params":[""]})";

// True when the server closed the connection within `ms` milliseconds.
bool closedWithin(QTcpSocket& socket, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < ms)
        socket.waitForReadyRead(50);
    return socket.state() != QAbstractSocket::ConnectedState;
}

} // namespace

class AppServerTransportTest : public QObject {
    Q_OBJECT

private slots:
    void healthAndUnknownPaths();
    void tokenIsRequiredWhenConfigured();
    void authorizationHeader_data();
    void authorizationHeader();
    void missingTokenIsRefusedBeforeTheBody_data();
    void missingTokenIsRefusedBeforeTheBody();
    void refusesToListenBeyondLoopbackWithoutToken();
    void refusesAPortAlreadyServed();
    void largeRequestUnderTheCapIsServed();
    void oversizedRequestIsRefused_data();
    void oversizedRequestIsRefused();
    void bodyAtTheCapIsTakenOneMoreByteIsNot_data();
    void bodyAtTheCapIsTakenOneMoreByteIsNot();
    void malformedOrChunkedRequestIsRefused();
    void headIsAnsweredAsGetWithoutItsBody();
    void bodyAwaitingTheGoAheadGetsIt_data();
    void bodyAwaitingTheGoAheadGetsIt();
    void idleConnectionsAreClosed();
    void connectionsBeyondTheCapAreClosed();
};

void AppServerTransportTest::healthAndUnknownPaths()
{
    AppServerProcess server;
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    const HttpClient::Response health = http.get("/health");
    QCOMPARE(health.status, 200);
    QCOMPARE(health.body, QByteArray("ok"));
    QCOMPARE(http.get("/Med00418.rdmMediEfeti").status, 405);
    QCOMPARE(http.post("/Med00418.outro", Call).status, 404);
    // Every answer above came on one keep-alive connection, and it still serves.
    QCOMPARE(http.post(RpcClient::Path, Call).status, 200);
    // A method name carrying a line break must not forge a line of its own in the log.
    const QByteArray forged =
        R"({"jsonrpc":"2.0","id":2,"method":"x\nRPC GetPrxRelApurFat 0.1ms ok","params":[]})";
    QCOMPARE(http.post(RpcClient::Path, forged).status, 200);
    QCOMPARE(server.stop(), 0);
    // The call lines: those naming the client.
    QList<QByteArray> lines;
    for (const QByteArray& line : server.log().trimmed().split('\n')) {
        if (line.contains(" INFO 127.0.0.1 "))
            lines.append(line);
    }
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.count(lines[3]), 1);
    QVERIFY2(lines[3].contains(" RPC GetPrxRelApurFat ") && lines[3].endsWith("ms ok"), lines[3]);
    QVERIFY2(lines[4].contains(" RPC x?RPC?GetPrxRelApurFat?0.1ms?ok ") && lines[4].endsWith("ms -32601"),
             lines[4]);
}

void AppServerTransportTest::tokenIsRequiredWhenConfigured()
{
    AppServerProcess server({}, {QStringLiteral("--token"), QStringLiteral("s3cret-token-0001")});
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    QCOMPARE(http.post(RpcClient::Path, Call).status, 401);
    http.setToken("s3cret-token-0001-token-0002");
    QCOMPARE(http.post(RpcClient::Path, Call).status, 401);
    http.setToken("s3cret-token-0001");
    const HttpClient::Response ok = http.post(RpcClient::Path, Call);
    QCOMPARE(ok.status, 200);
    QVERIFY(ok.body.contains("\"result\""));
}

void AppServerTransportTest::authorizationHeader_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    QTest::newRow("none") << QByteArray() << 401;
    QTest::newRow("right") << QByteArray("Authorization: Bearer s3cret-token-0001\r\n") << 200;
    QTest::newRow("scheme in lower case") << QByteArray("Authorization: bearer s3cret-token-0001\r\n") << 200;
    QTest::newRow("scheme in upper case") << QByteArray("authorization: BEARER s3cret-token-0001\r\n") << 200;
    QTest::newRow("other scheme") << QByteArray("Authorization: Basic s3cret-token-0001\r\n") << 401;
    QTest::newRow("token alone") << QByteArray("Authorization: s3cret-token-0001\r\n") << 401;
    QTest::newRow("prefix of the token") << QByteArray("Authorization: Bearer s3cret-token-0001-token-000\r\n") << 401;
    QTest::newRow("token and more") << QByteArray("Authorization: Bearer s3cret-token-0001-token-0001s\r\n") << 401;
    QTest::newRow("empty token") << QByteArray("Authorization: Bearer \r\n") << 401;
    QTest::newRow("twice, right first")
        << QByteArray("Authorization: Bearer s3cret-token-0001\r\nAuthorization: Bearer x\r\n") << 400;
    QTest::newRow("twice, right last")
        << QByteArray("Authorization: Bearer x\r\nAuthorization: Bearer s3cret-token-0001\r\n") << 400;
}

void AppServerTransportTest::authorizationHeader()
{
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    AppServerProcess server({}, {QStringLiteral("--token"), QStringLiteral("s3cret-token-0001")});
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    const QByteArray request =
        "POST /Med00418.rdmMediEfeti HTTP/1.1\r\nContent-Length: " + QByteArray::number(Call.size()) +
        "\r\n" + headers + "\r\n" + Call;
    QCOMPARE(http.sendRaw(request).status, status);
}

void AppServerTransportTest::missingTokenIsRefusedBeforeTheBody_data()
{
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no token") << QByteArray();
    QTest::newRow("wrong token") << QByteArray("Authorization: Bearer s3cret-token-0001-token-0002\r\n");
}

void AppServerTransportTest::missingTokenIsRefusedBeforeTheBody()
{
    QFETCH(QByteArray, authorization);
    AppServerProcess server({}, {QStringLiteral("--token"), QStringLiteral("s3cret-token-0001")});
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    http.setTimeout(10000);
    // The body announced never comes: only an answer given on the head can arrive.
    const HttpClient::Response response = http.sendRaw(
        "POST /Med00418.rdmMediEfeti HTTP/1.1\r\nContent-Length: 1000000\r\n" + authorization + "\r\n{");
    QCOMPARE(response.status, 401);
    QVERIFY(
        HttpClient(QStringLiteral("127.0.0.1"), server.port(), "s3cret-token-0001").post(RpcClient::Path, Call).status ==
        200);
}

void AppServerTransportTest::refusesToListenBeyondLoopbackWithoutToken()
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MED_SERVER_TOKEN"));
    process.setProcessEnvironment(environment);
    process.start(AppServerProcess::executable(), {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0"),
                                                   QStringLiteral("--database"), QStringLiteral(":memory:")});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(process.readAllStandardError().contains("token"));
}

void AppServerTransportTest::refusesAPortAlreadyServed()
{
    AppServerProcess first;
    first.start();
    QProcess second;
    second.start(AppServerProcess::executable(),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(first.port()),
                  QStringLiteral("--database"), QStringLiteral(":memory:")});
    QVERIFY(second.waitForFinished(30000));
    QVERIFY(second.exitCode() != 0);
    QVERIFY(second.readAllStandardError().contains("Cannot listen"));
    QCOMPARE(HttpClient(QStringLiteral("127.0.0.1"), first.port()).get("/health").status, 200);
}

void AppServerTransportTest::largeRequestUnderTheCapIsServed()
{
    AppServerProcess server;
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    // Six MiB of blanks: far beyond one read, still under the cap.
    const QByteArray body = Call.left(Call.size() - 1) + QByteArray(6 * 1024 * 1024, ' ') + "}";
    const HttpClient::Response response = http.post(RpcClient::Path, body);
    QCOMPARE(response.status, 200);
    QVERIFY(response.body.contains("\"result\""));
}

void AppServerTransportTest::oversizedRequestIsRefused_data()
{
    QTest::addColumn<bool>("declareLength");
    QTest::newRow("declared length") << true;
    QTest::newRow("head that never ends") << false;
}

void AppServerTransportTest::oversizedRequestIsRefused()
{
    QFETCH(bool, declareLength);
    AppServerProcess server;
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    const qint64 size = 9 * 1024 * 1024;
    // Without the blank line that ends the head, only the byte count stops the request.
    const QByteArray head = "POST /Med00418.rdmMediEfeti HTTP/1.1\r\nHost: x\r\n" +
                            (declareLength ? "Content-Length: " + QByteArray::number(size) + "\r\n\r\n"
                                           : QByteArray("X-Filler: "));
    const HttpClient::Response response = http.sendRaw(head + QByteArray(size, ' '));
    QVERIFY2(response.status == 413 || response.status == 0, qPrintable(QString::number(response.status)));
    HttpClient fresh(QStringLiteral("127.0.0.1"), server.port());
    QCOMPARE(fresh.post(RpcClient::Path, Call).status, 200);
}

void AppServerTransportTest::bodyAtTheCapIsTakenOneMoreByteIsNot_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("status");
    constexpr qint64 Cap = 4096;
    QTest::newRow("exactly the cap") << Cap << 200;
    QTest::newRow("one byte more") << Cap + 1 << 413;
}

void AppServerTransportTest::bodyAtTheCapIsTakenOneMoreByteIsNot()
{
    QFETCH(qint64, size);
    QFETCH(int, status);
    AppServerProcess server({}, {QStringLiteral("--max-request-bytes"), QStringLiteral("4096")});
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    // The call, padded with blanks inside its object to the size wanted.
    const QByteArray body = Call.left(Call.size() - 1) + QByteArray(size - Call.size(), ' ') + "}";
    QCOMPARE(body.size(), size);
    const HttpClient::Response response = http.post(RpcClient::Path, body);
    QCOMPARE(response.status, status);
    if (status == 200)
        QVERIFY(response.body.contains("\"result\""));
}

void AppServerTransportTest::malformedOrChunkedRequestIsRefused()
{
    AppServerProcess server;
    server.start();
    HttpClient http(QStringLiteral("127.0.0.1"), server.port());
    QCOMPARE(http.sendRaw("BROKEN\r\n\r\n").status, 400);
    QCOMPARE(http.sendRaw("POST /Med00418.rdmMediEfeti HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5\r\nhello\r\n0\r\n\r\n")
                 .status,
             411);
    QCOMPARE(http.post(RpcClient::Path, Call).status, 200);
}

void AppServerTransportTest::headIsAnsweredAsGetWithoutItsBody()
{
    AppServerProcess server;
    server.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    // Had the HEAD's answer carried a body, the GET's answer would not start where its head ends.
    socket.write("HEAD /health/live HTTP/1.1\r\n\r\nHEAD /Med00418.rdmMediEfeti HTTP/1.1\r\n\r\n"
                 "GET /health/live HTTP/1.1\r\n\r\n");
    const QByteArray expected = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n"
                                "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain\r\n"
                                "Content-Length: 9\r\n\r\n"
                                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
    QByteArray received;
    QDeadlineTimer deadline(5000);
    while (received.size() < expected.size() && !deadline.hasExpired() && socket.waitForReadyRead(100))
        received += socket.readAll();
    QCOMPARE(received, expected);
}

void AppServerTransportTest::bodyAwaitingTheGoAheadGetsIt_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("goAhead");
    QTest::newRow("HTTP/1.1") << QByteArray("HTTP/1.1") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n");
    QTest::newRow("HTTP/1.0 is not told") << QByteArray("HTTP/1.0") << QByteArray();
}

void AppServerTransportTest::bodyAwaitingTheGoAheadGetsIt()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, goAhead);
    AppServerProcess server;
    server.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST /Med00418.rdmMediEfeti " + version + "\r\nExpect: 100-Continue\r\nContent-Length: " +
                 QByteArray::number(Call.size()) + "\r\n\r\n");
    // The go-ahead, or nothing, before the body is sent.
    socket.waitForReadyRead(goAhead.isEmpty() ? 300 : 5000);
    QCOMPARE(socket.readAll(), goAhead);
    socket.write(Call);
    QVERIFY(socket.waitForReadyRead(5000));
    QVERIFY(socket.readAll().startsWith("HTTP/1.1 200 OK\r\n"));
}

void AppServerTransportTest::idleConnectionsAreClosed()
{
    AppServerProcess server({}, {QStringLiteral("--idle-timeout"), QStringLiteral("1")});
    server.start();
    QTcpSocket idle;
    idle.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(idle.waitForConnected(5000));
    QVERIFY(!closedWithin(idle, 500));
    QVERIFY(closedWithin(idle, 5000));
}

void AppServerTransportTest::connectionsBeyondTheCapAreClosed()
{
    // Two workers, each with its own listening socket: the cap holds for the server as a whole.
    AppServerProcess server({}, {QStringLiteral("--max-connections"), QStringLiteral("2"),
                                 QStringLiteral("--workers"), QStringLiteral("2")});
    server.start();
    HttpClient first(QStringLiteral("127.0.0.1"), server.port());
    HttpClient second(QStringLiteral("127.0.0.1"), server.port());
    QCOMPARE(first.get("/health").status, 200);
    QCOMPARE(second.get("/health").status, 200);
    QTcpSocket third;
    third.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(third.waitForConnected(5000));
    QVERIFY(closedWithin(third, 5000));
    // Room again once one of the two leaves.
    first.disconnect();
    int status = 0;
    for (QDeadlineTimer deadline(10000); status != 200 && !deadline.hasExpired(); QThread::msleep(50))
        status = HttpClient(QStringLiteral("127.0.0.1"), server.port()).get("/health").status;
    QCOMPARE(status, 200);
}

QTEST_GUILESS_MAIN(AppServerTransportTest)

#include "tst_appserver_transport.moc"
