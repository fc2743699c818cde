#pragma once

#include <QByteArray>
#include <QString>

// What the program last knew of its document's file on disk: the file's
// identity and time stamp as it was read or written, and a hash of the bytes
// the program holds for it. Comparing that with the file as it is now tells
// whether another program changed, replaced or removed it. No widgets.

struct TDiskState {
    QString Path;        // the file this is about; empty while nothing is known
    bool Exists = false; // a regular file was there
    quint64 Device = 0;  // identity: a file replaced by another gets a new one
    quint64 Inode = 0;
    qint64 Size = -1;      // of the file on disk
    qint64 ModifiedNs = 0; // modification time in nanoseconds
    // Status change time: a write moves it, and no program can set it back
    // (a time stamp restored after an edit in place leaves it moved).
    qint64 ChangedNs = 0;
    // The name is a symbolic link; LinkTarget is the file it leads to.
    bool Link = false;
    QString LinkTarget;
    // The bytes the program read from the file or wrote to it.
    qint64 ContentSize = -1;
    QByteArray ContentHash;

    bool Known() const { return !Path.isEmpty(); }
    // The same file in the same state (identity, size and time stamps),
    // reached the same way (through the same link, or none).
    bool SameStamp(const TDiskState& other) const;
};

// The file's identity and time stamp now; Exists is false for a missing file
// and for anything that is not a regular file (a folder, a device).
TDiskState StatDiskFile(const QString& path);

// The state after the program read bytes from path or wrote them to it. For a
// read, take the stamp before reading (StatDiskFile) and add the bytes after:
// a file changed meanwhile then shows as changed at the next comparison.
TDiskState WithContent(TDiskState stamp, const QByteArray& bytes);
// The hash WithContent keeps of the bytes.
QByteArray HashContent(const QByteArray& bytes);

enum class TDiskChange {
    Unchanged, // the file holds what the program knows (perhaps touched)
    Changed,   // it holds something else: changed or replaced by another program
    // The name now leads to another file through a symbolic link (made or
    // changed since): a save must not write through it unasked.
    Replaced,
    Gone, // no regular file is there any more: deleted or renamed away
};

struct TDiskCheck {
    TDiskChange Change = TDiskChange::Unchanged;
    // The file as it is now, with the content of known carried over: what to
    // remember once the change has been dealt with.
    TDiskState Current;
};

// Compares the file on disk with what is known of it. Cheap while the stamp is
// the same; when only the stamp differs and the size matches, the file is read
// and hashed, so that a touch without a change is no change. With
// verifyContent the file is hashed even when its stamp looks the same (before
// writing over it: a rewrite of the same size with its time stamp set back
// looks the same). Nothing known gives Unchanged.
TDiskCheck CompareDiskFile(const TDiskState& known, bool verifyContent = false);

// True when both names lead to the same file (the same one on disk when both
// exist, else the same absolute path).
bool IsSameFile(const QString& a, const QString& b);
