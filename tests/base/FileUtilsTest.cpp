/*
 * Tests the file helpers: prefix and trimming helpers, accent folding, copying and forced
 * deletion, temporary files and dialog filters. It then tests the mapping between system file
 * names and QString, which keeps every byte, and the escaped form of names kept in the
 * configuration. It ends with atomic writes, covering permissions, links, backups and errors, and
 * with two-step reads under a size limit. Raw POSIX calls read back names and contents, so the
 * checks do not depend on the helpers under test or on the toolkit's decoding.
 */
#include "base/FileUtils.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

// StartsWith is case-sensitive and accepts an empty prefix; dropping as many characters as the
// text has leaves it empty.
TEST(FileUtils, StringHelpers) {
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_TRUE(StartsWith("abc", "ab"));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_FALSE(StartsWith("abc", "AB"));
    EXPECT_EQ(DropFirst("abc", 0), "abc");
    EXPECT_EQ(DropFirst("abc", 3), "");
    EXPECT_EQ(DropFirst("abc", 1), "bc");
    EXPECT_EQ(DropLast("abc", 1), "ab");
    EXPECT_EQ(DropLast("abc", 3), "");
    EXPECT_EQ(DropLast("abc", 0), "abc");
}

// Accented vowels, c with cedilla and the ordinal indicators fold to plain letters, while ñ, Ñ and
// ß are kept.
TEST(FileUtils, FoldAccents) {
    const struct {
        QString in, out;
    } cases[] = {
        {u"Página"_qs, "Pagina"},
        {u"ªº"_qs, "ao"},
        {u"ñ Ñ ß"_qs, u"ñ Ñ ß"_qs},
        {u"çÇáàâãäÁÀÂÃÄëéèêËÉÈÊíïîìÍÏÌÎöóòôõÖÓÒÔÕüúùûÜÚÙÛ"_qs,
         "cCaaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUU"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldAccents(c.in), c.out) << c.in.toStdString();
}

// With the third argument true an existing destination is left alone and false is returned. With
// false the destination is overwritten and gets the execute bit. A missing source fails and
// creates nothing.
TEST(FileUtils, CopyKeepsPermissionsAndReplacesOrRefuses) {
    TProgramFolder dir;
    const QString src = dir.Path("a"), dst = dir.Path("b");
    WriteBytes(src, "new");
    QFile::setPermissions(src, QFile::permissions(src) | QFileDevice::ExeOwner);
    WriteBytes(dst, "old");

    EXPECT_FALSE(CopyFileTo(src, dst, true));
    EXPECT_EQ(ReadBytes(dst), "old");
    EXPECT_TRUE(CopyFileTo(src, dst, false));
    EXPECT_EQ(ReadBytes(dst), "new");
    EXPECT_TRUE(QFileInfo(dst).isExecutable());
    EXPECT_FALSE(CopyFileTo(dir.Path("missing"), dir.Path("c"), false));
    EXPECT_FALSE(QFileInfo::exists(dir.Path("c")));
}

TEST(FileUtils, DeleteFileForced) {
    TProgramFolder dir;
    const QString f = dir.Path("x");
    WriteBytes(f, "1");
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    // A read-only file is still removed; a second call on the now-missing file also reports
    // success.
    EXPECT_TRUE(DeleteFileForced(f, false));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(DeleteFileForced(f, true)); // already gone

    // A file in a folder that refuses deletion: the bounded retry gives up.
    if (geteuid() != 0) {
        const QString locked = dir.Path("locked");
        QDir().mkdir(locked);
        WriteBytes(locked + "/f", "1");
        // Without write permission on the folder its entries cannot be unlinked; the last argument
        // bounds the retries so the call gives up instead of waiting.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(DeleteFileForced(locked + "/f", true, 50));
        // Write permission is given back so the folder can be cleaned up.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
}

TEST(FileUtils, TempFileAndResource) {
    const QString temp = MakeTempFileName();
    QFileInfo info(temp);
    EXPECT_TRUE(info.exists());
    EXPECT_TRUE(info.fileName().startsWith('~'));
    EXPECT_EQ(info.size(), 0);

    // A missing resource leaves no file behind.
    SaveResourceToFile("nothing", "here", temp);
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// Pipe-separated description and pattern pairs become ";;"-separated filters, and "*.*" becomes
// "*". A description without a pattern in parentheses gets its patterns appended, with ';' turned
// into spaces.
TEST(FileUtils, FileTypesToFilter) {
    EXPECT_EQ(FileTypesToFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
              "Text files (*.txt);;All files (*)");
    EXPECT_EQ(FileTypesToFilter("Sounds|*.wav;*.ogg"), "Sounds (*.wav *.ogg)");
}

namespace {
// A name given as the system's bytes.
QString Name(const QByteArray& bytes) {
    // Builds test names from raw bytes the way the code under test decodes them, including bytes
    // that are not valid UTF-8.
    return DecodeFileName(bytes);
}
QString InFolder(const TProgramFolder& dir, const QByteArray& name) {
    return dir.Folder() + u'/' + Name(name);
}
QByteArray ReadRaw(const QString& path) {
    QByteArray bytes;
    // Opens by the encoded bytes so names the toolkit would alter still open; "<missing>" marks a
    // failed open and never equals expected contents.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}
// The names in a folder, as the system has them.
QList<QByteArray> Entries(const QString& folder) {
    // Lists the names readdir gives, without "." and "..", sorted so comparisons do not depend on
    // directory order.
    QList<QByteArray> names;
    DIR* dir = ::opendir(EncodeFileName(folder).constData());
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Valid UTF-8 decodes normally. In the cases here, each byte of an invalid, overlong, surrogate or
// cut-off sequence becomes the character 0xDC00 plus that byte: 0xE9 becomes 0xDCE9. Encoding then
// restores the exact bytes.
TEST(FileUtils, FileNamesKeepTheirBytes) {
    const struct {
        QByteArray bytes;
        QString text; // as held; empty: not checked
    } cases[] = {
        {"story.txt", "story.txt"},
        {"caf\xc3\xa9.txt", u"café.txt"_qs},
        {"caf\xe9.txt", QString("caf") + QChar(0xDCE9) + ".txt"},
        {"\xf0\x9f\x93\x96 book", u"📖 book"_qs},
        {"over\xc0\xaflong", QString("over") + QChar(0xDCC0) + QChar(0xDCAF) + "long"},
        {"surrogate\xed\xa0\x80",
         QString("surrogate") + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)},
        {"cut\xe2\x82", QString("cut") + QChar(0xDCE2) + QChar(0xDC82)},
        {"line\nbreak", "line\nbreak"},
        {"\xff", QString(QChar(0xDCFF))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(DecodeFileName(c.bytes), c.text);
        EXPECT_EQ(EncodeFileName(DecodeFileName(c.bytes)), c.bytes);
    }
}

// Names that survive as text are stored as they stand. Names with control characters, leading or
// trailing blanks, undecodable bytes or the "?bytes:" marker are stored as that marker followed by
// percent escapes, with '%' itself as %25. For example "/a%b\r\t.txt" becomes
// "?bytes:/a%25b%0D%09.txt".
TEST(FileUtils, FileNamesInTheConfiguration) {
    const struct {
        QString name;
        QString stored; // empty: stored as it is
    } cases[] = {
        {"/home/ana/story.txt", {}},
        {u"/home/ana/café 📖.txt"_qs, {}},
        {"{0}notes.txt", {}},
        {"relative/name.txt", {}},
        {"/tmp/line\nbreak.txt", "?bytes:/tmp/line%0Abreak.txt"},
        {Name("/tmp/caf\xe9.txt"), "?bytes:/tmp/caf%E9.txt"},
        {" leading blank", "?bytes:%20leading%20blank"},
        {"trailing blank ", "?bytes:trailing%20blank%20"},
        {"?bytes:looks encoded", "?bytes:%3Fbytes%3Alooks%20encoded"},
        {"/a%b\r\t.txt", "?bytes:/a%25b%0D%09.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString stored = FileNameToConfigText(c.name);
        EXPECT_EQ(stored, c.stored.isEmpty() ? c.name : c.stored);
        EXPECT_FALSE(stored.contains(u'\n') || stored.contains(u'\r'));
        EXPECT_EQ(FileNameFromConfigText(stored), c.name);
    }
    // A broken escape reads as it stands rather than losing characters.
    EXPECT_EQ(FileNameFromConfigText("?bytes:a%zzb%4"), "a%zzb%4");
}

TEST(FileUtils, AtomicWritesOfLongAndOddNames) {
    TProgramFolder dir;
    // A folder deep enough that the whole path ends near the system's limit.
    QString deep = dir.Folder();
    // Folders of 200 characters are added until the path is within 250 bytes of PATH_MAX. A file
    // name of PATH_MAX - 2 - D bytes after a D-byte folder and a slash makes the full path
    // PATH_MAX - 1 bytes: 4095 when PATH_MAX is 4096.
    while (EncodeFileName(deep).size() < PATH_MAX - 250) {
        deep += u'/' + QString(200, u'd');
        ASSERT_TRUE(QDir().mkdir(deep));
    }
    const QString pathNearLimit =
        deep + u'/' + QString(PATH_MAX - 2 - EncodeFileName(deep).size(), u'p');
    // The name limit is 255 bytes: 251 characters plus ".txt" fit, 252 do not, and 127 two-byte
    // characters make 254. A failure reports the system's message for the error.
    const struct {
        const char* name;
        QString path;
        QString reason; // empty: written
    } cases[] = {
        {"255 bytes", dir.Folder() + u'/' + QString(251, u'n') + ".txt", {}},
        {"254 bytes, two bytes a character", dir.Folder() + u'/' + QString(127, u'é'), {}},
        {"a path of 4095 bytes", pathNearLimit, {}},
        {"not UTF-8", InFolder(dir, "caf\xe9.txt"), {}},
        {"a line break", dir.Folder() + "/line\nbreak.txt", {}},
        {"256 bytes", dir.Folder() + u'/' + QString(252, u'n') + ".txt", "File name too long"},
        {"in a missing folder", dir.Path("missing/a.txt"), "No such file or directory"},
        {"a folder", dir.Folder(), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted on every pass, so a wrong length for the long path stops the loop instead of
        // giving misleading results.
        ASSERT_EQ(EncodeFileName(pathNearLimit).size(), PATH_MAX - 1);
        QString error;
        const bool written = WriteFileAtomically(c.path, "new", &error);
        EXPECT_EQ(written, c.reason.isEmpty()) << error.toStdString();
        EXPECT_EQ(error, c.reason);
        // A second write replaces the existing file and must still leave a regular file.
        if (written) {
            EXPECT_EQ(ReadRaw(c.path), "new");
            // Written again over the old one.
            EXPECT_TRUE(WriteFileAtomically(c.path, "newer", &error)) << error.toStdString();
            EXPECT_EQ(ReadRaw(c.path), "newer");
            EXPECT_TRUE(IsRegularFile(c.path));
        }
    }
    // No temporary file is left anywhere.
    for (const QByteArray& name : Entries(dir.Folder()))
        EXPECT_FALSE(name.startsWith(".dral-")) << name.toStdString();
    // The toolkit cannot remove what it cannot name.
    ::unlink(EncodeFileName(InFolder(dir, "caf\xe9.txt")).constData());
}

TEST(FileUtils, AtomicWritesKeepPermissionsAndLinksAsAsked) {
    TProgramFolder dir;
    const QString file = dir.Path("story.txt");
    WriteBytes(file, "old");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    ASSERT_TRUE(WriteFileAtomically(file, "new", nullptr));
    const QFileDevice::Permissions modeBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The old owner and group bits survive the replacement; bits outside the nine mode bits are
    // masked off.
    EXPECT_EQ(QFile::permissions(file) & modeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    // A link: written through by default; replaced itself when asked.
    const QString target = dir.Path("chapter2.txt");
    const QString link = dir.Path("link.txt");
    WriteBytes(target, "chapter two");
    // The link target is relative to the link's folder.
    ASSERT_TRUE(QFile::link("chapter2.txt", link));
    ASSERT_TRUE(WriteFileAtomically(link, "through", nullptr));
    EXPECT_EQ(ReadBytes(target), "through");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // With FollowLink off the link itself becomes a regular file and the old target keeps its
    // contents.
    TAtomicWrite replace;
    replace.FollowLink = false;
    ASSERT_TRUE(WriteFileAtomically(link, "replaced", nullptr, replace));
    EXPECT_EQ(ReadBytes(target), "through");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(link), "replaced");
}

TEST(FileUtils, TheBackupIsMadeOnlyBySuccessfulWrites) {
    TProgramFolder dir;
    const QString file = dir.Path("story.txt");
    TAtomicWrite backup;
    backup.BackupSuffix = ".bak";
    // No old file: no backup.
    ASSERT_TRUE(WriteFileAtomically(file, "first", nullptr, backup));
    EXPECT_FALSE(QFileInfo::exists(file + ".bak"));

    // A write that fails (here: larger than the process may write) leaves
    // the old file, no backup and no temporary file.
    {
        // A 1024-byte size limit makes writing 4096 bytes fail. SIGXFSZ is ignored so the write
        // returns an error and does not end the process, and both are restored before any check
        // runs.
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        const bool written = WriteFileAtomically(file, QByteArray(4096, 'x'), &error, backup);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
        EXPECT_EQ(error, "File too large");
    }
    // Only the story file remains after the failed write: no backup and no temporary file.
    EXPECT_EQ(Entries(dir.Folder()), QList<QByteArray>({"story.txt"}));
    EXPECT_EQ(ReadBytes(file), "first");

    // Written: the old version becomes the backup; an existing backup stays.
    ASSERT_TRUE(WriteFileAtomically(file, "second", nullptr, backup));
    // The version replaced by a successful write becomes the backup.
    EXPECT_EQ(ReadBytes(file + ".bak"), "first");
    ASSERT_TRUE(WriteFileAtomically(file, "third", nullptr, backup));
    // An existing backup is not replaced, so it still holds the first version after a third write.
    EXPECT_EQ(ReadBytes(file + ".bak"), "first");
    EXPECT_EQ(ReadBytes(file), "third");
    EXPECT_EQ(Entries(dir.Folder()), QList<QByteArray>({"story.txt", "story.txt.bak"}));
}

// ReadRegularFile reads the first FirstBytes bytes and keeps Rest open when more remain. When
// FirstBytes reaches the size (10000 or 20000) the whole file is read at once and Rest stays
// empty. ReadRestOfFile finishes the read and clears Rest.
TEST(FileUtils, AFileReadInTwoStepsIsReadWholeWithTheSameLimit) {
    TProgramFolder dir;
    const QByteArray bytes = QByteArray("0123456789").repeated(1000); // 10,000 bytes
    WriteBytes(dir.Path("story.txt"), bytes);
    const struct {
        qint64 FirstBytes;
        bool Rest;
    } cases[] = {{0, true}, {4096, true}, {9999, true}, {10000, false}, {20000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FirstBytes);
        TFileRead read = ReadRegularFile(dir.Path("story.txt"), 1 << 20, c.FirstBytes);
        ASSERT_EQ(read.Fault, TFileRead::None);
        ASSERT_EQ(bool(read.Rest), c.Rest);
        if (c.Rest) {
            EXPECT_EQ(read.Bytes, bytes.first(c.FirstBytes));
            // The size seen when the file was opened is the full 10,000 bytes, whatever was read
            // first.
            EXPECT_EQ(FileSizeAtOpen(*read.Rest), bytes.size());
        }
        ReadRestOfFile(read, 1 << 20);
        EXPECT_EQ(read.Fault, TFileRead::None);
        EXPECT_FALSE(read.Rest);
        EXPECT_EQ(read.Bytes, bytes);
    }

    // A file that grows past the limit between the two steps.
    TFileRead read = ReadRegularFile(dir.Path("story.txt"), 12000, 4096);
    ASSERT_TRUE(read.Rest);
    QFile grown(dir.Path("story.txt"));
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write(bytes);
    grown.close();
    ReadRestOfFile(read, 12000);
    EXPECT_EQ(read.Fault, TFileRead::TooLarge);
    EXPECT_EQ(read.Size, 12001); // read no further than a byte past the limit
    EXPECT_TRUE(read.Bytes.isEmpty());
}
