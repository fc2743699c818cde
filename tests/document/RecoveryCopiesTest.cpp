/*
 * Tests the store of recovery copies. Snapshots of a document's text are written into a recovery
 * folder as files named key-number.recovery, each a one-line JSON header followed by the text. The
 * tests list, read, prune and remove those files, parse headers, judge which copies to offer after
 * a restart, and run the background writer that queues snapshots. The fixture stamps every
 * snapshot with one shared Time and writes it through WriteRecoveryCopy. Several tests plant
 * hand-made files or links in the folder to check that foreign files are skipped and never written
 * over.
 */
#include "document/RecoveryCopies.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RecoveryCopiesTest : public ::testing::Test {
public:
    // The recovery folder inside the temporary program folder; case loops remove it so each case
    // starts empty.
    QString Recovery() const { return Folder.Path("recovery"); }

    // Every snapshot takes the fixture's Time, so a test moves Time forward to make later copies;
    // an empty documentPath stands for an untitled document.
    TRecoverySnapshot Snapshot(const QString& key, const QString& text,
                               const QString& documentPath = QString()) const {
        TRecoverySnapshot s;
        s.Key = key;
        s.DocumentPath = documentPath;
        s.Text = text;
        s.Time = Time;
        return s;
    }
    // A failed ASSERT returns from this helper only, with the error text; the calling test goes on
    // and its own checks then report the missing copy.
    void Write(const TRecoverySnapshot& s) {
        QString error;
        ASSERT_TRUE(WriteRecoveryCopy(Recovery(), s, &error)) << error.toStdString();
    }
    QStringList Files() const {
        // System and Hidden are included so that links and dot-files also show, sorted by name,
        // and exact-list comparisons catch anything left behind.
        return QDir(Recovery()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    TProgramFolder Folder;
    // Milliseconds and UTC are set so the equality check on copy.Time shows the header keeps the
    // time to the millisecond.
    QDateTime Time = QDateTime(QDate(2030, 5, 1), QTime(9, 30, 15, 250), Qt::UTC);
};

TEST_F(RecoveryCopiesTest, ACopyKeepsTheTextAndWhatItIsOf) {
    const struct {
        const char* name;
        TTextEncoding encoding;
        TTextLineEnding lineEnding;
        // The paths hold a newline, non-ASCII letters or U+FEFF so the header must carry the path
        // back exactly, character for character.
        QString documentPath;
        QByteArray expectedBody;
    } cases[] = {
        {"titled, ANSI, DOS", teANSI, tleDOS, Folder.Path("Bücher/story\n1.txt"),
         "Größe \xe2\x82\xac\r\n\r\nend"},
        {"titled, UTF-8, Mac", teUTF8, tleMac, Folder.Path("story.txt"),
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\r\rend"},
        {"titled, a path with U+FEFF", teUTF8, tleUnix,
         Folder.Path(QString::fromUtf8("\xEF\xBB\xBFstory\xEF\xBB\xBF.txt")),
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\n\nend"},
        {"untitled, Unix", teUTF8, tleUnix, QString(),
         "Gr\xc3\xb6\xc3\x9f"
         "e \xe2\x82\xac\n\nend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the list would also hold the previous case's copy and the size check would
        // fail.
        QDir(Recovery()).removeRecursively();
        // An untitled document gets a fresh key each time; a titled one gets a key derived from
        // its path.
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
    // A path through "a/.." gives the same key as the direct path, while a path differing only in
    // letter case gives another key.
    EXPECT_EQ(RecoveryKeyForPath(Folder.Path("a/../story.txt")),
              RecoveryKeyForPath(Folder.Path("story.txt")));
    EXPECT_NE(NewRecoverySession(), NewRecoverySession());
    EXPECT_NE(RecoveryKeyForPath(Folder.Path("story.txt")),
              RecoveryKeyForPath(Folder.Path("Story.txt")));
    EXPECT_NE(NewUntitledRecoveryKey(), NewUntitledRecoveryKey());
    // A key that could name another folder is refused.
    QString error;
    // A key holding ".." fails with a message, and nothing lands one folder up under the name the
    // copy would have taken.
    EXPECT_FALSE(WriteRecoveryCopy(Recovery(), Snapshot("../escape", "x"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Folder.Path("escape-000001.recovery")));
}

TEST_F(RecoveryCopiesTest, TheLastThreeCopiesOfEachDocumentAreKept) {
    Write(Snapshot("doc-other", "other"));
    // Five copies of doc-a, a minute apart: numbers keep rising from 1 to 5, pruning drops 1 and
    // 2, and doc-other's copy is untouched.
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

    // Removal by key deletes every copy of doc-a and nothing of another key.
    RemoveRecoveryCopies(Recovery(), "doc-a");
    EXPECT_EQ(Files(), QStringList({"doc-other-000001.recovery"}));
}

TEST_F(RecoveryCopiesTest, FilesThatAreNotCopiesAreLeftOut) {
    // Three planted files are each skipped for a different reason: a name without key and number,
    // a body with no header line, and a header key other than the file's.
    Write(Snapshot("doc-a", "kept"));
    WriteBytes(Recovery() + "/notes.recovery", "{}\ntext");
    WriteBytes(Recovery() + "/doc-b-000001.recovery", "no header");
    // A first line naming another key than the file's name.
    WriteBytes(Recovery() + "/doc-c-000001.recovery",
               R"({"dral-recovery":1,"key":"doc-d","time":"2030-01-01T00:00:00.000Z"})"
               "\ntext");
    const QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].Key, "doc-a");
    // A folder that does not exist yields an empty list rather than an error.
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

    // doc-k's first number is taken by the document, and doc-l's by a link, so each write must
    // pick another file and follow no link.
    for (int n = 0; n < 5; ++n) {
        Write(Snapshot("doc-k", "copy", inside));
        Write(Snapshot("doc-l", "copy"));
    }
    EXPECT_EQ(ReadBytes(inside), "the document");
    EXPECT_EQ(ReadBytes(outside), "another document");
    // Each listed copy is a plain file other than the document.
    for (const TRecoveryCopy& copy : ListRecoveryCopies(Recovery())) {
        EXPECT_FALSE(QFileInfo(copy.FileName).isSymLink());
        EXPECT_NE(copy.FileName, inside);
    }

    // Removing the copies leaves the document.
    RemoveRecoveryCopies(Recovery(), "doc-k", inside);
    // Given the document's path, removal leaves that file alone; the link named as doc-l's copy is
    // removed, while the file it points at stays.
    RemoveRecoveryCopies(Recovery(), "doc-l", outside);
    EXPECT_EQ(Files(), QStringList({"doc-k-000001.recovery"}));
    EXPECT_EQ(ReadBytes(inside), "the document");
    EXPECT_EQ(ReadBytes(outside), "another document");
}

// Sets a file's modification time, so a test decides whether the document looks newer or older
// than the copy.
void SetFileTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// Times never remove a copy: only a complete copy holding the very text its
// file decodes to goes without a question; every other is offered, saying
// which of the two is newer.
TEST_F(RecoveryCopiesTest, ACopyIsOfferedUnlessItsFileHoldsItsText) {
    constexpr int Same = -1; // not offered: removed as nothing to recover
    const struct {
        const char* name;
        const char* fileBytes; // nullptr: no file
        int fileAgeSecs;       // the file's time less the copy's
        bool untitled;
        bool cut;     // the copy lost its last bytes
        int expected; // a TRecoveryOffer::TKind, or Same
    } cases[] = {
        {"copy newer, text differs", "Saved.\n", -3600, false, false, TRecoveryOffer::CopyNewer},
        {"file touched after the copy", "Saved.\n", 3600, false, false, TRecoveryOffer::FileNewer},
        {"file rewritten later with the same bytes", "Saved.\nMore", 3600, false, false, Same},
        {"file older with the same text", "Saved.\nMore", -3600, false, false, Same},
        {"the same text with other line ends", "Saved.\r\nMore", 3600, false, false, Same},
        {"the same text with a byte-order mark", "\xEF\xBB\xBFSaved.\nMore", 3600, false, false,
         Same},
        {"file gone", nullptr, 0, false, false, TRecoveryOffer::FileGone},
        {"untitled", nullptr, 0, true, false, TRecoveryOffer::Untitled},
        {"copy cut short, file holds what is left", "Saved.\nMor", 3600, false, true,
         TRecoveryOffer::FileNewer},
    };
    const QString story = Folder.Path("story.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Recovery()).removeRecursively();
        QFile::remove(story);
        const QString path = c.untitled ? QString() : story;
        // A key bound to session "s1"; a later test shows such keys start with the path's plain
        // key and "-".
        const QString key = c.untitled ? NewUntitledRecoveryKey() : RecoveryKeyForPath(story, "s1");
        // Read back, this text is "Saved.\nMore"; a file with those characters, with \r\n instead,
        // or behind a UTF-8 byte-order mark, counts as the same text.
        Write(Snapshot(key, "Saved.\r\nMore", path));
        // Dropping the last byte leaves the copy incomplete, so it is offered even though the file
        // holds exactly what remains.
        if (c.cut) {
            const QString file = ListRecoveryCopies(Recovery()).value(0).FileName;
            QByteArray bytes = ReadBytes(file);
            bytes.chop(1);
            WriteBytes(file, bytes);
        }
        if (c.fileBytes) {
            WriteBytes(story, c.fileBytes);
            // The document's time is set relative to the copy's, giving the newer and older cases.
            SetFileTime(story, Time.addSecs(c.fileAgeSecs));
        }

        QStringList same;
        // Keys of copies whose document already holds their text go into same instead of the
        // offers.
        const QList<TRecoveryOffer> offers = RecoveryCopiesToOffer(Recovery(), &same);
        if (c.expected == Same) {
            EXPECT_TRUE(offers.isEmpty());
            EXPECT_EQ(same, QStringList({key}));
        } else {
            ASSERT_EQ(offers.size(), 1);
            EXPECT_TRUE(same.isEmpty());
            EXPECT_EQ(offers[0].Kind, c.expected);
            EXPECT_EQ(offers[0].Copy.Key, key);
            EXPECT_EQ(offers[0].Text.Complete, !c.cut);
            EXPECT_EQ(offers[0].Text.Text, c.cut ? "Saved.\nMor" : "Saved.\nMore");
        }
        // Judging removes nothing.
        EXPECT_EQ(ListRecoveryCopies(Recovery()).size(), 1);
    }
}

TEST_F(RecoveryCopiesTest, OnlyTheNewestCopyOfEachKeyIsOfferedNewestFirst) {
    const QString story = Folder.Path("story.txt");
    WriteBytes(story, "Saved.");
    SetFileTime(story, Time.addSecs(-3600));
    const QString earlierRun = RecoveryKeyForPath(story, "s1");
    const QString laterRun = RecoveryKeyForPath(story, "s2");
    Write(Snapshot(earlierRun, "old copy", story));
    // Ten-second steps give each copy a distinct time: each key offers only its newest copy, and
    // the later run's offer comes first.
    Time = Time.addSecs(10);
    Write(Snapshot(earlierRun, "new copy", story));
    Time = Time.addSecs(10);
    Write(Snapshot(laterRun, "later run", story));
    const QList<TRecoveryOffer> offers = RecoveryCopiesToOffer(Recovery());
    ASSERT_EQ(offers.size(), 2);
    EXPECT_EQ(offers[0].Text.Text, "later run");
    EXPECT_EQ(offers[1].Text.Text, "new copy");
    EXPECT_NE(earlierRun, laterRun);
    EXPECT_TRUE(earlierRun.startsWith(RecoveryKeyForPath(story) + "-"));
}

// The header carries the text's length and checksum: a copy cut short or
// damaged reads as incomplete, with no character made up of a cut one.
TEST_F(RecoveryCopiesTest, ADamagedCopyReadsAsIncomplete) {
    const QString text = QString::fromUtf8("Größe\r\nend €");
    // Builds the file's bytes without writing them, so each case can damage them before planting.
    const QByteArray whole = RecoveryCopyBytes(Snapshot("doc-a", text));
    // The body starts right after the header's newline.
    const qsizetype body = whole.indexOf('\n') + 1;
    const auto flipped = [&] {
        QByteArray b = whole;
        // Flips the lowest bit of the body's second byte; the expected text shows the changed
        // second letter, read out but marked incomplete.
        b[body + 1] = char(b[body + 1] ^ 0x01);
        return b;
    };
    // A copy as the code before lengths and checksums wrote it.
    const QByteArray legacyHeader =
        R"({"dral-recovery":1,"key":"doc-a","path":"","encoding":"UTF8","lineEnding":"Unix",)"
        R"("time":"2030-05-01T09:30:15.250Z"})"
        "\n";
    const struct {
        const char* name;
        QByteArray bytes;
        bool complete;
        QString text;
    } cases[] = {
        {"whole", whole, true, QString::fromUtf8("Größe\nend €")},
        {"cut inside the last character", whole.left(whole.size() - 1), false,
         QString::fromUtf8("Größe\nend ")},
        {"cut at a character's end", whole.left(whole.size() - 4), false,
         QString::fromUtf8("Größe\nend")},
        {"a byte changed", flipped(), false, QString::fromUtf8("Gsöße\nend €")},
        {"bytes added", whole + "x", false, QString::fromUtf8("Größe\nend €x")},
        {"older copy, whole", legacyHeader + QString::fromUtf8("Größe\nend €").toUtf8(), true,
         QString::fromUtf8("Größe\nend €")},
        {"older copy, cut inside a character",
         legacyHeader + QString::fromUtf8("Größe\nend €").toUtf8().chopped(2), false,
         QString::fromUtf8("Größe\nend ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Recovery()).removeRecursively();
        QDir().mkpath(Recovery());
        WriteBytes(Recovery() + "/doc-a-000001.recovery", c.bytes);
        const QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
        ASSERT_EQ(copies.size(), 1); // still offered
        const TRecoveredText read = ReadRecoveryCopy(copies[0]);
        EXPECT_EQ(read.Complete, c.complete);
        EXPECT_EQ(read.Text, c.text);
        // A cut character is dropped, never turned into U+FFFD.
        EXPECT_FALSE(read.Text.contains(QChar::ReplacementCharacter));
    }
}

TEST_F(RecoveryCopiesTest, AHeaderWithABrokenLengthOrChecksumIsNotOurs) {
    const QByteArray head = R"({"dral-recovery":1,"key":"doc-a","time":"2030-01-01T00:00:00.000Z")";
    // A 64-character checksum value; the "short checksum" case shows four characters are refused.
    const QByteArray sum = QByteArray(64, 'a');
    const struct {
        const char* name;
        QByteArray line;
        bool ours;
    } cases[] = {
        {"both", head + R"(,"length":3,"blake2b":")" + sum + "\"}", true},
        {"neither", head + "}", true},
        {"length alone", head + R"(,"length":3})", false},
        {"negative length", head + R"(,"length":-1,"blake2b":")" + sum + "\"}", false},
        {"fractional length", head + R"(,"length":1.5,"blake2b":")" + sum + "\"}", false},
        {"short checksum", head + R"(,"length":3,"blake2b":"abcd"})", false},
        {"no object", "[1]", false},
        {"key not ours", R"({"dral-recovery":1,"key":"../x","time":"2030-01-01T00:00:00Z"})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecoveryCopy copy;
        EXPECT_EQ(ParseRecoveryHeader(c.line, &copy), c.ours);
    }
}

TEST_F(RecoveryCopiesTest, TheWriterKeepsTheOrderAndTheNewestText) {
    std::atomic<int> written{0};
    auto writer = std::make_unique<TRecoveryWriter>(Recovery(), [&](const QString& error) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Called once for each write the writer performs, with an empty error on success.
        ++written;
    });
    // Snapshots faster than the disk: a waiting one is replaced, never reordered.
    for (int n = 1; n <= 200; ++n)
        writer->Write(Snapshot("doc-a", QString::number(n)));
    // Blocks until every queued snapshot has been handled.
    writer->WaitIdle();
    QList<TRecoveryCopy> copies = ListRecoveryCopies(Recovery());
    ASSERT_FALSE(copies.isEmpty());
    EXPECT_LE(copies.size(), RecoveryCopiesKept);
    // The newest copy holds the last snapshot, whichever waiting ones were replaced.
    EXPECT_EQ(ReadRecoveryText(copies[0]), "200");
    EXPECT_GE(written.load(), 1);
    // Between one and 200 writes, depending on how many snapshots were replaced while waiting.
    EXPECT_LE(written.load(), 200);

    // A removal asked after a write wins over it; a write after it is kept.
    writer->Write(Snapshot("doc-b", "b"));
    // doc-b's queued write is dropped or removed, so doc-b leaves no copy; doc-a's removal deletes
    // its copies, and the write that follows survives.
    writer->Remove("doc-b");
    writer->Remove("doc-a");
    writer->Write(Snapshot("doc-a", "after"));
    // Ending the writer writes what waits.
    writer.reset();
    copies = ListRecoveryCopies(Recovery());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].Key, "doc-a");
    EXPECT_EQ(ReadRecoveryText(copies[0]), "after");
}

TEST_F(RecoveryCopiesTest, TheWriterTellsWhyACopyWasNotWritten) {
    WriteBytes(Folder.Path("file"), "a file, not a folder");
    QString result = "none";
    {
        // The folder would lie under a plain file, so it cannot be made and the write fails.
        TRecoveryWriter writer(Folder.Path("file/recovery"),
                               [&](const QString& error) { result = error; });
        writer.Write(Snapshot("doc-a", "text"));
        writer.WaitIdle();
    }
    // The starting value "none" shows the callback ran, and with a non-empty error.
    EXPECT_FALSE(result.isEmpty());
    EXPECT_NE(result, "none");
}

} // namespace
