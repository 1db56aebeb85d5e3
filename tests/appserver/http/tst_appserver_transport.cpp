// The HTTP side of the server: health check, token, request size cap, idle and connection limits,
// the refusal to listen beyond loopback without a token, requests however their bytes arrive over
// plain TCP and TLS, and the token in clear behind a proxy.
#include "AppServerProcess.h"
#include "HttpClient.h"
#include "RpcClient.h"
#include "TestCertificates.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <memory>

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

const QString Host = QStringLiteral("127.0.0.1");
const QByteArray Token = "s3cret-token-0001";
constexpr int WaitMs = 10000;
// Long enough for the server to read what came before on its own: the parts arrive apart, not merged.
constexpr unsigned long PartGapMs = 50;

QByteArray callRequest(const QByteArray& headers, const QByteArray& body = Call)
{
    return "POST /Med00418.rdmMediEfeti HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// A connection from `from` (plain TCP), or over TLS with `caFile` the one authority trusted (from
// 127.0.0.1). Null when it could not be made.
std::unique_ptr<QTcpSocket> connectTo(quint16 port, const QString& caFile, const QByteArray& from)
{
    if (caFile.isEmpty()) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QString::fromLatin1(from)));
        socket->connectToHost(Host, port);
        if (!socket->waitForConnected(WaitMs))
            return nullptr;
        // Each write its own segment: the server gets the parts as they are cut.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return socket;
    }
    auto tls = std::make_unique<QSslSocket>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
    tls->setSslConfiguration(configuration);
    tls->connectToHostEncrypted(Host, port);
    if (!tls->waitForEncrypted(WaitMs))
        return nullptr;
    tls->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The handshake's last record goes now, not along with the first part of the request.
    tls->flush();
    return tls;
}

// Writes each part by itself (a TLS record of its own), the last one a moment after the others and the
// handshake.
bool writeInParts(QTcpSocket& socket, const QList<QByteArray>& parts)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == parts.size() - 1)
            QThread::msleep(PartGapMs);
        socket.write(parts[i]);
        if (!socket.waitForBytesWritten(WaitMs))
            return false;
    }
    return true;
}

// One answer as it came: its head and the body its Content-Length announces, or what came before the
// connection ended or time ran out.
QByteArray readAnswer(QTcpSocket& socket)
{
    QByteArray in;
    for (QDeadlineTimer deadline(WaitMs); !deadline.hasExpired();) {
        in += socket.readAll();
        const qsizetype headEnd = in.indexOf("\r\n\r\n");
        const qsizetype length = in.indexOf("Content-Length: ");
        if (headEnd > 0 && length > 0 && length < headEnd) {
            const qsizetype lineEnd = in.indexOf("\r\n", length);
            const qsizetype bodySize = in.sliced(length + 16, lineEnd - length - 16).toLongLong();
            if (in.size() >= headEnd + 4 + bodySize)
                return in;
        }
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            return in + socket.readAll();
    }
    return in;
}

// The client named by the last line the server logged after `from` bytes of its log.
QByteArray lastLoggedClient(const QByteArray& log, qsizetype from)
{
    const QList<QByteArray> lines = log.sliced(from).trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().split(' ');
    return fields.size() > 2 ? fields[2] : QByteArray();
}

} // namespace

class AppServerTransportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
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
    void requestInPartsIsAnswered_data();
    void requestInPartsIsAnswered();
    void refusalIsAnsweredBeforeTheClose_data();
    void refusalIsAnsweredBeforeTheClose();
    void tokenInClearBehindAProxy_data();
    void tokenInClearBehindAProxy();
    void cleanupTestCase();

private:
    // Servers with a token, trusting a proxy on 127.0.0.1, one speaking plain HTTP and one HTTPS: those
    // of the tables below.
    std::unique_ptr<TestCertificates> certificates_;
    std::unique_ptr<AppServerProcess> plain_;
    std::unique_ptr<AppServerProcess> tls_;
};

