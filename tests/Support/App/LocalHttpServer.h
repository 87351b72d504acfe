#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <map>
#include <vector>

namespace TestSupport {

// A small HTTP server on 127.0.0.1: each path answers with a status, headers and a body, or never answers,
// or sends part of its body and the rest only when the test releases it, or sends its body a little at a
// time.
class LocalHttpServer : public QObject {
  public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;
        bool silent = false; // accepts, reads the request, never answers
        // When not negative: sends only this much of the body until `release` is called.
        qsizetype heldAfter = -1;
    };
    // A body sent a few bytes at a time, one piece after each pause.
    struct Trickle {
        qsizetype bytes = 0;
        std::chrono::milliseconds pause{0};
    };
    static Answer ok(QByteArray body) { return {200, std::move(body), {}, false, -1}; }
    std::map<QByteArray, Answer> answers;
    // Further header lines of a path's answer, each ending in "\r\n".
    std::map<QByteArray, QByteArray> headers;
    // The paths whose bodies are sent slowly.
    std::map<QByteArray, Trickle> trickles;
    std::vector<QByteArray> requested;
    // Answers on one connection for as long as the client keeps it, instead of closing it after each answer.
    bool keepAlive = false;

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QByteArray& path) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromLatin1(path)));
    }

    // Whether an answer is waiting to be released.
    bool holding() const { return !held_.empty(); }

    // Sends the rest of every answer held back.
    void release() {
        for (auto& [socket, rest] : held_) {
            if (socket) {
                socket->write(rest);
                if (!keepAlive) {
                    socket->disconnectFromHost();
                }
            }
        }
        held_.clear();
    }

  private:
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QByteArray path = buffer.split(' ').value(1);
        buffer.clear();
        requested.push_back(path);
        const auto found = answers.find(path);
        const Answer answer = found == answers.end() ? Answer{404, "missing", {}, false, -1} : found->second;
        if (answer.silent) {
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        if (!answer.location.isEmpty()) {
            response += "Location: " + answer.location + "\r\n";
        }
        if (const auto extra = headers.find(path); extra != headers.end()) {
            response += extra->second;
        }
        response += "Content-Length: " + QByteArray::number(answer.body.size()) +
                    "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
        if (const auto trickle = trickles.find(path);
            trickle != trickles.end() && trickle->second.bytes > 0) {
            socket->write(response);
            auto* pieces = new QTimer(socket);
            pieces->setInterval(trickle->second.pause);
            QObject::connect(
                pieces, &QTimer::timeout, socket,
                [this, socket, pieces, rest = answer.body, size = trickle->second.bytes]() mutable {
                    socket->write(rest.left(size));
                    rest.remove(0, size);
                    if (rest.isEmpty()) {
                        pieces->stop();
                        if (!keepAlive) {
                            socket->disconnectFromHost();
                        }
                    }
                });
            pieces->start();
            return;
        }
        if (answer.heldAfter >= 0) {
            socket->write(response + answer.body.left(answer.heldAfter));
            held_.emplace_back(socket, answer.body.mid(answer.heldAfter));
            return;
        }
        socket->write(response + answer.body);
        if (!keepAlive) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
};

// A release feed of one release, as the update server gives it.
inline QByteArray releaseFeed(const QString& version, const QUrl& download, qint64 length,
                              const QByteArray& digest) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:spacewren=\"https://spacewren.invalid/r\">"
               "<channel><title>Spacewren</title><item><title>Spacewren %1</title>"
               "<spacewren:version>%1</spacewren:version><spacewren:sha256>%4</spacewren:sha256>"
               "<enclosure url=\"%2\" length=\"%3\" type=\"application/gzip\"/></item></channel></rss>")
        // All at once: an address may hold "%00", which a later arg() would take for a place of its own.
        .arg(version, download.toString(), QString::number(length), QString::fromLatin1(digest))
        .toUtf8();
}

} // namespace TestSupport
