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

QString Megabytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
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

QByteArray ReadDocumentFile(const QString& fileName, qint64 maxBytes) {
    const QByteArray path = EncodeFileName(fileName);
    const auto failed = [&](const QString& reason) {
        return EDralError(CannotOpen(fileName, reason));
    };
    const auto notAFile = [&](const struct stat& st) {
        return failed(
            S_ISDIR(st.st_mode)
                ? QCoreApplication::translate("TfrmMain", "It is a folder, not a file.")
                : QCoreApplication::translate(
                      "TfrmMain", "It is not a regular file (a device, a pipe or a socket)."));
    };
    const auto tooLarge = [&](qint64 size) {
        return failed(QCoreApplication::translate(
                          "TfrmMain", "The file is too large (%1 MB); the largest is %2 MB.")
                          .arg(Megabytes(size), Megabytes(maxBytes)));
    };

    // Only a regular file is opened: opening a pipe waits for a writer, and a
    // device such as /dev/zero never ends.
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        throw failed(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        throw notAFile(st);
    // Without waiting, in case something else has taken the name meanwhile;
    // what was opened is checked again.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw failed(qt_error_string(errno));
    struct TCloser {
        int fd;
        ~TCloser() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0)
        throw failed(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        throw notAFile(st);
    if (st.st_size > maxBytes)
        throw tooLarge(st.st_size);
    // A regular file after all: plain reads from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // At most one byte more than the limit is read, also from a file that
    // grows while it is read (or whose size says less than it holds).
    const qint64 limit = maxBytes + 1;
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(st.st_size + 1, 64 * 1024))));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total == limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit, total * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw failed(qt_error_string(errno));
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes) {
        const qint64 size = ::fstat(fd, &st) == 0 ? std::max<qint64>(st.st_size, total) : total;
        throw tooLarge(size);
    }
    bytes.truncate(qsizetype(total));
    if (bytes.contains('\0'))
        throw failed(QCoreApplication::translate("TfrmMain", "It is not a text file."));
    return bytes;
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
