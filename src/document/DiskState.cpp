/*
 * Records what the program knows of a document's file and compares it with the disk later.
 * StatDiskFile takes the identity, size, nanosecond times and link target, WithContent adds a
 * SHA-1 of the bytes the program holds, and CompareDiskFile stats the path again and sorts the
 * result into Gone, Replaced, Changed or Unchanged. The file is hashed only when the stamp differs
 * but the size matches, or when verification is asked for.
 */
#include "document/DiskState.h"

#include "base/FileUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// HashFile and HashContent must share this algorithm, or a file on disk could never match the
// content the program holds.
constexpr QCryptographicHash::Algorithm HashAlgorithm = QCryptographicHash::Sha1;

bool StatPath(const QString& path, struct stat& st) {
    return ::stat(EncodeFileName(path).constData(), &st) == 0;
}

// The hash of a file's bytes; empty when it cannot be read.
QByteArray HashFile(const QString& path) {
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QCryptographicHash hash(HashAlgorithm);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        // EINTR retries the read; any other error ends the loop with ok false, so a partly read
        // file gives an empty hash rather than the hash of a prefix.
        const ssize_t n = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash.addData(QByteArrayView(buffer.constData(), qsizetype(n)));
    }
    ::close(fd);
    return ok ? hash.result() : QByteArray();
}

// Where a symbolic link leads, as an absolute name.
QString LinkTargetOf(const QByteArray& path) {
    QByteArray target(4096, Qt::Uninitialized);
    // readlink adds no terminating NUL and silently cuts a long target at the buffer size, so only
    // n bytes are kept.
    const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
    if (n < 0)
        return {};
    target.truncate(qsizetype(n));
    // A relative target is taken from the link's folder: "/home/a/doc.txt" leading to "../b.txt"
    // becomes "/home/a/../b.txt", which cleanPath turns into "/home/b.txt".
    if (!target.startsWith('/')) {
        const qsizetype slash = path.lastIndexOf('/');
        target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
    }
    return QDir::cleanPath(DecodeFileName(target));
}
} // namespace

bool TDiskState::SameStamp(const TDiskState& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode &&
           Size == other.Size && ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs &&
           Link == other.Link && LinkTarget == other.LinkTarget;
}

TDiskState StatDiskFile(const QString& path) {
    TDiskState state;
    state.Path = path;
    const QByteArray name = EncodeFileName(path);
    struct stat st {};
    // lstat looks at the name itself, so a link is noted even when its target is missing; Link is
    // then true while Exists stays false.
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        state.Link = true;
        state.LinkTarget = LinkTargetOf(name);
    }
    // stat follows links, so the identity and times are those of the file the link leads to.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return state;
    state.Exists = true;
    state.Device = quint64(st.st_dev);
    state.Inode = quint64(st.st_ino);
    state.Size = qint64(st.st_size);
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    state.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    state.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + qint64(st.st_ctim.tv_nsec);
    return state;
}

TDiskState WithContent(TDiskState stamp, const QByteArray& bytes) {
    stamp.ContentSize = bytes.size();
    stamp.ContentHash = HashContent(bytes);
    return stamp;
}

QByteArray HashContent(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, HashAlgorithm);
}

TDiskCheck CompareDiskFile(const TDiskState& known, bool verifyContent) {
    TDiskCheck check;
    if (!known.Known()) {
        check.Current = known;
        return check;
    }
    check.Current = StatDiskFile(known.Path);
    // The known content is carried over so that the caller can remember Current once the change
    // has been handled.
    check.Current.ContentSize = known.ContentSize;
    check.Current.ContentHash = known.ContentHash;
    if (!check.Current.Exists) {
        check.Change = TDiskChange::Gone;
        return check;
    }
    // A link made or pointed elsewhere since: whatever the other file holds,
    // it is not the document's.
    if (check.Current.Link && (!known.Link || known.LinkTarget != check.Current.LinkTarget)) {
        check.Change = TDiskChange::Replaced;
        return check;
    }
    if (known.Exists && known.SameStamp(check.Current) && !verifyContent)
        return check;
    // Another stamp: the bytes decide. Without known bytes, or with another
    // size, it cannot be the same.
    if (known.ContentHash.isEmpty() || check.Current.Size != known.ContentSize) {
        check.Change = TDiskChange::Changed;
        return check;
    }
    // This point is reached only when the sizes match and either the stamp differs or verification
    // was asked for.
    const QByteArray hash = HashFile(known.Path);
    if (hash != known.ContentHash)
        check.Change = TDiskChange::Changed;
    return check;
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (StatPath(a, sa) && StatPath(b, sb))
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If either name has no file, as with a save target not yet created, the two absolute paths
    // are compared instead.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
