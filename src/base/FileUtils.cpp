/*
 * File helpers built on the POSIX calls: whole-file writes that replace a file in one step,
 * bounded reads of regular files, and a lossless mapping between byte file names and QString.
 * WriteFileAtomically opens the folder once, writes into an unnamed or temporarily named file
 * there, syncs it, optionally links the old file under a backup name, then renames the new file
 * over the target. ReadRegularFile checks type and size before reading and may return an open
 * TFileRest that ReadRestOfFile finishes later. Bytes that are not UTF-8 travel as lone surrogates
 * U+DC80 to U+DCFF, and the config-text pair percent-escapes such names.
 */
#include "base/FileUtils.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Handles events until ms milliseconds have passed, so the caller pauses without freezing the
// event loop; with ms 0 the loop still runs one pass.
void WaitProcessing(unsigned ms) {
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
    } while (!deadline.hasExpired());
}

bool StartsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix);
}

// n of zero or less gives the text unchanged.
QString DropFirst(const QString& text, int n) {
    return n <= 0 ? text : text.mid(n);
}

QString DropLast(const QString& text, int n) {
    return n <= 0 ? text : text.left(text.size() - n);
}

// A name that is already gone counts as deleted. With retry, it adds owner write permission and
// handles events for 10 ms between attempts until maxWaitMs has passed, so 10000 allows at most
// about a thousand attempts.
bool DeleteFileForced(const QString& fileName, bool retry, int maxWaitMs) {
    if (QFile::remove(fileName) || !QFileInfo::exists(fileName))
        return true;
    if (!retry)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < maxWaitMs) {
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
        WaitProcessing(10);
        if (QFile::remove(fileName) || !QFileInfo::exists(fileName))
            return true;
    }
    return false;
}

namespace {

// A file descriptor closed at the end of its scope.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    // Keeps the file open past this one's end: the caller owns it.
    void Release() { FFd = -1; }
    // Returns close's own result so a late write error can be reported; the descriptor is
    // forgotten even on failure, so the destructor never closes it a second time.
    int Close() {
        const int result = FFd >= 0 ? ::close(FFd) : 0;
        FFd = -1;
        return result;
    }

private:
    int FFd;
};

QString SystemReason(int error) {
    return qt_error_string(error);
}

// Follows symbolic links until the name leads to something else (or to
// nothing). Gives the final name; false with errno after too many links.
bool ResolveLinks(QByteArray& path) {
    // Each hop replaces path with the link's target; after 40 hops it stops with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // Room for one byte more than lstat reports; 4096 when lstat reports no length.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return false;
        target.truncate(qsizetype(n));
        // A relative target is taken from the link's own folder: "/a/b/link" pointing to "../c"
        // becomes "/a/b/../c".
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    errno = ELOOP;
    return false;
}

