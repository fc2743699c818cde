/*
 * Reads a document file into bytes, refusing folders, oversized files and files holding NUL bytes,
 * and raises EDralError with a translated message on any failure. DecodeDocument turns the bytes
 * into text, as strict UTF-8 or else Windows-1252, along with the detected line ending.
 * EncodeForSaving does the reverse for a chosen encoding and line ending. WriteDocumentFile writes
 * the bytes atomically, after an optional backup copy.
 */
#include "shell/DocumentFile.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "base/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
QString CannotOpen(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("TfrmMain", "Cannot open file \"%1\". %2")
        .arg(fileName, reason);
}

QString CannotCreate(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("TfrmMain", "Cannot create file \"%1\". %2")
        .arg(fileName, reason);
}

QString Megabytes(qint64 bytes) {
    // Rounds up to whole mebibytes: 1 byte gives 1 and 1048577 bytes give 2.
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}
} // namespace

TTextLineEnding DetectLineEnding(const QByteArray& bytes) {
    // Any CRLF pair makes it DOS, even if lone CRs appear as well; only bare CRs give Mac.
    if (bytes.contains("\r\n"))
        return tleDOS;
    if (bytes.contains('\r'))
        return tleMac;
    return tleUnix;
}

TDecodedDocument DecodeDocument(const QByteArray& bytes) {
    TDecodedDocument doc;
    doc.LineEnding = DetectLineEnding(bytes);
    // ANSI is the default, and it is also what empty input gets.
    doc.Encoding = teANSI;
    if (!bytes.isEmpty()) {
        if (std::optional<QString> text = DecodeStrictUtf8(bytes);
            text && (!text->isEmpty() || bytes.startsWith("\xEF\xBB\xBF"))) {
            doc.Encoding = teUTF8;
            doc.Text = std::move(*text);
            return doc;
        }
    }
    doc.Text = DecodeWindows1252(bytes);
    return doc;
}

QByteArray EncodeForSaving(const QString& readText, TTextEncoding encoding,
                           TTextLineEnding lineEnding, bool* lost) {
    QString text = readText;
    // Only CRLF pairs are rewritten, and DOS leaves the text as it is: with tleMac, "a\r\nb"
    // becomes "a\rb".
    if (lineEnding == tleUnix)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (lineEnding == tleMac)
        text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    if (encoding == teUTF8) {
        // UTF-8 can represent every character, so nothing is lost; lost may be null.
        if (lost)
            *lost = false;
        return text.toUtf8();
    }
    return EncodeWindows1252(text, lost);
}

QByteArray ReadDocumentFile(const QString& fileName) {
    QFile file(fileName);
    // The folder test comes first, so a folder gets its own message instead of the open error.
    if (QFileInfo(fileName).isDir())
        throw EDralError(CannotOpen(
            fileName, QCoreApplication::translate("TfrmMain", "It is a folder, not a file.")));
    if (!file.open(QIODevice::ReadOnly))
        throw EDralError(CannotOpen(fileName, file.errorString()));
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (file.size() > MaxDocumentBytes)
        throw EDralError(CannotOpen(
            fileName, QCoreApplication::translate(
                          "TfrmMain", "The file is too large (%1 MB); the largest is %2 MB.")
                          .arg(Megabytes(file.size()), Megabytes(MaxDocumentBytes))));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EDralError(CannotOpen(fileName, file.errorString()));
    // A NUL byte anywhere rejects the whole file as not text.
    if (bytes.contains('\0'))
        throw EDralError(CannotOpen(
            fileName, QCoreApplication::translate("TfrmMain", "It is not a text file.")));
    return bytes;
}

QString BackupFileName(const QString& fileName) {
    return fileName + QStringLiteral(".bak");
}

void WriteDocumentFile(const QString& fileName, const QByteArray& bytes, bool createBackup) {
    // The backup is a copy, not the file renamed away: if the new file cannot
    // be written, the old one is still in its place. An existing backup keeps
    // the oldest version.
    if (createBackup && QFileInfo::exists(fileName))
        CopyFileTo(fileName, BackupFileName(fileName), true);
    QString reason;
    // The reason given by WriteFileAtomically becomes part of the message shown to the writer.
    if (!WriteFileAtomically(fileName, bytes, &reason))
        throw EDralError(CannotCreate(fileName, reason));
}
