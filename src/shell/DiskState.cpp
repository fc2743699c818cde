/*
 * Records a regular file's stamp (device, inode, size and nanosecond modification time) and,
 * separately, the size and hash of the bytes known to be in it, so that a later check can tell
 * whether the file on disk has gone or changed. StatDiskFile takes a stamp, and WithContent adds
 * the known bytes to it. CompareDiskFile takes a fresh stamp and reads the file only when the
 * stamp differs but the size still matches. IsSameFile compares two paths by device and inode.
 */
#include "shell/DiskState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {
// The same algorithm serves WithContent and HashFile, so the stored hash and the one read back
// from disk can be compared.
constexpr QCryptographicHash::Algorithm HashAlgorithm = QCryptographicHash::Sha1;

bool StatPath(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The hash of a file's bytes; empty when it cannot be read.
QByteArray HashFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(HashAlgorithm);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}
} // namespace

bool TDiskState::SameStamp(const TDiskState& other) const {
    return Exists == other.Exists && Device == other.Device && Inode == other.Inode &&
           Size == other.Size && ModifiedNs == other.ModifiedNs;
}

TDiskState StatDiskFile(const QString& path) {
    TDiskState state;
    state.Path = path;
    struct stat st {};
    // A missing path, a folder or any other non-regular entry gives a state with only Path set and
    // Exists false.
    if (!StatPath(path, st) || !S_ISREG(st.st_mode))
        return state;
    state.Exists = true;
    state.Device = quint64(st.st_dev);
    state.Inode = quint64(st.st_ino);
    state.Size = qint64(st.st_size);
    // Seconds and nanoseconds joined into one number: 5 s and 250 ns give 5000000250.
    state.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return state;
}

TDiskState WithContent(TDiskState stamp, const QByteArray& bytes) {
    stamp.ContentSize = bytes.size();
    stamp.ContentHash = QCryptographicHash::hash(bytes, HashAlgorithm);
    return stamp;
}

TDiskCheck CompareDiskFile(const TDiskState& known) {
    TDiskCheck check;
    // A state that is not Known() comes back as it is, with Change left at its default.
    if (!known.Known()) {
        check.Current = known;
        return check;
    }
    check.Current = StatDiskFile(known.Path);
    // The known bytes' size and hash are carried into Current, since a fresh stamp has none.
    check.Current.ContentSize = known.ContentSize;
    check.Current.ContentHash = known.ContentHash;
    if (!check.Current.Exists) {
        check.Change = TDiskChange::Gone;
        return check;
    }
    // A known state whose file did not exist never passes here, even with an equal stamp.
    if (known.Exists && known.SameStamp(check.Current))
        return check;
    // Another stamp: the bytes decide. Without known bytes, or with another
    // size, it cannot be the same.
    if (known.ContentHash.isEmpty() || check.Current.Size != known.ContentSize) {
        check.Change = TDiskChange::Changed;
        return check;
    }
    // A file that cannot be read hashes to an empty array, which differs from the non-empty known
    // hash and so counts as Changed.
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
    // If either path cannot be stat'ed, only the absolute path strings are compared.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