// A temporary name, kept short on purpose.
QByteArray TemporaryName() {
    // 36 symbols, sizeof less the terminating zero; six of them give names such as ".dral-k3x9q0",
    // hidden by the leading dot.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".dral-";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// A temporary file under a name that is new in the folder.
int CreateTemporary(int folder, QByteArray& name) {
    // O_EXCL makes the open fail with EEXIST when the name is taken, so a clash only costs another
    // random name; any other error returns -1 at once, and 100 clashes in a row end with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        const int fd = ::openat(folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A file without a name in the folder, where the file system allows: a
// process killed while writing it leaves nothing behind.
int CreateUnnamed(int folder) {
    // Gives -1 where the file system or kernel lacks O_TMPFILE, and the caller then falls back to
    // CreateTemporary.
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives an unnamed file a temporary name, once it is whole.
bool NameUnnamed(int folder, int fd, QByteArray& name) {
    // Linking through the descriptor's /proc entry with AT_SYMLINK_FOLLOW gives the open unnamed
    // file a name; only an EEXIST clash tries another name, and on failure name is left empty.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        if (::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

// Loops because write may take fewer bytes than asked; EINTR retries, and a write of zero bytes is
// reported as ENOSPC.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Only the owner, group and other bits are mapped, one Qt flag to one mode bit.
mode_t ModeOf(QFileDevice::Permissions p) {
    mode_t mode = 0;
    const struct {
        QFileDevice::Permission permission;
        mode_t bit;
    } bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto& b : bits)
        if (p.testFlag(b.permission))
            mode |= b.bit;
    return mode;
}

// The umask can only be read by setting it, so it is set to 0 and put straight back; a mask of 022
// gives 0644.
mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the backup: the old file under a second name (no space used), or,
// where links are not possible, a copy. Never replaces an existing backup.
// True when a new backup was made.
bool MakeBackup(int folder, const QByteArray& name, const QByteArray& backup) {
    // A hard link: no bytes are copied, and after the rename the backup name still holds the old
    // contents.
    if (::linkat(folder, name.constData(), folder, backup.constData(), 0) == 0)
        return true;
    // An existing backup gives false, so the caller never deletes it when the rename fails.
    if (errno == EEXIST || errno == ENAMETOOLONG || errno == ENOENT)
        return false;
    // A file system without links: a copy, written in one step too.
    TFd in(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0)
        return false;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    QByteArray temporary;
    TFd out(CreateTemporary(folder, temporary));
    if (!out.Valid())
        return false;
    // The copy takes the old file's mode, is synced, then linked under the backup name, which
    // fails rather than replacing a backup made meanwhile; the temporary name is removed either
    // way, leaving the backup as the copy's only name when the link worked.
    const bool written =
        WriteAll(out.Get(), bytes) && ::fchmod(out.Get(), st.st_mode & 07777) == 0 &&
        ::fsync(out.Get()) == 0 && out.Close() == 0 &&
        ::linkat(folder, temporary.constData(), folder, backup.constData(), 0) == 0;
    ::unlinkat(folder, temporary.constData(), 0);
    return written;
}

} // namespace

// On failure gives false and, when error is given, a reason; the file under fileName is then left
// as it was.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         const TAtomicWrite& how) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // An empty name encodes to empty and is reported as ENOENT.
    QByteArray path = EncodeFileName(fileName);
    if (path.isEmpty())
        return fail(SystemReason(ENOENT));
    // With FollowLink the file a link leads to is replaced; without it the rename puts a regular
    // file in place of the link itself.
    if (how.FollowLink && !ResolveLinks(path))
        return fail(SystemReason(errno));
    // The folder is opened once and the names are used inside it: a path near
    // the system's limit stays within it, and the temporary name is short.
    const qsizetype slash = path.lastIndexOf('/');
    // "notes" gives "." and "notes"; "/notes" gives "/" and "notes"; "/a/b/notes" gives "/a/b" and
    // "notes".
    const QByteArray folderPath = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : path.left(slash);
    const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
    // A path ending in "/" leaves an empty name and is refused as a folder.
    if (name.isEmpty() || name == "." || name == "..")
        return fail(SystemReason(EISDIR));
    TFd folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return fail(SystemReason(errno));
    // NAME_MAX bounds a single name within a folder, not the whole path.
    if (name.size() > NAME_MAX)
        return fail(SystemReason(ENAMETOOLONG));

    struct stat old {};
    // Links are not followed here, so a link still in place is neither a folder nor a regular
    // file: it gets no backup and no inherited mode or owner.
    const bool exists = ::fstatat(folder.Get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(SystemReason(EISDIR));
    const bool oldFile = exists && S_ISREG(old.st_mode);
    // As a save over a file the writer may not change would: refused.
    if (oldFile && ::faccessat(folder.Get(), name.constData(), W_OK, AT_EACCESS) != 0)
        return fail(QCoreApplication::translate("FileUtils", "Existing file %1 is not writable")
                        .arg(fileName));

    // Unnamed until it is complete where the file system allows; else under
    // a temporary name from the start.
    QByteArray temporary;
    // While the file is unnamed, temporary stays empty until NameUnnamed fills it.
    const int unnamed = CreateUnnamed(folder.Get());
    TFd out(unnamed >= 0 ? unnamed : CreateTemporary(folder.Get(), temporary));
    if (!out.Valid())
        return fail(SystemReason(errno));
    // An unnamed file needs no removal, since closing it frees it; once named, its temporary name
    // is removed.
    const auto failAndRemove = [&](int code) {
        out.Close();
        if (!temporary.isEmpty())
            ::unlinkat(folder.Get(), temporary.constData(), 0);
        return fail(SystemReason(code));
    };
    if (!WriteAll(out.Get(), bytes))
        return failAndRemove(errno);
    // An explicit Permissions wins; else an old file's mode is kept (0640 stays 0640); else a new
    // file gets 0666 less the umask.
    const mode_t mode = how.Permissions ? ModeOf(*how.Permissions)
                        : oldFile       ? (old.st_mode & 07777)
                                        : DefaultMode();
    if (oldFile && !how.Permissions && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Kept where the system allows (for root, or the file's own group).
        [[maybe_unused]] const int ignored = ::fchown(out.Get(), old.st_uid, old.st_gid);
    }
    // Needed even for the default mode, since the file was created 0600.
    if (::fchmod(out.Get(), mode) != 0)
        return failAndRemove(errno);
    // On the disk before it takes the name: a crash then leaves the old file
    // or the new one, never an empty one.
    if (::fsync(out.Get()) != 0)
        return failAndRemove(errno);
    // Named only after the sync, so the temporary name never shows an incomplete file.
    if (unnamed >= 0 && !NameUnnamed(folder.Get(), out.Get(), temporary))
        return failAndRemove(errno);
    // close can report a write error late, so its result is checked before the rename.
    if (out.Close() != 0)
        return failAndRemove(errno);

    QByteArray backup;
    // E.g. "notes.txt" with suffix "~" backs up to "notes.txt~"; a backup that cannot be made does
    // not stop the save.
    if (oldFile && !how.BackupSuffix.isEmpty()) {
        const QByteArray candidate = name + EncodeFileName(how.BackupSuffix);
        if (MakeBackup(folder.Get(), name, candidate))
            backup = candidate;
    }
    // The rename replaces the name in one step; on failure only a backup made by this call is
    // removed.
    if (::renameat(folder.Get(), temporary.constData(), folder.Get(), name.constData()) != 0) {
        const int code = errno;
        if (!backup.isEmpty())
            ::unlinkat(folder.Get(), backup.constData(), 0);
        ::unlinkat(folder.Get(), temporary.constData(), 0);
        return fail(SystemReason(code));
    }
    // The new name itself on the disk; a file system that cannot sync a
    // folder has done what it can.
    ::fsync(folder.Get());
    return true;
}

// Every other option keeps the value a default-made TAtomicWrite has.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         std::optional<QFileDevice::Permissions> permissions) {
    TAtomicWrite how;
    how.Permissions = permissions;
    return WriteFileAtomically(fileName, bytes, error, how);
}

// E.g. "caf" followed by U+DCE9 gives the bytes 63 61 66 E9; a U+DC80 to U+DCFF right after a high
// surrogate is the second half of a real pair and goes through toUtf8.
QByteArray EncodeFileName(const QString& fileName) {
    // UTF-8, except that the lone surrogates U+DC80 to U+DCFF stand for the
    // bytes 80 to FF that were not UTF-8.
    QByteArray result;
    result.reserve(fileName.size());
    qsizetype from = 0;
    const auto flush = [&](qsizetype to) {
        if (to > from)
            result += QStringView(fileName).mid(from, to - from).toUtf8();
    };
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const char16_t c = fileName[i].unicode();
        const bool lone = c >= 0xDC80 && c <= 0xDCFF &&
                          (i == 0 || !QChar::isHighSurrogate(fileName[i - 1].unicode()));
        if (lone) {
            flush(i);
            // 0xDCE9 less 0xDC00 gives the byte E9.
            result += char(c - 0xDC00);
            from = i + 1;
        }
    }
    flush(fileName.size());
    return result;
}

namespace {
// The length of the valid UTF-8 sequence at p (of n bytes), or 0.
int Utf8SequenceLength(const unsigned char* p, qsizetype n) {
    // Overlong forms, values past U+10FFFF, encoded surrogates and cut-off sequences give 0, so
    // their bytes are kept one by one; C0 80 decodes to 0, below 0x80, and is refused.
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((b & 0xE0) == 0xC0) {
        len = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, c = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

// Each byte that starts no valid sequence becomes U+DC00 plus the byte: 61 E9 gives "a" and
// U+DCE9, which EncodeFileName turns back into 61 E9. Bytes below 80 always start a valid
// sequence, so only 80 to FF become surrogates.
QString DecodeFileName(const QByteArray& bytes) {
    QString result;
    result.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // The longest valid UTF-8 run from here is taken as it is.
        qsizetype j = i;
        while (j < n) {
            const int len = Utf8SequenceLength(p + j, n - j);
            if (len == 0)
                break;
            j += len;
        }
        if (j > i)
            result += QString::fromUtf8(bytes.constData() + i, j - i);
        if (j < n)
            result += QChar(char16_t(0xDC00 + p[j++]));
        i = j;
    }
    return result;
}

// stat follows links, so a link to nothing gives false; an empty name gives false without calling
// stat.
bool FileNameExists(const QString& fileName) {
    struct stat st {};
    return !fileName.isEmpty() && ::stat(EncodeFileName(fileName).constData(), &st) == 0;
}

bool IsRegularFile(const QString& fileName) {
    struct stat st {};
    return !fileName.isEmpty() && ::stat(EncodeFileName(fileName).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

namespace {
const QString ConfigMarker = QStringLiteral("?bytes:");

// Escaped: names that start with the marker, so a plain name never reads as escaped; names with
// space at either end; C0 and C1 controls, DEL, the line and paragraph separators; and lone
// surrogates.
bool NeedsConfigEscape(const QString& fileName) {
    if (fileName.startsWith(ConfigMarker))
        return true;
    if (!fileName.isEmpty() && (fileName.front().isSpace() || fileName.back().isSpace()))
        return true;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        const char16_t c = fileName[i].unicode();
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029)
            return true;
        if (QChar::isSurrogate(c)) {
            // A pair is a character; a lone one is a byte that was not UTF-8.
            if (QChar::isHighSurrogate(c) && i + 1 < fileName.size() &&
                QChar::isLowSurrogate(fileName[i + 1].unicode())) {
                // Steps over the low half of a pair, which is one ordinary character.
                ++i;
                continue;
            }
            return true;
        }
    }
    return false;
}
} // namespace

// E.g. " a" becomes "?bytes:%20a", and a lone U+DCE9 becomes "%E9".
QString FileNameToConfigText(const QString& fileName) {
    if (!NeedsConfigEscape(fileName))
        return fileName;
    QString text = ConfigMarker;
    for (const char byte : EncodeFileName(fileName)) {
        const auto b = static_cast<unsigned char>(byte);
        // b != 0 is needed because strchr finds the string's terminating zero when asked for it.
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || (b != 0 && std::strchr("/._-~{}", b));
        if (plain)
            text += QChar(b);
        else
            text += u'%' + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// Text without the marker is a plain name; a "%" not followed by two hex digits is kept as itself.
QString FileNameFromConfigText(const QString& text) {
    if (!text.startsWith(ConfigMarker))
        return text;
    QByteArray bytes;
    for (qsizetype i = ConfigMarker.size(); i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%' && i + 2 < text.size()) {
            bool ok = false;
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += char(value);
                i += 2;
                continue;
            }
        }
        bytes += QStringView(text).mid(i, 1).toUtf8();
    }
    return DecodeFileName(bytes);
}

// Reads the whole source into memory and writes it with the source's permissions.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists) {
    if (failIfExists && QFileInfo::exists(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    // Renamed over the target: a running program file can be replaced this
    // way, and a failed copy leaves the old target whole.
    return WriteFileAtomically(target, bytes, nullptr, in.permissions());
}

// The descriptor left open after a partial read, with the size fstat gave at open; Fd closes it
// when the last owner drops it.
class TFileRest {
public:
    TFileRest(int fd, qint64 size) : Fd(fd), Size(size) {}
    TFd Fd;
    const qint64 Size;
};

qint64 FileSizeAtOpen(const TFileRest& rest) {
    return rest.Size;
}

namespace {
// Reads the file from read.Bytes' first `total` bytes on, until its end or
// `stop` bytes; at most maxBytes + 1 in all.
void ReadFileInto(int fd, TFileRead& read, qint64 total, qint64 size, qint64 maxBytes,
                  qint64 stop) {
    // Reading up to maxBytes + 1 shows a file that grew past the limit after fstat. The buffer
    // starts at the larger of size + 1, 64 KiB and its current size, capped at limit, so a file
    // still at its known size reaches its end without a resize; when full it doubles, e.g. 64 KiB
    // to 128 KiB.
    const qint64 limit = std::min(maxBytes + 1, stop);
    QByteArray& bytes = read.Bytes;
    bytes.resize(qsizetype(
        std::min<qint64>(limit, std::max<qint64>({size + 1, 64 * 1024, qint64(bytes.size())}))));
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
            bytes.clear();
            read.Fault = TFileRead::Failed;
            read.Reason = SystemReason(errno);
            return;
        }
        if (n == 0)
            break;
        total += n;
    }
    // Size is the larger of the size at open and the bytes actually read.
    if (total > maxBytes) {
        bytes.clear();
        read.Size = std::max<qint64>(size, total);
        read.Fault = TFileRead::TooLarge;
        return;
    }
    bytes.truncate(qsizetype(total));
}
} // namespace

TFileRead ReadRegularFile(const QString& fileName, qint64 maxBytes, qint64 firstBytes) {
    TFileRead read;
    const auto fault = [&](TFileRead::TFault kind, int code = 0) {
        read.Fault = kind;
        if (code)
            read.Reason = SystemReason(code);
        return read;
    };
    const auto notRegular = [&](const struct stat& st) {
        return fault(S_ISDIR(st.st_mode) ? TFileRead::Folder : TFileRead::NotRegular);
    };
    const QByteArray path = EncodeFileName(fileName);
    struct stat st {};
    // ENOENT and ENOTDIR mean Missing; any other error is Failed, with its reason.
    if (::stat(path.constData(), &st) != 0)
        return fault(errno == ENOENT || errno == ENOTDIR ? TFileRead::Missing : TFileRead::Failed,
                     errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st);
    // Without waiting, in case something else has taken the name meanwhile;
    // what was opened is checked again.
    TFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid())
        return fault(TFileRead::Failed, errno);
    if (::fstat(fd.Get(), &st) != 0)
        return fault(TFileRead::Failed, errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st);
    // Refused before any byte is read.
    if (st.st_size > maxBytes) {
        read.Size = st.st_size;
        return fault(TFileRead::TooLarge);
    }
    // A regular file after all: plain reads from here on.
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);

    // With firstBytes 4096, a 1 MB file reads 4096 bytes and keeps the rest for later; a file of
    // 4096 bytes or less, or a negative firstBytes, reads the whole file now.
    const bool inPart = firstBytes >= 0 && st.st_size > firstBytes;
    ReadFileInto(fd.Get(), read, 0, inPart ? firstBytes : st.st_size, maxBytes,
                 inPart ? firstBytes : maxBytes + 1);
    // Read up to firstBytes: the rest is still to come (an end found just
    // there is found again then).
    if (read.Fault == TFileRead::None && inPart && read.Bytes.size() == firstBytes) {
        const int kept = fd.Get();
        fd.Release();
        // Release hands the open descriptor to TFileRest, so it outlives this call.
        read.Rest = std::make_shared<TFileRest>(kept, st.st_size);
    }
    return read;
}

