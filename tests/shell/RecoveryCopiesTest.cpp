/*
 * Tests recovery copies. Each snapshot given to WriteRecoveryCopy becomes a file named by its key
 * and a six-digit number in a recovery folder, which ListRecoveryCopies, ReadRecoveryText,
 * RecoveryCopiesToOffer and RemoveRecoveryCopies then read, choose from and delete. The fixture
 * builds snapshots stamped with its Time field, which tests move forward or back to order copies.
 * The last tests drive TRecoveryWriter: it takes Write and Remove requests, reports through its
 * callback, and writes whatever still waits when waited on or destroyed. Every test works inside
 * its own fresh TProgramFolder.
 */
#include "shell/RecoveryCopies.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every snapshot takes the fixture's Time, so a test changes Time before a Write to make that copy
// later or earlier than the others.
class RecoveryCopiesTest : public ::testing::Test {
public:
    QString Recovery() const { return Folder.Path("recovery"); }

    TRecoverySnapshot Snapshot(const QString& key, const QString& text,
                               const QString& documentPath = QString()) const {
        TRecoverySnapshot s;
        s.Key = key;
        s.DocumentPath = documentPath;
        s.Text = text;
        s.Time = Time;
        return s;
    }
    void Write(const TRecoverySnapshot& s) {
        QString error;
        ASSERT_TRUE(WriteRecoveryCopy(Recovery(), s, &error)) << error.toStdString();
    }
    QStringList Files() const {
        // System and Hidden are included so that a symbolic link or hidden file in the folder
        // still shows up. Sorting by name lets the expected lists be compared in order.
        return QDir(Recovery()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    TProgramFolder Folder;
    // The milliseconds show whether the copy's stored time comes back exact when compared at the
    // check on copy.Time.
    QDateTime Time = QDateTime(QDate(2030, 5, 1), QTime(9, 30, 15, 250), Qt::UTC);
};

TEST_F(RecoveryCopiesTest, ACopyKeepsTheTextAndWhatItIsOf) {
    const struct {
        const char* name;
        TTextEncoding encoding;
        TTextLineEnding lineEnding;
        QString documentPath;
        // Each snapshot's CR LF pairs come back in the line ending asked for: CR LF for DOS, a
        // lone CR for Mac, LF for Unix. The characters stay UTF-8 even for ANSI. The first path
        // holds a non-ASCII letter and a newline.
        QByteArray expectedBody;
    } cases[] = {
        {"titled, ANSI, DOS", teANSI, tleDOS, Folder.Path("Bücher/story\n1.txt"),
         "Größe \xe2\x82\xac\r\n\r\nend"},
        {"titled, UTF-8, Mac", teUTF8, tleMac, Folder.Path("story.txt"),
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\r\rend"},
        {"untitled, Unix", teUTF8, tleUnix, QString(),
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\n\nend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied first, so each case must find exactly one copy.
        QDir(Recovery()).removeRecursively();
        const QString key = c.documentPath.isEmpty() ? NewUntitledRecoveryKey()
                                                     : RecoveryKeyForPath(c.documentPath);
        TRecoverySnapshot s =
            Snapshot(key, QString::fromUtf8("Größe €\r\n\r\nend"), c.documentPath);
        s.Encoding = c.encoding;
        s.LineEnding = c.lineEnding;
        Write(s);

        const QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
        ASSERT_EQ(copies.size(), 1);
        const TRecoveryCopy& copy = copies[0];
        EXPECT_EQ(copy.Key, key);
        EXPECT_EQ(copy.DocumentPath, c.documentPath);
        EXPECT_EQ(copy.Encoding, c.encoding);
        EXPECT_EQ(copy.LineEnding, c.lineEnding);
        EXPECT_EQ(copy.Time, Time);
        EXPECT_EQ(QFileInfo(copy.FileName).absolutePath(), Recovery());
        // The text always in UTF-8, whatever the document's encoding: nothing is lost.
        EXPECT_EQ(ReadRecoveryText(copy).toUtf8(), c.expectedBody);
        // For the writer's eyes only.
        EXPECT_EQ(QFileInfo(copy.FileName).permissions() & 0x0077, 0);
    }
}

TEST_F(RecoveryCopiesTest, KeysDependOnTheDocumentOnly) {
    // Keys come from the cleaned path, so a/.. collapses. Letter case is kept, so names differing
    // only in case get different keys.
    EXPECT_EQ(RecoveryKeyForPath(Folder.Path("a/../story.txt")),
              RecoveryKeyForPath(Folder.Path("story.txt")));
    EXPECT_NE(RecoveryKeyForPath(Folder.Path("story.txt")),
              RecoveryKeyForPath(Folder.Path("Story.txt")));
    EXPECT_NE(NewUntitledRecoveryKey(), NewUntitledRecoveryKey());
    // A key that could name another folder is refused.
    QString error;
    EXPECT_FALSE(WriteRecoveryCopy(Recovery(), Snapshot("../escape", "x"), &error));
    EXPECT_FALSE(error.isEmpty());
    // This is the name the refused copy would have taken one folder up.
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("escape-000001.recovery")));
}

TEST_F(RecoveryCopiesTest, TheLastThreeCopiesOfEachDocumentAreKept) {
    Write(Snapshot("doc-other", "other"));
    // Each write comes a minute after the last and takes the key's next number. After five writes
    // only numbers 3 to 5 remain, and doc-other, numbered separately, keeps its 000001.
    for (int n = 1; n <= 5; ++n) {
        Time = Time.addSecs(60);
        Write(Snapshot("doc-a", QString::number(n)));
    }
    EXPECT_EQ(Files(), QStringList({"doc-a-000003.recovery", "doc-a-000004.recovery",
                                    "doc-a-000005.recovery", "doc-other-000001.recovery"}));
    const QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
    ASSERT_EQ(copies.size(), 4);
    EXPECT_EQ(copies[0].Number, 5); // newest first
    EXPECT_EQ(ReadRecoveryText(copies[0]), "5");

    // Removal by key deletes only that key's copies.
    RemoveRecoveryCopies(Recovery(), "doc-a");
    EXPECT_EQ(Files(), QStringList({"doc-other-000001.recovery"}));
}

TEST_F(RecoveryCopiesTest, FilesThatAreNotCopiesAreLeftOut) {
    Write(Snapshot("doc-a", "kept"));
    // Three files are left out: a name without key and number, a file without a header line, and a
    // header whose key differs from the name's.
    WriteBytes(Recovery() + "/notes.recovery", "{}\ntext");
    WriteBytes(Recovery() + "/doc-b-000001.recovery", "no header");
    // A first line naming another key than the file's name.
    WriteBytes(Recovery() + "/doc-c-000001.recovery",
               R"({"dral-recovery":1,"key":"doc-d","time":"2030-01-01T00:00:00.000Z"})"
               "\ntext");
    const QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].Key, "doc-a");
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListRecoveryCopies(Folder.Path("missing")).isEmpty());
}

