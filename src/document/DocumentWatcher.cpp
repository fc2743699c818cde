#include "document/DocumentWatcher.h"

#include "document/DiskState.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

TDocumentWatcher::TDocumentWatcher(QObject* parent)
    : QObject(parent), FWatcher(new QFileSystemWatcher(this)), FSettle(new QTimer(this)) {
    FSettle->setSingleShot(true);
    FSettle->setInterval(SettleMs);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &TDocumentWatcher::Changed);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &TDocumentWatcher::Changed);
    connect(FSettle, &QTimer::timeout, this, &TDocumentWatcher::Settled);
}

void TDocumentWatcher::Watch(const QString& fileName) {
    const QString absolute =
        fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (absolute != FFileName) {
        FSettle->stop();
        // The folder stays watched when it is the same: the events of a save
        // under the new name, already under way, still arrive.
        const QString folder = absolute.isEmpty() ? QString() : QFileInfo(absolute).absolutePath();
        QStringList old = FWatcher->files();
        for (const QString& watched : FWatcher->directories())
            if (watched != folder)
                old << watched;
        if (!old.isEmpty())
            FWatcher->removePaths(old);
        FFileName = absolute;
    }
    Rewatch();
}

void TDocumentWatcher::CheckLater() {
    if (!FFileName.isEmpty())
        FSettle->start();
}

void TDocumentWatcher::Changed() {
    // Every event starts the quiet time again.
    FSettle->start();
}

void TDocumentWatcher::Settled() {
    Rewatch();
    if (OnCheck)
        OnCheck();
}

void TDocumentWatcher::Rewatch() {
    if (FFileName.isEmpty())
        return;
    // A file replaced by a rename, or deleted, is no longer watched by the
    // system; the folder is, and tells when the name is back.
    const QFileInfo info(FFileName);
    const QString folder = info.absolutePath();
    if (!FWatcher->directories().contains(folder) && QFileInfo(folder).isDir())
        FWatcher->addPath(folder);
    // Watched afresh when the name leads to another file by now.
    const TDiskState now = StatDiskFile(FFileName);
    const bool watched = FWatcher->files().contains(FFileName);
    if (watched && now.Exists && now.Device == FDevice && now.Inode == FInode)
        return;
    if (watched || FWatcher->directories().contains(FFileName))
        FWatcher->removePath(FFileName);
    FDevice = now.Device;
    FInode = now.Inode;
    if (now.Exists)
        FWatcher->addPath(FFileName);
}
