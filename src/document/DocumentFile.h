#pragma once

#include "base/FileUtils.h"
#include "base/TextEncoding.h"

#include <QByteArray>
#include <QString>

// Document files: recognising the encoding and line endings of a file,
// converting the editor's text back to bytes, and reading and writing files
// safely. No widgets.

struct TDecodedDocument {
    QString Text; // paragraph ends as in the file (CR, LF or CR LF)
    TTextEncoding Encoding = teANSI;
    TTextLineEnding LineEnding = tleUnix;
};

// CR LF anywhere gives DOS; else a CR gives Mac; else Unix.
TTextLineEnding DetectLineEnding(const QByteArray& bytes);
// Valid, non-empty UTF-8 is UTF-8 (a byte-order mark is dropped); anything else
// is ANSI, every byte kept.
TDecodedDocument DecodeDocument(const QByteArray& bytes);
// readText has CR LF after each paragraph (the editor's read text). With ANSI,
// characters the code page lacks become "?" and *lost tells whether any did.
QByteArray EncodeForSaving(const QString& readText, TTextEncoding encoding,
                           TTextLineEnding lineEnding, bool* lost = nullptr);

// The largest file that is opened: the editor needs many times a file's size.
constexpr qint64 MaxDocumentBytes = 32 * 1024 * 1024;

// Reads a document file. Throws EDralError "Cannot open file "<path>". <reason>"
// when it cannot be read, is not a regular file (a folder, a device, a pipe or
// a socket: refused before anything is read), is larger than maxBytes or is
// not text (it holds NUL bytes). Never reads more than maxBytes + 1 bytes.
QByteArray ReadDocumentFile(const QString& fileName, qint64 maxBytes = MaxDocumentBytes);
// ReadDocumentFile in two steps: the first firstBytes at once (all of a file
// no longer than that) and, while Rest is set, the rest by ReadDocumentRest,
// which may run on another thread. Each throws as ReadDocumentFile for what
// it has read.
TFileRead ReadDocumentStart(const QString& fileName, qint64 firstBytes,
                            qint64 maxBytes = MaxDocumentBytes);
void ReadDocumentRest(TFileRead& read, const QString& fileName, qint64 maxBytes = MaxDocumentBytes);
// Writes a document file in one step: the old file stays whole until the new
// one is complete. With createBackup, the old file is kept under its backup
// name (name + ".bak") unless a backup exists already; a write that fails
// leaves no new backup. A name that is a symbolic link is written through
// with followLink, else the link itself is replaced. Throws EDralError
// "Cannot create file "<path>". <reason>" when it cannot write.
void WriteDocumentFile(const QString& fileName, const QByteArray& bytes, bool createBackup,
                       bool followLink = true);
QString BackupFileName(const QString& fileName);