// Continues after the bytes already held, into the same buffer; Rest is cleared first, so a second
// call does nothing.
void ReadRestOfFile(TFileRead& read, qint64 maxBytes) {
    if (!read.Rest || read.Fault != TFileRead::None)
        return;
    const std::shared_ptr<TFileRest> rest = std::move(read.Rest);
    read.Rest.reset();
    ReadFileInto(rest->Fd.Get(), read, read.Bytes.size(), rest->Size, maxBytes, maxBytes + 1);
}

// Sizes are rounded up to whole megabytes: 1 byte shows as 1, 1048577 as 2. Missing and Failed
// give the stored Reason.
QString FileReadFaultText(const TFileRead& read, qint64 maxBytes) {
    const auto megabytes = [](qint64 bytes) {
        return QString::number((bytes + (1 << 20) - 1) >> 20);
    };
    switch (read.Fault) {
    case TFileRead::Folder:
        return QCoreApplication::translate("FileUtils", "It is a folder, not a file.");
    case TFileRead::NotRegular:
        return QCoreApplication::translate(
            "FileUtils", "It is not a regular file (a device, a pipe or a socket).");
    case TFileRead::TooLarge:
        return QCoreApplication::translate("FileUtils",
                                           "The file is too large (%1 MB); the largest is %2 MB.")
            .arg(megabytes(read.Size), megabytes(maxBytes));
    case TFileRead::None:
    case TFileRead::Missing:
    case TFileRead::Failed:
        break;
    }
    return read.Reason;
}

