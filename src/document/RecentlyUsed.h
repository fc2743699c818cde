#pragma once

#include <QDateTime>
#include <QString>
#include <QThreadPool>

// The desktop's list of recently used files (the freedesktop
// recently-used.xbel that file choosers and launchers show): the documents
// the program opens and saves are recorded there as desktop programs do. Qt
// Core only.

// $XDG_DATA_HOME/recently-used.xbel; without XDG_DATA_HOME (or with a
// relative one) ~/.local/share/recently-used.xbel.
QString RecentlyUsedPath();

// Records in the list at listPath that the program used the file at `time`:
// the file's bookmark (made when there is none) gets that time as modified
// and visited, its application entry of this program one use more. Every
// other byte of the list stays as it was. A list that cannot be read, or is
// not a well-formed bookmark list, is left untouched; otherwise it is
// written whole or not at all (a temporary file renamed over it). Gives the
// reason when nothing was recorded, else an empty text.
QString RecordRecentUse(const QString& listPath, const QString& filePath, const QDateTime& time);

// Records each use on a thread of its own, one after the other, so that the
// caller never waits for the disk. Failures are silent: the list is the
// desktop's, not the writer's work.
class TRecentlyUsed {
public:
    // An empty path records nothing.
    explicit TRecentlyUsed(QString listPath = RecentlyUsedPath());
    // Waits for the records begun.
    ~TRecentlyUsed();
    TRecentlyUsed(const TRecentlyUsed&) = delete;
    TRecentlyUsed& operator=(const TRecentlyUsed&) = delete;

    void Record(const QString& filePath);
    // Waits until every record begun is done (tests).
    void WaitForDone();
    const QString& ListPath() const { return FListPath; }

private:
    QString FListPath;
    QThreadPool FPool;
};
