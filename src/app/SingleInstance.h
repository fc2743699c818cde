#pragma once

#include <QLocalServer>
#include <QObject>
#include <memory>

class QLockFile;

// One running instance per user and configuration file. The first start holds
// a lock file in the runtime folder and listens on a local socket; a later
// start finds the lock taken, asks the first to come to the front and ends.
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

signals:
    // A later start asked this instance to come to the front.
    void ActivationRequested();

private:
    void NotifyRunningInstance();
    void OnNewConnection();

    QString FKey;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer FServer;
};