void AppServerTransportTest::initTestCase()
{
    certificates_ = std::make_unique<TestCertificates>();
    const QStringList options{QStringLiteral("--token"), QString::fromLatin1(Token),
                              QStringLiteral("--trusted-proxy"), Host};
    plain_ = std::make_unique<AppServerProcess>(QString(), options);
    plain_->start();
    tls_ = std::make_unique<AppServerProcess>(
        QString(), options + QStringList{QStringLiteral("--tls-cert"), certificates_->serverCertificate(),
                                         QStringLiteral("--tls-key"), certificates_->serverKey()});
    tls_->start();
}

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
    QTest::newRow("prefix of the token")
        << QByteArray("Authorization: Bearer s3cret-token-0001-token-000\r\n") << 401;
    QTest::newRow("token and more") << QByteArray("Authorization: Bearer s3cret-token-0001-token-0001s\r\n")
                                    << 401;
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
    QVERIFY(HttpClient(QStringLiteral("127.0.0.1"), server.port(), "s3cret-token-0001")
                .post(RpcClient::Path, Call)
                .status == 200);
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

void AppServerTransportTest::requestInPartsIsAnswered_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<bool>("keepAlive");
    for (const bool tls : {false, true}) {
        for (const bool keepAlive : {true, false}) {
            const QByteArray request = callRequest("Authorization: Bearer " + Token + "\r\nConnection: " +
                                                   (keepAlive ? "keep-alive" : "close") + "\r\n");
            const qsizetype headSize = request.indexOf("\r\n\r\n") + 4;
            QList<QByteArray> bytes;
            for (const char byte : request)
                bytes.append(QByteArray(1, byte));
            const char* const name = tls ? "TLS" : "TCP";
            const char* const ending = keepAlive ? "keep-alive" : "close";
            QTest::addRow("%s, one part, %s", name, ending) << tls << QList<QByteArray>{request} << keepAlive;
            QTest::addRow("%s, head then body, %s", name, ending)
                << tls << QList<QByteArray>{request.first(headSize), request.sliced(headSize)} << keepAlive;
            QTest::addRow("%s, byte by byte, %s", name, ending) << tls << bytes << keepAlive;
        }
    }
}

void AppServerTransportTest::requestInPartsIsAnswered()
{
    QFETCH(bool, tls);
    QFETCH(QList<QByteArray>, parts);
    QFETCH(bool, keepAlive);
    const AppServerProcess& server = tls ? *tls_ : *plain_;
    const auto socket =
        connectTo(server.port(), tls ? certificates_->caCertificate() : QString(), "127.0.0.1");
    QVERIFY(socket);
    QVERIFY(writeInParts(*socket, parts));
    const QByteArray answer = readAnswer(*socket);
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n") && answer.contains("\"result\""), answer.constData());
    if (!keepAlive) {
        QVERIFY(answer.contains("\r\nConnection: close\r\n"));
        QVERIFY(closedWithin(*socket, WaitMs));
        return;
    }
    // Still serving: the same request once more, whole.
    QVERIFY(writeInParts(*socket, {parts.join()}));
    QVERIFY(readAnswer(*socket).startsWith("HTTP/1.1 200 OK\r\n"));
}

void AppServerTransportTest::refusalIsAnsweredBeforeTheClose_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    for (const bool tls : {false, true}) {
        const char* const name = tls ? "TLS" : "TCP";
        // The bodies announced never come: each answer is given on the head.
        QTest::addRow("%s, wrong token", name)
            << tls
            << QByteArray("POST /Med00418.rdmMediEfeti HTTP/1.1\r\nAuthorization: Bearer x\r\n"
                          "Content-Length: 10\r\n\r\n")
            << QByteArray("401");
        QTest::addRow("%s, body to a path not served", name)
            << tls << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n") << QByteArray("404");
        QTest::addRow("%s, malformed", name) << tls << QByteArray("BROKEN\r\n\r\n") << QByteArray("400");
    }
}

