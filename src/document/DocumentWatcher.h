#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;

// Watches the document's file and its folder for changes by any program and
// calls OnCheck once things have settled (a save by another program often
// comes as several events: a temporary file, a rename, a change of
// attributes). The folder is watched too, so that a file replaced by a rename
// or created again is seen; the file is watched again whenever it is back.
// What changed is for OnCheck to find out (see DiskState.h): our own saves
// come through here as well. No widgets.
class TDocumentWatcher : public QObject {
    Q_OBJECT
public:
    explicit TDocumentWatcher(QObject* parent = nullptr);

    // Watches the file (and its folder); an empty name watches nothing.
    void Watch(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    // Calls OnCheck again after the settling delay (used while a check must
    // wait, for example for a dialog to close).
    void CheckLater();

    // Quiet time after the last event before OnCheck runs.
    static constexpr int SettleMs = 200;

    std::function<void()> OnCheck;

private:
    void Changed();
    void Settled();
    void Rewatch();

    QFileSystemWatcher* FWatcher = nullptr;
    QTimer* FSettle = nullptr;
    QString FFileName;
    // The file watched under that name.
    quint64 FDevice = 0;
    quint64 FInode = 0;
};