TEST_F(RecoveryCopiesTest, NoCopyIsEverWrittenOverTheDocument) {
    QDir().mkpath(Recovery());
    // The document lies in the recovery folder, under the name the next copy would take.
    const QString inside = Recovery() + "/doc-k-000001.recovery";
    WriteBytes(inside, "the document");
    // A link in the place of a copy, pointing at a document (not the one copied).
    const QString outside = Folder.Path("story.txt");
    WriteBytes(outside, "another document");
    ASSERT_TRUE(QFile::link(outside, Recovery() + "/doc-l-000001.recovery"));

    // Five rounds carry each key past number 1 and through pruning. The document named like copy 1
    // and the link must both come through with their contents unchanged.
    for (int n = 0; n < 5; ++n) {
        Write(Snapshot("doc-k", "copy", inside));
        Write(Snapshot("doc-l", "copy"));
    }
    EXPECT_EQ(ReadBytes(inside), "the document");
    EXPECT_EQ(ReadBytes(outside), "another document");
    for (const TRecoveryCopy& copy : ListRecoveryCopies(Recovery())) {
        EXPECT_FALSE(QFileInfo(copy.FileName).isSymLink());
        EXPECT_NE(copy.FileName, inside);
    }

    // Removing the copies leaves the document.
    RemoveRecoveryCopies(Recovery(), "doc-k", inside);
    RemoveRecoveryCopies(Recovery(), "doc-l", outside);
    EXPECT_EQ(Files(), QStringList({"doc-k-000001.recovery"}));
    EXPECT_EQ(ReadBytes(inside), "the document");
    EXPECT_EQ(ReadBytes(outside), "another document");
}

