#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One running instance per user and configuration file. The first start holds
// a lock on a file in the runtime folder and listens on a local socket in the
// temporary folder; a later start finds the lock taken, asks the first to come
// to the front and ends. Plain POSIX locks and sockets: the kernel lets go of
// both when a process dies, and nothing is written to the disk.
class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& configFilePath, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is now the running instance. False when another
    // one runs (it has been asked to come to the front) or the lock cannot be
    // taken at all, which counts as another instance. When the socket cannot
    // be listened on (even after removing a stale one), the lock is let go
    // again, a line on standard error says so, and the result is true: the
    // program runs without the guard.
    bool Acquire();
    // Lets go of the lock and the socket.
    void Release();

    // The name shared by the lock file and the socket: user and a hash of the
    // configuration file's path.
    static QString KeyFor(const QString& configFilePath);
    // Where the socket of a key is.
    static QString SocketPathFor(const QString& key);

signals:
    // A later start asked this instance to come to the front.
    void ActivationRequested();

private:
    bool Listen();
    void NotifyRunningInstance();
    void AcceptConnections();
    void ReadRequest(int fd);
    void CloseConnection(int fd);

    QString FKey;
    QString FSocketPath;
    int FLockFd = -1;
    int FServerFd = -1;
    QSocketNotifier* FServerNotifier = nullptr;
    struct TConnection {
        QSocketNotifier* Notifier = nullptr;
        QByteArray Received;
    };
    QHash<int, TConnection> FConnections;
};
