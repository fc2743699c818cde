#pragma once

#include "base/TextEncoding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Recovery copies: the text of a document with unsaved changes, written now
// and then to a folder of its own, so that a crash or a failed save loses at
// most a few minutes of writing. No widgets.
//
// Each copy is one file "<key>-<number>.recovery" in the recovery folder: a
// first line of JSON naming the document (path, encoding, line ending, time
// of the copy, and the length and BLAKE2b-256 checksum of the text that
// follows), then the text in UTF-8. The key stands for one document in one
// run of the program: a hash of its absolute path and the run's session, or
// a random key for an untitled document; so a run never prunes or removes
// the copies an earlier run left behind. The newest copies of each key are
// kept; a copy is never written anywhere but into the recovery folder, and
// never over the document itself.

// How many copies of one document are kept.
constexpr int RecoveryCopiesKept = 3;

// The recovery folder beside the configuration file.
QString RecoveryFolderFor(const QString& configFilePath);
// The key of a titled document: its absolute path hashed, followed by the
// session (NewRecoverySession) of the run that writes the copies.
QString RecoveryKeyForPath(const QString& documentPath, const QString& session = QString());
// A fresh session for one run of the program.
QString NewRecoverySession();
// A fresh key for an untitled document.
QString NewUntitledRecoveryKey();

struct TRecoverySnapshot {
    QString Key;
    QString DocumentPath; // empty for an untitled document
    TTextEncoding Encoding = teUTF8;
    TTextLineEnding LineEnding = tleUnix;
    QDateTime Time;
    QString Text; // the editor's read text (CR LF after each paragraph)
};

// What the first line of a copy says.
struct TRecoveryCopy {
    QString FileName;
    QString Key;
    int Number = 0;
    QString DocumentPath; // empty for an untitled document
    TTextEncoding Encoding = teUTF8;
    TTextLineEnding LineEnding = tleUnix;
    QDateTime Time;
    // The length in bytes and the BLAKE2b-256 checksum of the text after the
    // first line; -1 and empty for a copy written before copies carried them.
    qint64 Length = -1;
    QByteArray Checksum;
};

// The text of a copy, and whether it is all there.
struct TRecoveredText {
    QString Text;         // paragraph ends as written
    bool Complete = true; // false: cut short or damaged
};

// The bytes of a copy: its first line, then the text.
QByteArray RecoveryCopyBytes(const TRecoverySnapshot& snapshot);
// Reads a first line (with or without its line feed) into *copy, whose Key,
// when set, must be the one the line names. False when it is not one of ours.
bool ParseRecoveryHeader(const QByteArray& line, TRecoveryCopy* copy);
// The text after the first line. A text shorter than its header says, or
// whose checksum differs, or that is not valid UTF-8, is not complete: it
// gives what can be read, never a character made up of a cut one.
TRecoveredText DecodeRecoveryText(const TRecoveryCopy& copy, const QByteArray& body);

// Writes a snapshot as the next copy of its key and removes the copies older
// than the last RecoveryCopiesKept. False, with the reason in *error, when
// the copy could not be written.
bool WriteRecoveryCopy(const QString& folder, const TRecoverySnapshot& snapshot, QString* error);
// Every readable copy in the folder, newest first (by time, then number).
// Files that are not copies, or whose first line cannot be read, are left out.
QList<TRecoveryCopy> ListRecoveryCopies(const QString& folder);
// The text of a copy (see DecodeRecoveryText). Throws EDralError when the
// copy cannot be read.
TRecoveredText ReadRecoveryCopy(const TRecoveryCopy& copy);
// Its text alone.
QString ReadRecoveryText(const TRecoveryCopy& copy);
// Removes every copy of the key; a file at keepPath (the document being
// edited) is never removed.
void RemoveRecoveryCopies(const QString& folder, const QString& key,
                          const QString& keepPath = QString());

// A copy offered back at start, with what the writer needs to decide.
struct TRecoveryOffer {
    enum TKind {
        Untitled,       // of a document that never had a file
        FileGone,       // its file is no longer there
        FileUnreadable, // its file is there but cannot be read now
        CopyNewer,      // its text differs from the file's, and it is the newer
        FileNewer,      // its text differs from the file's, and the file changed after it
    };
    TRecoveryCopy Copy;
    TKind Kind = Untitled;
    TRecoveredText Text;
};

// The copies to offer back at start: the newest copy of each key unless its
// text is the text of its file, newest first. Times never remove a copy:
// *same receives the keys whose newest copy is complete and holds exactly
// the text the file decodes to (nothing to recover); every other is offered.
QList<TRecoveryOffer> RecoveryCopiesToOffer(const QString& folder, QStringList* same = nullptr);

// Writes copies on a thread of its own, so that a large document never holds
// up the window. At most one snapshot per key waits: a newer one takes the
// place of an older one not yet written. Removals run in order with the
// writes. The destructor writes what is waiting, then ends the thread.
class TRecoveryWriter {
public:
    // Called on the writer's thread after each write: an empty text when the
    // copy was written, else the reason it was not.
    using TResult = std::function<void(const QString& error)>;

    explicit TRecoveryWriter(QString folder, TResult onResult = {});
    ~TRecoveryWriter();
    TRecoveryWriter(const TRecoveryWriter&) = delete;
    TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

    const QString& Folder() const { return FFolder; }
    void Write(TRecoverySnapshot snapshot);
    void Remove(const QString& key, const QString& keepPath = QString());
    // Returns once everything asked before has been done.
    void WaitIdle();

private:
    struct TJob {
        bool IsRemoval = false;
        TRecoverySnapshot Snapshot; // Key used by removals too
        QString KeepPath;
    };
    void Run();

    const QString FFolder;
    const TResult FOnResult;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<TJob> FJobs;
    bool FBusy = false;
    bool FStopping = false;
    std::thread FThread; // last: starts once the members above exist
};
