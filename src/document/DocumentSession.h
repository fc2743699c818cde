#pragma once

#include "base/TextEncoding.h"
#include "document/DiskState.h"
#include "document/DocumentFile.h"
#include "document/FileDecoding.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TDocumentWatcher;
class TRecoveryWriter;

// The values of the settings a session uses, read when it needs them.
struct TDocumentOptions {
    // A save keeps the old file as name + ".bak" (while none exists).
    bool CreateBackup = false;
};

// What a document session needs of the window that shows the document: the
// text, the questions and the settings. Each is set by the window (or a test).
struct TDocumentHost {
    enum class TAnswer { Yes, No, Cancel };
    // The name the document goes by: its file, or for an untitled document
    // the name the Save chooser starts with. A save sets it.
    std::function<QString()> FileName;
    std::function<void(const QString& fileName)> SetFileName;
    // The whole text as read text (CR LF after each paragraph), for a save.
    std::function<QString()> ReadText;
    // Reads the text in slices between events, for a recovery copy: done
    // gets it on this thread unless a change or CancelSlicedRead drops it.
    std::function<void(std::function<void(QString)> done)> StartSlicedRead;
    std::function<void()> CancelSlicedRead;
    std::function<bool()> SlicedReadBusy;
    // A warning with Yes, No and Cancel, and its default button.
    std::function<TAnswer(const QString& question, TAnswer defaultAnswer)> Ask;
    // The Save chooser: fileName in and out; true when a file was chosen.
    std::function<bool(const QString& title, QString& fileName)> AskSaveFileName;
    // A box: a save the writer asked for failed.
    std::function<void(const QString& message)> ShowError;
    // How many questions are open now: while any is, nothing is saved
    // automatically and the file on disk is not checked.
    std::function<int()> OpenQuestions;
    std::function<TDocumentOptions()> Options;
};

// The document's life between the editor and its file: its name and state
// (untitled, modified, format), reading and saving it with the questions
// before writing over a file another program changed, the auto-save, the
// watch on the file and the recovery copies of unsaved text. Qt Core only:
// the window shows what the signals tell and answers through the host.
class TDocumentSession : public QObject {
    Q_OBJECT
public:
    // recoveryFolder: where recovery copies go; empty, none are taken.
    TDocumentSession(TDocumentHost host, const QString& recoveryFolder, QObject* parent = nullptr);
    ~TDocumentSession() override;
    // Before the window goes: no timer, check, reading or question any more;
    // the recovery copies waiting are written first.
    void Stop();

    bool IsUntitled() const { return FUntitled; }
    bool IsModified() const { return FModified; }
    int ParagraphsSinceSave() const { return FParagraphsSinceSave; }
    TTextEncoding Encoding() const { return FEncoding; }
    TTextLineEnding LineEnding() const { return FLineEnding; }
    // True during an auto-save: it asks nothing and shows no box.
    bool SavingAutomatically() const { return FSavingAutomatically; }
    // The document's file as last read or written; nothing while untitled.
    const TDiskState& DiskKnown() const { return FDiskKnown; }
    TDocumentWatcher* Watcher() const { return FWatcher; }
    // Nothing without a folder for the copies.
    TRecoveryWriter* Recovery() const { return FRecovery.get(); }
    const QString& RecoveryKey() const { return FRecoveryKey; }
    bool RecoveryReadBusy() const { return FHost.SlicedReadBusy(); }

    // --- Another document in the editor --------------------------------------
    struct TReadFile {
        // With Rest, only the first part of the text, in the encoding it
        // seems to have: Rest has the whole.
        TDecodedDocument Document;
        // With Rest, the hash of the bytes comes with the rest.
        TDiskState Disk;
        std::shared_ptr<TFileDecoding> Rest;
    };
    // Reads and decodes a file; throws (EDralError) with nothing changed.
    // With firstChars, a large file is read and decoded whole on a thread,
    // and only its first part (at least firstChars characters, a CR LF as
    // one) at once; inspect then runs on that thread over the whole text.
    static TReadFile ReadFile(const QString& fileName, qsizetype firstChars = 0,
                              TFileDecoding::TInspect inspect = {});
    // The file read is the document now, unmodified; with a rest still to
    // decode (begun here unless held), Opened tells once it is there.
    void Loaded(const QString& fileName, const TReadFile& file);
    // Waits for the rest of the file just read, if it is still being read,
    // and tells it through Opened (at once when it is there already). False
    // when the rest could not be read: the document is none of that file.
    bool FinishOpening();
    bool Opening() const { return FOpening != nullptr; }
    // While held, the rest of a file loaded is not read yet (a window's
    // first paint has the machine's cores to itself); letting go begins it.
    // Anything that needs it (FinishOpening) still has it read at once.
    void HoldOpening(bool held);
    // A new, untitled document in the given format.
    void NewUntitled(TTextEncoding encoding, TTextLineEnding lineEnding);
    // A recovery copy's text is the document now, modified until saved; later
    // copies go on under the copy's key.
    void Recovered(const QString& documentPath, const QString& key, TTextEncoding encoding,
                   TTextLineEnding lineEnding);

