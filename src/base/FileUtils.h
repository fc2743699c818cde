#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <memory>
#include <optional>

// Small helpers for files and strings, without windows. No state.
// The desktop half (choosers, shell, keyboard) is in shell/FileUtilsGui.h.

// Returns once ms milliseconds have passed, serving the application's pending
// events meanwhile.
void WaitProcessing(unsigned ms);

// True when text begins with prefix (exact, case-sensitive); an empty prefix gives true.
bool StartsWith(const QString& text, const QString& prefix);
// The text without its first n characters.
QString DropFirst(const QString& text, int n);
// The text without its last n characters.
QString DropLast(const QString& text, int n);

// Deletes a file. With retry, keeps trying (making the file writable, waiting
// 10 ms while serving events) until it is gone or maxWaitMs have passed.
// True when the file is gone.
bool DeleteFileForced(const QString& fileName, bool retry, int maxWaitMs = 10000);
// Copies a file, keeping its permissions (the run bit among them). With
// failIfExists an existing target makes it fail; otherwise the target is
// replaced in one step, so that it is never left half-written.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists);

// How WriteFileAtomically treats the file it replaces.
struct TAtomicWrite {
    // The new file's permissions; by default those of the file it replaces
    // (its owner and group too, where the system allows), else 0666 less the umask.
    std::optional<QFileDevice::Permissions> Permissions;
    // A name that is a symbolic link: true writes the file it leads to (the
    // link stays), false replaces the link itself by the new file.
    bool FollowLink = true;
    // Keeps the file being replaced under its name plus this suffix (".bak"),
    // unless a file of that name exists. Made only once the new file is
    // complete, and taken back when it cannot be put in place: a failed write
    // leaves no new backup. Where the file system allows, the backup is the
    // old file itself under a second name, which takes no space.
    QString BackupSuffix;
};

// Writes a whole file in one step: the bytes go to a temporary file in the
// same folder, unnamed until it is complete where the file system allows and
// then given a short name (so that names at the system's length limits save
// too), flushed to the disk and renamed over the file; a full disk, a crash or
// a killed process never leaves a half-written file.
// False, with the system's reason in *error, when it cannot.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         const TAtomicWrite& how);
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// File names as the system has them are bytes; the program holds them as
// text. Bytes that are not UTF-8 (a name written in an 8-bit encoding, such
// as "caf\xE9.txt") are held as the lone surrogates U+DC80 to U+DCFF, so that
// every name goes back to its very bytes. Use these instead of
// QFile::encodeName and QFile::decodeName, which turn such bytes into U+FFFD.
QByteArray EncodeFileName(const QString& fileName);
QString DecodeFileName(const QByteArray& bytes);
// True when something (a file, a folder, a link that leads somewhere) has
// that name; for names QFileInfo cannot reach.
bool FileNameExists(const QString& fileName);
bool IsRegularFile(const QString& fileName);

// A file name as a value of the configuration file, a line of text, and back.
// Ordinary names are stored as they are; names with line breaks or other
// control characters, with bytes that are not UTF-8, with blanks at either
// end or that begin with the marker "?bytes:" are stored as the marker
// followed by their bytes, every byte other than a letter, a digit and
// "/._-~{}" written as %XX. FileNameFromConfigText gives back any other text
// unchanged, so files written before read as they did.
QString FileNameToConfigText(const QString& fileName);
QString FileNameFromConfigText(const QString& text);

// A whole regular file of at most a given size. Only a regular file is read:
// opening a pipe waits for a writer and a device such as /dev/zero never ends.
// Never reads more than one byte beyond the limit, also from a file that grows
// while it is read.
// With firstBytes, a file longer than that is read only that far, and left
// open for ReadRestOfFile (which may run on another thread).
class TFileRest;
struct TFileRead {
    enum TFault { None, Missing, Failed, Folder, NotRegular, TooLarge };
    TFault Fault = None;
    QString Reason;   // the system's reason, for Missing and Failed
    qint64 Size = 0;  // for TooLarge, the size found
    QByteArray Bytes; // for None
    // The open file, while there is more of it to read.
    std::shared_ptr<TFileRest> Rest;
};
TFileRead ReadRegularFile(const QString& fileName, qint64 maxBytes, qint64 firstBytes = -1);
// Reads the rest of a file read in part: Bytes holds all of it then (with
// the same limit), or Fault says why not.
void ReadRestOfFile(TFileRead& read, qint64 maxBytes);
// The size the file had when it was opened.
qint64 FileSizeAtOpen(const TFileRest& rest);
// Why a read failed, as a sentence for the writer.
QString FileReadFaultText(const TFileRead& read, qint64 maxBytes);

// Replaces accented Latin letters by plain ones (Página gives Pagina).
QString FoldAccents(const QString& text);

// Creates a new, empty, uniquely named file with the prefix "~" in the
// system's folder for temporary files and gives its full name. Throws
// EDralError with the system's reason when it cannot.
QString MakeTempFileName();
// Writes the bytes of the resource ":/type/name" to fileName. On any failure
// nothing is left behind and nothing is reported.
void SaveResourceToFile(const QString& resourceName, const QString& resourceType,
                        const QString& fileName);

// The file-type list of the choosers converted to the toolkit's filter form:
// "Text files (*.txt)|*.txt|All files (*.*)|*.*" gives
// "Text files (*.txt);;All files (*)".
QString FileTypesToFilter(const QString& fileTypes);
