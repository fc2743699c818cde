#include "document/DiskState.h"
#include "TestUtils.h"
#include "document/DocumentWatcher.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Another program saving in one step: a new file renamed over the old one.
void ReplaceByRename(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".new");
    WriteBytes(temp, bytes);
    ASSERT_TRUE(
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0);
}

// What the program knows after reading the file as it is now.
TDiskState Read(const QString& path) {
    return WithContent(StatDiskFile(path), ReadBytes(path));
}
} // namespace

TEST(DiskState, ComparesWhatWasReadWithTheFileNow) {
    TProgramFolder folder;
    const QString doc = folder.Path("story.txt");
    const struct {
        const char* name;
        std::function<void()> outside; // what another program does after the read
        TDiskChange expected;
    } cases[] = {
        {"nothing", [] {}, TDiskChange::Unchanged},
        {"touched", [&] { ShiftModified(doc, 5); }, TDiskChange::Unchanged},
        {"same bytes saved in one step", [&] { ReplaceByRename(doc, "the story"); },
         TDiskChange::Unchanged},
        {"longer", [&] { WriteBytes(doc, "the story, longer"); }, TDiskChange::Changed},
        {"same size, other bytes",
         [&] {
             WriteBytes(doc, "THE STORY");
             ShiftModified(doc, 5);
         },
         TDiskChange::Changed},
        {"replaced in one step", [&] { ReplaceByRename(doc, "another"); }, TDiskChange::Changed},
        {"emptied", [&] { WriteBytes(doc, ""); }, TDiskChange::Changed},
        {"same size rewritten in place, time stamps set back",
         [&] {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(doc).constData(), &before), 0);
             WriteBytes(doc, "THE STORY");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(doc).constData(), times, 0), 0);
         },
         TDiskChange::Changed},
        {"made a link to another file with the same bytes",
         [&] {
             WriteBytes(folder.Path("chapter2.txt"), "the story");
             ASSERT_TRUE(QFile::remove(doc));
             ASSERT_TRUE(QFile::link("chapter2.txt", doc));
         },
         TDiskChange::Replaced},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(doc)); }, TDiskChange::Gone},
        {"renamed away", [&] { ASSERT_TRUE(QFile::rename(doc, folder.Path("moved.txt"))); },
         TDiskChange::Gone},
        {"a folder in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(doc));
             ASSERT_TRUE(QDir().mkdir(doc));
         },
         TDiskChange::Gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(doc).removeRecursively();
        QFile::remove(doc);
        QFile::remove(folder.Path("moved.txt"));
        WriteBytes(doc, "the story");
        const TDiskState known = Read(doc);
        ASSERT_TRUE(known.Known());
        ASSERT_TRUE(known.Exists);
        c.outside();
        const TDiskCheck check = CompareDiskFile(known);
        EXPECT_EQ(check.Change, c.expected);
        // What is known of the content goes on; the stamp is the file's now.
        EXPECT_EQ(check.Current.ContentHash, known.ContentHash);
        EXPECT_TRUE(check.Current.SameStamp(StatDiskFile(doc)));
        // Remembering the file as it is now, the same state is no change.
        if (c.expected == TDiskChange::Unchanged) {
            EXPECT_EQ(CompareDiskFile(check.Current).Change, TDiskChange::Unchanged);
        }
    }
}

TEST(DiskState, TheContentIsVerifiedOnRequestAndLinksAreFollowedAsKnown) {
    TProgramFolder folder;
    const QString doc = folder.Path("a.txt");
    WriteBytes(doc, "text");
    // What the program holds differs from the file, which looks as it was:
    // only a comparison that reads the file finds it.
    const TDiskState known = WithContent(StatDiskFile(doc), "TEXT");
    EXPECT_EQ(CompareDiskFile(known).Change, TDiskChange::Unchanged);
    EXPECT_EQ(CompareDiskFile(known, true).Change, TDiskChange::Changed);
    EXPECT_EQ(CompareDiskFile(Read(doc), true).Change, TDiskChange::Unchanged);

    // Opened through a link: the link is part of what is known; the same
    // link is no change, one pointed elsewhere is, whatever the bytes.
    const QString link = folder.Path("link.txt");
    WriteBytes(folder.Path("b.txt"), "text");
    ASSERT_TRUE(QFile::link("a.txt", link));
    const TDiskState viaLink = Read(link);
    EXPECT_TRUE(viaLink.Link);
    EXPECT_EQ(viaLink.LinkTarget, doc);
    EXPECT_EQ(CompareDiskFile(viaLink, true).Change, TDiskChange::Unchanged);
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link("b.txt", link));
    const TDiskCheck moved = CompareDiskFile(viaLink);
    EXPECT_EQ(moved.Change, TDiskChange::Replaced);
    EXPECT_EQ(moved.Current.LinkTarget, folder.Path("b.txt"));
}

