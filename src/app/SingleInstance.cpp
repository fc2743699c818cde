#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray ActivateRequest = "activate\n";
// A request is one short line: a peer that sends more is not one of us.
constexpr qsizetype MaxRequestBytes = 64;

// The socket address of a path; false when the path does not fit.
bool AddressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& configFilePath, QObject* parent)
    : QObject(parent), FKey(KeyFor(configFilePath)), FSocketPath(SocketPathFor(FKey)) {}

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

QString TSingleInstance::SocketPathFor(const QString& key) {
    return QDir::cleanPath(QDir::tempPath()) + u'/' + key;
}

bool TSingleInstance::Acquire() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // The lock is the open file's: the kernel lets go of it when the process
    // ends however it ends, so a lock is never stale.
    const QByteArray lockPath = QFile::encodeName(folder + u'/' + FKey + QStringLiteral(".lock"));
    FLockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (FLockFd < 0 || ::flock(FLockFd, LOCK_EX | LOCK_NB) != 0) {
        CloseFd(FLockFd);
        NotifyRunningInstance();
        return false;
    }
    // Which process holds it, for whoever looks; not synced, and a failure
    // changes nothing: the lock is the kernel's, not the file's.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    const bool noted = ::ftruncate(FLockFd, 0) == 0 &&
                       ::write(FLockFd, pid.constData(), size_t(pid.size())) == pid.size();
    Q_UNUSED(noted);
    if (!Listen()) {
        // A socket left by a process that died blocks listening: remove it
        // and try once more.
        ::unlink(QFile::encodeName(FSocketPath).constData());
        if (!Listen()) {
            // Holding the lock without listening would make every later start
            // wait and end without bringing this window forward: run without
            // the guard instead, and say so.
            const int error = errno;
            std::fprintf(stderr,
                         "dral: cannot listen on the single-instance socket \"%s\" (%s); "
                         "running without the single-instance guard.\n",
                         qPrintable(FSocketPath), std::strerror(error));
            std::fflush(stderr);
            Release();
        }
    }
    return true;
}

bool TSingleInstance::Listen() {
    sockaddr_un address;
    if (!AddressOf(FSocketPath, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    FServerFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FServerFd < 0)
        return false;
    // The socket file is the user's alone: the mode given to the socket
    // before it is bound is the file's (less the umask), so there is no
    // moment when others may connect.
    if (::fchmod(FServerFd, S_IRUSR | S_IWUSR) != 0 ||
        ::bind(FServerFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(FServerFd, 8) != 0) {
        const int error = errno;
        CloseFd(FServerFd);
        errno = error;
        return false;
    }
    FServerNotifier = new QSocketNotifier(FServerFd, QSocketNotifier::Read, this);
    connect(FServerNotifier, &QSocketNotifier::activated, this,
            &TSingleInstance::AcceptConnections);
    return true;
}

void TSingleInstance::Release() {
    for (const int fd : FConnections.keys())
        CloseConnection(fd);
    if (FServerFd >= 0) {
        delete FServerNotifier;
        FServerNotifier = nullptr;
        CloseFd(FServerFd);
        ::unlink(QFile::encodeName(FSocketPath).constData());
    }
    if (FLockFd >= 0) {
        ::flock(FLockFd, LOCK_UN);
        CloseFd(FLockFd);
    }
}

void TSingleInstance::NotifyRunningInstance() {
    // The running instance may still be starting and not listen yet: retry briefly.
    sockaddr_un address;
    if (!AddressOf(FSocketPath, address))
        return;
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        // A local connection is made or refused at once.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            qsizetype sent = 0;
            while (sent < ActivateRequest.size()) {
                const ssize_t n = ::send(fd, ActivateRequest.constData() + sent,
                                         size_t(ActivateRequest.size() - sent), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(fd);
            return;
        }
        ::close(fd);
        QThread::msleep(50);
    }
}

void TSingleInstance::AcceptConnections() {
    for (;;) {
        const int fd = ::accept4(FServerFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // none waiting (or the peer gave up): the notifier calls again
        TConnection& connection = FConnections[fd];
        connection.Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection.Notifier, &QSocketNotifier::activated, this,
                [this, fd] { ReadRequest(fd); });
    }
}

void TSingleInstance::ReadRequest(int fd) {
    const auto it = FConnections.find(fd);
    if (it == FConnections.end())
        return;
    char buffer[MaxRequestBytes];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n > 0)
        it->Received.append(buffer, n);
    const bool asked = it->Received.contains(ActivateRequest.trimmed());
    // Asked, ended, failed or talking too much: done with this peer.
    if (asked || n <= 0 || it->Received.size() > MaxRequestBytes)
        CloseConnection(fd);
    if (asked)
        emit ActivationRequested();
}

void TSingleInstance::CloseConnection(int fd) {
    const auto it = FConnections.find(fd);
    if (it == FConnections.end())
        return;
    delete it->Notifier;
    FConnections.erase(it);
    ::close(fd);
}
