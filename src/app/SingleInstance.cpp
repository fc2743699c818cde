#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <unistd.h>

namespace {
const QByteArray ActivateRequest = "activate\n";
}

TSingleInstance::TSingleInstance(const QString& configFilePath, QObject* parent)
    : QObject(parent), FKey(KeyFor(configFilePath)) {
    connect(&FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
}

TSingleInstance::~TSingleInstance() {
    Release();
}

QString TSingleInstance::KeyFor(const QString& configFilePath) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(configFilePath).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStringLiteral("dral-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool TSingleInstance::Acquire() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    FLock = std::make_unique<QLockFile>(folder + u'/' + FKey + QStringLiteral(".lock"));
    // A lock left by a process that died is taken over (QLockFile checks the pid).
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(0)) {
        FLock.reset();
        NotifyRunningInstance();
        return false;
    }
    FServer.setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer.listen(FKey)) {
        // A socket left by a process that died blocks listening: remove it
        // and try once more.
        QLocalServer::removeServer(FKey);
        if (!FServer.listen(FKey)) {
            // Holding the lock without listening would make every later start
            // wait and end without bringing this window forward: run without
            // the guard instead, and say so.
            std::fprintf(stderr,
                         "dral: cannot listen on the single-instance socket \"%s\" (%s); "
                         "running without the single-instance guard.\n",
                         qPrintable(FKey), qPrintable(FServer.errorString()));
            std::fflush(stderr);
            Release();
        }
    }
    return true;
}

void TSingleInstance::Release() {
    FServer.close();
    if (FLock) {
        FLock->unlock();
        FLock.reset();
    }
}

void TSingleInstance::NotifyRunningInstance() {
    // The running instance may still be starting and not listen yet: retry briefly.
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(FKey);
        if (socket.waitForConnected(500)) {
            socket.write(ActivateRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(50);
    }
}

void TSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(ActivateRequest.trimmed()))
                emit ActivationRequested();
        });
    }
}
