/*
 * Keeps one running instance per user and program name over a local socket named by
 * Make_Server_Name. Start connects to any instance already listening on that name, writes the
 * close request, then removes the name and listens on it itself. The older instance's Accept reads
 * that request, answers WAIT while its Busy slot is owned and returns true, otherwise OK, and
 * emits Close_Requested. The newer instance reads the answer with Older_Answer; on WAIT it keeps
 * the socket, and Wait_For_Older_End runs the event loop until that connection ends.
 */
#include "app/Quorel_Single_Instance.h"

#include <QLocalServer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>
#include <QPointer>
#include <QVariant>

#include <unistd.h>

namespace {

const QByteArray Close_Request = "CLOSE\n";
const QByteArray Closing_Answer = "OK\n";
const QByteArray Busy_Answer = "WAIT\n";
constexpr int Connect_Wait_Ms = 500;

// Keeps only ASCII letters, digits, '_' and '.', turning anything else into '_': "Gas Tool"
// becomes "Gas_Tool".
QString Sanitised(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == '_' || c == '.' ? c : QChar('_');
    return out;
}

} // namespace

Single_Instance::Single_Instance(const QString& program_name, QObject* parent)
    : QObject(parent), server_name_(Make_Server_Name(program_name))
{
}

Single_Instance::~Single_Instance()
{
    if (server_)
        server_->close();
}

QString Single_Instance::Make_Server_Name(const QString& program_name)
{
    // With USER unset or empty the numeric user id keeps the name per user: uid 1000 and program
    // "GAS" give "QuorelGAS-1000-GAS".
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(::getuid());
    return QStringLiteral("QuorelGAS-") + Sanitised(user) + QChar('-') + Sanitised(program_name);
}

bool Single_Instance::Start()
{
    bool asked = false;
    older_ = new QLocalSocket(this);
    older_->connectToServer(server_name_);
    // Only a connection made within 500 ms counts as a running instance; otherwise older_ is
    // dropped and Older_Answer returns None.
    if (older_->waitForConnected(Connect_Wait_Ms)) {
        older_->write(Close_Request);
        older_->waitForBytesWritten(Connect_Wait_Ms);
        asked = true;
    } else {
        delete older_;
        older_ = nullptr;
    }
    // Take over the name; the older instance keeps its accepted connection.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    // Only the same user may connect to the server.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &Single_Instance::Accept);
    // A failed listen only warns; Start still reports whether it asked, and Listening() then
    // returns false.
    if (!server_->listen(server_name_))
        qWarning("Single instance: cannot listen on %s: %s", qPrintable(server_name_),
                 qPrintable(server_->errorString()));
    return asked;
}

bool Single_Instance::Listening() const { return server_ && server_->isListening(); }

Single_Instance::Older Single_Instance::Older_Answer(int wait_ms)
{
    if (!older_)
        return Older::None;
    // Three bytes are as long as either answer; a socket no longer connected also ends the wait.
    const auto answered = [this]() {
        return older_->bytesAvailable() >= Closing_Answer.size() || older_->state() != QLocalSocket::ConnectedState;
    };
    // The local loop ends at the first of a full answer, a disconnect or the wait_ms timer.
    if (!answered()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(older_, &QLocalSocket::readyRead, &loop, [&]() {
            if (answered())
                loop.quit();
        });
        connect(older_, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        limit.start(wait_ms);
        loop.exec();
    }
    const QByteArray answer = older_->readLine();
    // Anything but exactly "WAIT\n", including the empty line of a silent or vanished instance,
    // counts as Closing; only Busy keeps older_ for Wait_For_Older_End.
    older_answer_ = answer == Busy_Answer ? Older::Busy : Older::Closing;
    if (older_answer_ == Older::Closing) {
        older_->disconnectFromServer();
        older_->deleteLater();
        older_ = nullptr;
    }
    return older_answer_;
}

void Single_Instance::Wait_For_Older_End()
{
    if (!older_)
        return;
    if (older_->state() != QLocalSocket::UnconnectedState) {
        QEventLoop loop;
        connect(older_, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        connect(older_, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        // Checked again after connecting, so the loop is not entered for a socket that is already
        // unconnected.
        if (older_->state() != QLocalSocket::UnconnectedState)
            loop.exec();
    }
    older_->deleteLater();
    older_ = nullptr;
}

void Single_Instance::Accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Runs on each readyRead and once at once, as bytes can already be buffered; the "handled"
        // property lets only the first six bytes be judged, and a first message other than the
        // request gets no answer and no signal.
        auto check = [this, socket]() {
            if (!socket->property("handled").toBool() && socket->bytesAvailable() >= Close_Request.size()) {
                socket->setProperty("handled", true);
                const bool is_close = socket->read(Close_Request.size()) == Close_Request;
                if (!is_close)
                    return;
                // The connection stays open while this instance lives: its
                // end tells a waiting newer instance that it may go on.
                socket->write(Busy.Owned() && Busy() ? Busy_Answer : Closing_Answer);
                socket->flush();
                Q_EMIT Close_Requested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, check);
        check();
    }
}