// Only characters in the table change; other letters are kept as they are.
QString FoldAccents(const QString& text) {
    static const struct {
        char16_t from;
        char16_t to;
    } table[] = {
        {u'ç', u'c'}, {u'Ç', u'C'}, {u'á', u'a'}, {u'à', u'a'}, {u'â', u'a'}, {u'ã', u'a'},
        {u'ä', u'a'}, {u'ª', u'a'}, {u'Á', u'A'}, {u'À', u'A'}, {u'Â', u'A'}, {u'Ã', u'A'},
        {u'Ä', u'A'}, {u'ë', u'e'}, {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'}, {u'Ë', u'E'},
        {u'É', u'E'}, {u'È', u'E'}, {u'Ê', u'E'}, {u'í', u'i'}, {u'ï', u'i'}, {u'î', u'i'},
        {u'ì', u'i'}, {u'Í', u'I'}, {u'Ï', u'I'}, {u'Ì', u'I'}, {u'Î', u'I'}, {u'ö', u'o'},
        {u'ó', u'o'}, {u'ò', u'o'}, {u'ô', u'o'}, {u'õ', u'o'}, {u'º', u'o'}, {u'Ö', u'O'},
        {u'Ó', u'O'}, {u'Ò', u'O'}, {u'Ô', u'O'}, {u'Õ', u'O'}, {u'ü', u'u'}, {u'ú', u'u'},
        {u'ù', u'u'}, {u'û', u'u'}, {u'Ü', u'U'}, {u'Ú', u'U'}, {u'Ù', u'U'}, {u'Û', u'U'},
    };
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // The smallest entry is U+00AA, so lower characters skip the search.
        if (u < 0xAA)
            continue;
        for (const auto& entry : table) {
            if (entry.from == u) {
                c = QChar(entry.to);
                break;
            }
        }
    }
    return result;
}

// The file is created and left on disk under a "~" name in the temp folder; removing it is up to
// the caller. Throws EDralError when it cannot be made.
QString MakeTempFileName() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/~XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw EDralError(file.errorString());
    return QFileInfo(file.fileName()).absoluteFilePath();
}

// Reads ":/type/name"; on any failure the target name is removed and nothing is reported.
void SaveResourceToFile(const QString& resourceName, const QString& resourceType,
                        const QString& fileName) {
    QFile resource(QStringLiteral(":/%1/%2").arg(resourceType, resourceName));
    QFile out(fileName);
    bool ok = resource.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = resource.readAll();
        ok = out.write(bytes) == bytes.size() && out.flush();
        out.close();
    }
    if (!ok)
        QFile::remove(fileName);
}

// "Text (*.txt)|*.txt;*.text|All|*.*" gives "Text (*.txt *.text);;All (*)": a description's own
// parenthesis is replaced by its patterns, and a last description without patterns is dropped.
QString FileTypesToFilter(const QString& fileTypes) {
    const QStringList parts = fileTypes.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype paren = description.lastIndexOf(u'(');
        if (paren > 0 && description.endsWith(u')'))
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" would only match names with a dot here.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}