TEST(DiskState, AChangeDuringTheReadShowsLater) {
    TProgramFolder folder;
    const QString doc = folder.Path("a.txt");
    WriteBytes(doc, "before");
    // The stamp is taken before reading; the file changes before the bytes
    // are read: the next comparison finds the bytes read are on disk.
    const TDiskState stamp = StatDiskFile(doc);
    ReplaceByRename(doc, "after!");
    const TDiskState known = WithContent(stamp, ReadBytes(doc));
    EXPECT_EQ(CompareDiskFile(known).Change, TDiskChange::Unchanged);
    // The other way round (changed after the read) is a change.
    const TDiskState stale = WithContent(stamp, "before");
    EXPECT_EQ(CompareDiskFile(stale).Change, TDiskChange::Changed);
}

TEST(DiskState, NothingKnownAndFilesThatComeBack) {
    TProgramFolder folder;
    EXPECT_EQ(CompareDiskFile(TDiskState()).Change, TDiskChange::Unchanged);
    EXPECT_FALSE(StatDiskFile(folder.Path("none.txt")).Exists);
    EXPECT_FALSE(StatDiskFile(folder.Folder()).Exists); // a folder is no document file

    // Remembered while gone: the same bytes coming back are no change, others are.
    const QString doc = folder.Path("a.txt");
    WriteBytes(doc, "text");
    TDiskState known = Read(doc);
    ASSERT_TRUE(QFile::remove(doc));
    const TDiskCheck gone = CompareDiskFile(known);
    ASSERT_EQ(gone.Change, TDiskChange::Gone);
    known = gone.Current;
    EXPECT_FALSE(known.Exists);
    WriteBytes(doc, "text");
    EXPECT_EQ(CompareDiskFile(known).Change, TDiskChange::Unchanged);
    WriteBytes(doc, "other");
    EXPECT_EQ(CompareDiskFile(known).Change, TDiskChange::Changed);
}

TEST(DiskState, SameFileByIdentityOrName) {
    TProgramFolder folder;
    const QString a = folder.Path("a.txt");
    WriteBytes(a, "a");
    WriteBytes(folder.Path("b.txt"), "a");
    ASSERT_TRUE(QFile::link(a, folder.Path("link.txt")));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                     QFile::encodeName(folder.Path("hard.txt")).constData()),
              0);
    EXPECT_TRUE(IsSameFile(a, a));
    EXPECT_TRUE(IsSameFile(a, folder.Path("link.txt")));
    EXPECT_TRUE(IsSameFile(a, folder.Path("hard.txt")));
    EXPECT_TRUE(IsSameFile(a, folder.Path("sub/../a.txt")));
    EXPECT_FALSE(IsSameFile(a, folder.Path("b.txt")));
    // Missing files: by their absolute names.
    EXPECT_TRUE(IsSameFile(folder.Path("gone.txt"), folder.Folder() + "/./gone.txt"));
    EXPECT_FALSE(IsSameFile(folder.Path("gone.txt"), folder.Path("gone2.txt")));
}

TEST(DocumentWatcher, SeesEveryKindOfChangeAndFollowsReplacedFiles) {
    TProgramFolder folder;
    const QString doc = folder.Path("a.txt");
    WriteBytes(doc, "text");
    TDocumentWatcher watcher;
    int checks = 0;
    watcher.OnCheck = [&] { ++checks; };
    watcher.Watch(doc);
    EXPECT_EQ(watcher.FileName(), doc);

    // Each step is seen, also after the file was replaced, deleted or came back.
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"written in place", [&] { WriteBytes(doc, "text 2"); }},
        {"replaced by a rename", [&] { ReplaceByRename(doc, "text 3"); }},
        {"written in place after the rename", [&] { WriteBytes(doc, "text 4!"); }},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(doc)); }},
        {"created again", [&] { WriteBytes(doc, "back"); }},
        {"written in place once back", [&] { WriteBytes(doc, "back again"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = checks;
        step.change();
        EXPECT_EVENTUALLY(checks > before, 5000);
    }
    watcher.Watch(QString());
    EXPECT_EQ(watcher.FileName(), QString());
}