void AppServerTransportTest::refusalIsAnsweredBeforeTheClose()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    const AppServerProcess& server = tls ? *tls_ : *plain_;
    const auto socket =
        connectTo(server.port(), tls ? certificates_->caCertificate() : QString(), "127.0.0.1");
    QVERIFY(socket);
    QVERIFY(writeInParts(*socket, {request}));
    const QByteArray answer = readAnswer(*socket);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.constData());
    QVERIFY(closedWithin(*socket, WaitMs));
}

// The token, and a Login call's password, may cross a network only encrypted; what the server can see is
// the connection it came on. A proxy on this machine that ends the clients' TLS passes them on in clear
// over loopback, while the client it names (for the log, throttling, the history) is remote: they never
// crossed a network in clear, and are taken. A client's own X-Forwarded-For is not believed, for either.
// The password never reaches the log.
void AppServerTransportTest::tokenInClearBehindAProxy_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("client");
    const QByteArray token = "Authorization: Bearer " + Token + "\r\n";
    const QByteArray login =
        R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["maria","s3nha-em-claro"]})";
    const QByteArray proxy = "127.0.0.1";
    const QByteArray other = "127.0.0.2";
    QTest::newRow("proxy on this machine names a remote client")
        << false << proxy << token + "X-Forwarded-For: 203.0.113.7\r\n"
        << Call << 200 << QByteArray("203.0.113.7");
    QTest::newRow("proxy on this machine, the client's claim before its name")
        << false << proxy << token + "X-Forwarded-For: 127.0.0.1, 203.0.113.7\r\n"
        << Call << 200 << QByteArray("203.0.113.7");
    QTest::newRow("proxy over TLS names a remote client")
        << true << proxy << token + "X-Forwarded-For: 203.0.113.7\r\n"
        << Call << 200 << QByteArray("203.0.113.7");
    QTest::newRow("proxy on this machine, wrong token")
        << false << proxy << QByteArray("Authorization: Bearer x\r\nX-Forwarded-For: 203.0.113.7\r\n") << Call
        << 401 << QByteArray("203.0.113.7");
    QTest::newRow("forged by a client not trusted, naming a remote one")
        << false << other << token + "X-Forwarded-For: 203.0.113.7\r\n"
        << Call << 200 << other;
    QTest::newRow("forged by a client not trusted, naming loopback")
        << false << other << token + "X-Forwarded-For: 127.0.0.1\r\n"
        << Call << 200 << other;
    QTest::newRow("proxy on this machine, a remote client signs in")
        << false << proxy << token + "X-Forwarded-For: 203.0.113.7\r\n"
        << login << 200 << QByteArray("203.0.113.7");
    QTest::newRow("proxy over TLS, a remote client signs in")
        << true << proxy << token + "X-Forwarded-For: 203.0.113.7\r\n"
        << login << 200 << QByteArray("203.0.113.7");
    QTest::newRow("a client on this machine signs in") << false << other << token << login << 200 << other;
}

void AppServerTransportTest::tokenInClearBehindAProxy()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, client);
    const AppServerProcess& server = tls ? *tls_ : *plain_;
    const qsizetype logged = server.log().size();
    const auto socket = connectTo(server.port(), tls ? certificates_->caCertificate() : QString(), from);
    QVERIFY(socket);
    QVERIFY(writeInParts(*socket, {callRequest(headers, body)}));
    const QByteArray answer = readAnswer(*socket);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
    QCOMPARE(lastLoggedClient(server.log(), logged), client);
    QVERIFY(!server.log().contains("s3nha-em-claro"));
}

void AppServerTransportTest::cleanupTestCase()
{
    // Every row above ran on these two: they still stop cleanly, sanitizers silent.
    QCOMPARE(plain_->stop(), 0);
    QCOMPARE(tls_->stop(), 0);
}

QTEST_GUILESS_MAIN(AppServerTransportTest)

#include "tst_appserver_transport.moc"