    // --- Changes --------------------------------------------------------------
    // A change of the text; true when it made the document modified.
    bool TextChanged();
    // The file format chosen for the next save; the document is modified.
    void SetFormat(TTextEncoding encoding, TTextLineEnding lineEnding);
    void SetModified(bool modified) { FModified = modified; }
    // The writer chose to lose the changes: no recovery copy brings them back.
    void DiscardChanges();

    // --- Saving ---------------------------------------------------------------
    // Writes the text to the file, with the backup; false (after a message)
    // when it was not written.
    bool Write(const QString& fileName);
    // True when the document was saved; false when the chooser or a question
    // was cancelled or the file could not be written.
    bool Save();
    void SaveAs();
    // The auto-save's save (timed or after paragraphs). It asks nothing and
    // shows no box: what stops it is told through Important.
    bool AutoSave();
    // The timed auto-save every `minutes`; 0 stops it.
    void StartAutoSave(int minutes);
    void StopAutoSave();
    // The timer's tick: saves a titled document with changes.
    void AutoSaveTick();
    // A paragraph end typed, before it is inserted: the auto-save after every
    // `limit` paragraphs. True when it saved (or tried to).
    bool ParagraphEnded(int limit);

    // --- The file on disk -------------------------------------------------------
    // After the file changed on disk: tells, once for each change, of a file
    // another program changed, replaced, deleted or renamed away (a gone
    // file's text stays, marked modified). It asks nothing.
    void CheckOnDisk();

    // --- Recovery copies --------------------------------------------------------
    // The recovery timer's tick: once the document has had unsaved changes
    // for a while and the writer pauses, a copy of its text is taken.
    void RecoveryTick();
    // Writes a copy of the text at once (a save failed).
    void WriteRecoveryCopyNow(const QString& readText);

signals:
    // The name or the state shown in the caption changed.
    void CaptionChanged();
    // A short message for the info bar.
    void Important(const QString& text);
    // The document was saved (its name may be new); the caption follows.
    void Saved();
    // The whole of the file just read, read and decoded aside: its format is
    // the document's from now on. With an Error, the rest could not be read:
    // the window puts another document in its place.
    void Opened(const TFileDecoding::TResult& file);

private:
    enum class TSaveOver { Write, Elsewhere, Cancel };
    // Before a save writes over the document's own file: when another
    // program changed it since, the writer chooses to write over it, to save
    // elsewhere or not to save; an auto-save never asks and does not save.
    TSaveOver ConfirmSaveOver(const QString& target);
    // Whether a save to target writes through a symbolic link there: not when
    // the document's own name was made a link since it was read or written.
    bool FollowsLinkOnSave(const QString& target) const;
    // Remembers the file's state and watches it.
    void RememberDiskState(const TDiskState& state);
    // Another document is in the editor, unmodified.
    void ResetDocument(const QString& path, TTextEncoding encoding, TTextLineEnding lineEnding);
    // Its copies go by a key of this run (a new one for an untitled document).
    void ResetRecovery(const QString& documentPath);
    // The document was saved: its copies are no longer needed.
    void RecoveryAfterSave(const QString& fileName);
    void RecoveryWriteResult(const QString& error);

    TDocumentHost FHost;
    bool FUntitled = true;
    bool FModified = false;
    int FParagraphsSinceSave = 0;
    TTextEncoding FEncoding = teUTF8;
    TTextLineEnding FLineEnding = tleUnix;
    bool FSavingAutomatically = false;
    TDiskState FDiskKnown;
    // The file just read, while its rest is decoded aside.
    std::shared_ptr<TFileDecoding> FOpening;
    bool FOpeningHeld = false;
    // An outside change already told: not told again.
    TDiskState FDiskDeclined;
    TDocumentWatcher* FWatcher = nullptr;
    QTimer* FAutoSaveTimer = nullptr;

    // Recovery copies: the writer thread and the timer. FRecoveryKey and
    // FRecoveryPath name the document the copies are of.
    std::unique_ptr<TRecoveryWriter> FRecovery;
    QTimer* FRecoveryTimer = nullptr;
    QString FRecoveryKey;
    QString FRecoveryPath;
    // This run's part of the keys of titled documents.
    QString FRecoverySession;
    // Changes of the text, counted; the copy taken and the times it goes by.
    quint64 FChangeCount = 0;
    quint64 FSeenChangeCount = 0;
    quint64 FCopiedChangeCount = 0;
    QDateTime FLastChangeTime;
    QDateTime FLastRecoveryTime;
    QString FLastRecoveryError;
};
