#include "document/DocumentFile.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "base/Windows1252.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString CannotOpen(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("TfrmMain", "Cannot open file \"%1\". %2")
        .arg(fileName, reason);
}

QString CannotCreate(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("TfrmMain", "Cannot create file \"%1\". %2")
        .arg(fileName, reason);
}

} // namespace

TTextLineEnding DetectLineEnding(const QByteArray& bytes) {
    // Any CR LF makes the file DOS, else any CR Mac: one pass over the CRs.
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    bool cr = false;
    while ((at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at))))) {
        if (at + 1 < end && at[1] == '\n')
            return tleDOS;
        cr = true;
        ++at;
    }
    return cr ? tleMac : tleUnix;
}

TDecodedDocument DecodeDocument(const QByteArray& bytes) {
    TDecodedDocument doc;
    doc.LineEnding = DetectLineEnding(bytes);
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
    // The line ends are changed in the encoded bytes, in place: both encodings
    // write CR and LF as those bytes and nothing else as them, and a second
    // copy of a long text would cost twice the bytes.
    QByteArray bytes;
    if (encoding == teUTF8) {
        if (lost)
            *lost = false;
        bytes = readText.toUtf8();
    } else {
        bytes = EncodeWindows1252(readText, lost);
    }
    if (lineEnding == tleUnix)
        bytes.replace("\r\n", "\n");
    else if (lineEnding == tleMac)
        bytes.replace("\r\n", "\r");
    return bytes;
}

namespace {
// What was read from `from` on is a text file's.
void CheckDocumentRead(const TFileRead& read, const QString& fileName, qint64 maxBytes,
                       qsizetype from) {
    if (read.Fault != TFileRead::None)
        throw EDralError(CannotOpen(fileName, FileReadFaultText(read, maxBytes)));
    if (QByteArrayView(read.Bytes).sliced(from).contains('\0'))
        throw EDralError(CannotOpen(
            fileName, QCoreApplication::translate("TfrmMain", "It is not a text file.")));
}
} // namespace

QByteArray ReadDocumentFile(const QString& fileName, qint64 maxBytes) {
    TFileRead read = ReadRegularFile(fileName, maxBytes);
    CheckDocumentRead(read, fileName, maxBytes, 0);
    return std::move(read.Bytes);
}

TFileRead ReadDocumentStart(const QString& fileName, qint64 firstBytes, qint64 maxBytes) {
    TFileRead read = ReadRegularFile(fileName, maxBytes, firstBytes);
    CheckDocumentRead(read, fileName, maxBytes, 0);
    return read;
}

void ReadDocumentRest(TFileRead& read, const QString& fileName, qint64 maxBytes) {
    const qsizetype from = read.Bytes.size();
    ReadRestOfFile(read, maxBytes);
    CheckDocumentRead(read, fileName, maxBytes, std::min(from, read.Bytes.size()));
}

QString BackupFileName(const QString& fileName) {
    return fileName + QStringLiteral(".bak");
}

void WriteDocumentFile(const QString& fileName, const QByteArray& bytes, bool createBackup,
                       bool followLink) {
    // The backup is made only once the new file is complete, and taken back
    // if it cannot be put in place: the old file is never gone before the new
    // one is there, and a failed save leaves no new backup. An existing
    // backup keeps the oldest version.
    TAtomicWrite how;
    how.FollowLink = followLink;
    if (createBackup)
        how.BackupSuffix = QStringLiteral(".bak");
    QString reason;
    if (!WriteFileAtomically(fileName, bytes, &reason, how))
        throw EDralError(CannotCreate(fileName, reason));
}