TEST_F(RecoveryCopiesTest, OffersTheNewestCopyOfEachDocumentNewerThanItsFile) {
    const QString older = Folder.Path("older.txt"); // the file is older than its copy
    const QString newer = Folder.Path("newer.txt"); // the file was saved after its copy
    const QString gone = Folder.Path("gone.txt");
    WriteBytes(older, "o");
    WriteBytes(newer, "n");
    const auto setTime = [](const QString& path, const QDateTime& time) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    setTime(older, Time.addSecs(-3600));
    setTime(newer, Time.addSecs(3600));

    const QString untitled = NewUntitledRecoveryKey();
    // Copy times: older.txt at Time-10 and Time, newer.txt at Time, untitled at Time+5, gone.txt
    // at Time+10. older.txt's file is an hour before Time, newer.txt's an hour after.
    Time = Time.addSecs(-10);
    Write(Snapshot(RecoveryKeyForPath(older), "old copy", older));
    Time = Time.addSecs(10);
    Write(Snapshot(RecoveryKeyForPath(older), "new copy", older));
    Write(Snapshot(RecoveryKeyForPath(newer), "stale", newer));
    Time = Time.addSecs(5);
    Write(Snapshot(untitled, "untitled", QString()));
    Time = Time.addSecs(5);
    Write(Snapshot(RecoveryKeyForPath(gone), "gone", gone));

    QStringList stale;
    // Offers come newest first: gone, untitled, then older's newest copy. newer.txt's file
    // postdates its copy, so its key goes to stale instead of being offered.
    const QList<TRecoveryCopy> offers = RecoveryCopiesToOffer(Recovery(), &stale);
    ASSERT_EQ(offers.size(), 3);
    EXPECT_EQ(offers[0].DocumentPath, gone);
    EXPECT_EQ(offers[1].Key, untitled);
    EXPECT_EQ(offers[2].DocumentPath, older);
    EXPECT_EQ(ReadRecoveryText(offers[2]), "new copy");
    EXPECT_EQ(stale, QStringList({RecoveryKeyForPath(newer)}));
}

TEST_F(RecoveryCopiesTest, TheWriterKeepsTheOrderAndTheNewestText) {
    std::atomic<int> written{0};
    // The count is atomic because the callback may run off the test thread. Success arrives as an
    // empty error.
    auto writer = std::make_unique<TRecoveryWriter>(Recovery(), [&](const QString& error) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ++written;
    });
    // Snapshots faster than the disk: a waiting one is replaced, never reordered.
    for (int n = 1; n <= 200; ++n)
        writer->Write(Snapshot("doc-a", QString::number(n)));
    writer->WaitIdle();
    QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
    ASSERT_FALSE(copies.isEmpty());
    EXPECT_LE(copies.size(), RecoveryCopiesKept);
    // Snapshots still waiting are replaced, so between 1 and 200 writes happen, but the last text
    // always lands.
    EXPECT_EQ(ReadRecoveryText(copies[0]), "200");
    EXPECT_GE(written.load(), 1);
    EXPECT_LE(written.load(), 200);

    // A removal asked after a write wins over it; a write after it is kept.
    writer->Write(Snapshot("doc-b", "b"));
    writer->Remove("doc-b");
    writer->Remove("doc-a");
    writer->Write(Snapshot("doc-a", "after"));
    // Ending the writer writes what waits.
    writer.reset();
    // The "200" copy is gone too, so Remove("doc-a") ran before the later Write.
    copies = ListRecoveryCopies(Recovery());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].Key, "doc-a");
    EXPECT_EQ(ReadRecoveryText(copies[0]), "after");
}

TEST_F(RecoveryCopiesTest, TheWriterTellsWhyACopyWasNotWritten) {
    // A plain file stands where the recovery folder's parent should be, so the folder cannot be
    // made. The "none" start proves the callback was called.
    WriteBytes(Folder.Path("file"), "a file, not a folder");
    QString result = "none";
    {
        TRecoveryWriter writer(Folder.Path("file/recovery"),
                               [&](const QString& error) { result = error; });
        writer.Write(Snapshot("doc-a", "text"));
        writer.WaitIdle();
    }
    EXPECT_FALSE(result.isEmpty());
    EXPECT_NE(result, "none");
}

} // namespace
