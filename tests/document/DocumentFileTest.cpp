#include "document/DocumentFile.h"
#include "TestUtils.h"
#include "base/Errors.h"
#include "base/Windows1252.h"
#include "document/FileDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The editor's read text of a decoded file: every paragraph end as CR LF.
QString AsReadText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}
} // namespace

TEST(DocumentFile, DetectsFormatAndRoundTripsByteForByte) {
    const struct {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
        TTextLineEnding lineEnding;
    } cases[] = {
        {"LF", "a\nb\n", teUTF8, tleUnix},
        {"CR LF", "a\r\nb\r\nc", teUTF8, tleDOS},
        {"CR", "a\rb\r", teUTF8, tleMac},
        {"ANSI with E9", "caf\xE9\nthe end", teANSI, tleUnix},
        {"ANSI, all high bytes",
         [] {
             QByteArray b;
             for (int i = 0x80; i < 0x100; ++i)
                 b += char(i);
             return b;
         }(),
         teANSI, tleUnix},
        {"plain ASCII", "Call me Ishmael.", teUTF8, tleUnix},
        {"UTF-8",
         "\xC2\xAB"
         "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80\xC2\xBB\n",
         teUTF8, tleUnix},
        {"empty", "", teANSI, tleUnix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TDecodedDocument doc = DecodeDocument(c.bytes);
        EXPECT_EQ(doc.Encoding, c.encoding);
        EXPECT_EQ(doc.LineEnding, c.lineEnding);
        bool lost = true;
        EXPECT_EQ(EncodeForSaving(AsReadText(doc.Text), doc.Encoding, doc.LineEnding, &lost),
                  c.bytes);
        EXPECT_FALSE(lost);
    }
}

TEST(DocumentFile, MixedEndingsAndByteOrderMark) {
    // One CR LF among LF endings makes the file DOS; saving writes CR LF throughout.
    const TDecodedDocument mixed = DecodeDocument("a\nb\r\nc\n");
    EXPECT_EQ(mixed.LineEnding, tleDOS);
    EXPECT_EQ(DecodeDocument("a\rb\r\nc").LineEnding, tleDOS); // lone CRs before it too
    EXPECT_EQ(DecodeDocument("a\rb\rc\n").LineEnding, tleMac);
    EXPECT_EQ(EncodeForSaving(AsReadText(mixed.Text), mixed.Encoding, mixed.LineEnding),
              "a\r\nb\r\nc\r\n");

    // The mark is an encoding mark, not text: dropped on reading, never written.
    const TDecodedDocument bom = DecodeDocument("\xEF\xBB\xBFhello");
    EXPECT_EQ(bom.Encoding, teUTF8);
    EXPECT_EQ(bom.Text, "hello");
    EXPECT_EQ(EncodeForSaving(bom.Text, teUTF8, tleUnix), "hello");
    EXPECT_EQ(DecodeDocument("\xEF\xBB\xBF").Encoding, teUTF8);
}

TEST(DocumentFile, InvalidUtf8ReadsAsAnsi) {
    const QByteArray cases[] = {"\xC3", "a\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"};
    for (const QByteArray& bytes : cases) {
        const TDecodedDocument doc = DecodeDocument(bytes);
        EXPECT_EQ(doc.Encoding, teANSI) << bytes.toHex().constData();
        EXPECT_EQ(EncodeForSaving(doc.Text, teANSI, tleUnix), bytes);
    }
}

TEST(DocumentFile, AnsiSavingReportsCharactersItCannotHold) {
    bool lost = false;
    EXPECT_EQ(EncodeForSaving(u"€ café"_qs, teANSI, tleUnix, &lost), "\x80 caf\xE9");
    EXPECT_FALSE(lost);
    EXPECT_EQ(EncodeForSaving(u"Ωmega 😀\r\nx"_qs, teANSI, tleMac, &lost), "?mega ?\rx");
    EXPECT_TRUE(lost);
    EXPECT_FALSE(FitsWindows1252(u"Ω"_qs));
    EXPECT_TRUE(FitsWindows1252(u"«—»"_qs));
}

TEST(DocumentFile, ReadFailuresNameTheFileAndTheReason) {
    TProgramFolder dir;
    WriteBytes(dir.Path("binary"), QByteArray("MZ\0\0\x90", 5));
    QFile big(dir.Path("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(100 * 1024 * 1024)); // sparse: costs no disk
    big.close();

    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.Path("missing.txt"), "No such file"},
        {dir.Folder(), "folder"},
        {dir.Path("binary"), "not a text file"},
        {dir.Path("big.txt"), "too large (100 MB)"},
    };
    for (const auto& c : cases) {
        try {
            ReadDocumentFile(c.path);
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const EDralError& e) {
            EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + c.path + "\". "))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
        }
    }
}

TEST(DocumentFile, WhatIsNotARegularFileIsRefusedWithoutReading) {
    TProgramFolder dir;
    const QString fifo = dir.Path("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString cases[] = {fifo, "/dev/zero", "/dev/null"};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        // On a thread: opening a pipe could wait for a writer, and reading
        // /dev/zero would never end.
        auto read = std::async(std::launch::async, [&] {
            try {
                ReadDocumentFile(path);
                return QString("read");
            } catch (const EDralError& e) {
                return e.Message();
            }
        });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading after 5 s";
            if (path == fifo) // a writer lets the waiting open go on
                ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
            continue; // /dev/zero: the thread cannot be stopped
        }
        const QString message = read.get();
        EXPECT_TRUE(message.startsWith("Cannot open file \"" + path + "\". "))
            << message.toStdString();
        EXPECT_TRUE(message.contains("not a regular file")) << message.toStdString();
    }
}

TEST(DocumentFile, NeverReadsMoreThanTheLimit) {
    TProgramFolder dir;
    WriteBytes(dir.Path("100"), QByteArray(100, 'a'));
    WriteBytes(dir.Path("101"), QByteArray(101, 'a'));
    const struct {
        QString path;
        bool read;
    } cases[] = {
        {dir.Path("100"), true},
        {dir.Path("101"), false},
        // A regular file whose size says 0 while it holds more than the limit,
        // as a file that grows while it is read.
        {"/proc/self/maps", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            EXPECT_EQ(ReadDocumentFile(c.path, 100), QByteArray(100, 'a'));
            EXPECT_TRUE(c.read);
        } catch (const EDralError& e) {
            EXPECT_FALSE(c.read);
            EXPECT_TRUE(e.Message().contains("too large")) << e.Message().toStdString();
        }
    }
}

TEST(DocumentFile, BackupKeepsTheOldestVersion) {
    TProgramFolder dir;
    const QString story = dir.Path("story.txt");
    WriteDocumentFile(story, "one", true); // no file yet: no backup
    EXPECT_FALSE(QFileInfo::exists(BackupFileName(story)));
    WriteDocumentFile(story, "two", true);
    EXPECT_EQ(ReadBytes(story), "two");
    EXPECT_EQ(ReadBytes(story + ".bak"), "one");
    WriteDocumentFile(story, "three", true);
    EXPECT_EQ(ReadBytes(story + ".bak"), "one");
    WriteDocumentFile(story, "four", false);
    EXPECT_EQ(ReadBytes(story), "four");
    EXPECT_EQ(ReadBytes(story + ".bak"), "one");
}

TEST(DocumentFile, FailedWriteLeavesTheOldFileWhole) {
    TProgramFolder dir;
    // A folder in the way of the file, and a file in the way of the folder.
    QDir().mkdir(dir.Path("taken"));
    WriteBytes(dir.Path("plain"), "x");
    for (const QString& target : {dir.Path("taken"), dir.Path("plain/story.txt")}) {
        try {
            WriteDocumentFile(target, "text", false);
            ADD_FAILURE() << "wrote " << target.toStdString();
        } catch (const EDralError& e) {
            EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + target + "\". "))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(ReadBytes(dir.Path("plain")), "x");
}

TEST(DocumentFile, FullDiskKeepsTheOldFile) {
    TProgramFolder dir;
    const QString mountPoint = dir.Path("small");
    QDir().mkdir(mountPoint);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};

    const QString story = mountPoint + "/story.txt";
    WriteDocumentFile(story, "the old text", true);
    // A large text, and a small one once the disk is nearly full (a small
    // write is the one a buffered writer takes for success).
    const auto fill = [&] {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    };
    for (const qsizetype size : {200 * 1024, 8 * 1024}) {
        SCOPED_TRACE(size);
        try {
            WriteDocumentFile(story, QByteArray(size, 'w'), true);
            ADD_FAILURE() << "a full disk took the text";
        } catch (const EDralError& e) {
            EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + story + "\". "));
            EXPECT_TRUE(e.Message().contains("No space left")) << e.Message().toStdString();
        }
        EXPECT_EQ(ReadBytes(story), "the old text");
        // A save that failed made no backup: it would only take the space.
        EXPECT_FALSE(QFileInfo::exists(story + ".bak"));
        fill();
    }
    QFile::remove(mountPoint + "/filler");
    // Nothing half-written is left behind.
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList({"story.txt"}));
}

TEST(DocumentFile, AFirstPartEndsWithALineEndAndIsDecodedAsTheWholeWillBe) {
    const qsizetype large = DecodeAsideFromBytes + 100;
    const auto filled = [](qsizetype size, char c) { return QByteArray(size, c); };
    const struct {
        const char* Name;
        QByteArray Bytes;
        qsizetype FirstChars;
        qsizetype Cut; // -1: right after the first line end from 3 x FirstChars on
    } cases[] = {
        {"a small file is decoded at once", "one\ntwo\n", 1, 0},
        {"LF", filled(4000, 'a') + "\n" + filled(large, 'b') + "\n", 1000, 4001},
        {"CR LF is not cut in two", filled(3000, 'a') + "\r\n" + filled(large, 'b'), 1000, 3002},
        {"CR alone", filled(3500, 'a') + "\r" + filled(large, 'b'), 1000, 3501},
        {"no line end past the first characters", filled(10, 'a') + "\n" + filled(large, 'b'), 1000,
         0},
        {"most of the file would go at once", filled(large, 'a') + "\n" + filled(large, 'b'),
         large / 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FirstPartBytes(c.Bytes, c.Bytes.size(), c.FirstChars), c.Cut);
    }
    // Only the first bytes read: a CR read last may be half of a CR LF.
    EXPECT_EQ(FirstPartBytes(filled(3500, 'a') + "\r", 2 * large, 1000), 0);
    EXPECT_EQ(FirstPartBytes(filled(3500, 'a') + "\r\n", 2 * large, 1000), 3502);

    // The part is the whole one's beginning when the encoding holds; a part
    // that is not UTF-8 is ANSI as the whole is.
    const QByteArray utf8 = QStringLiteral("Zoë\r\n").toUtf8().repeated(800) + filled(large, 'x');
    const qsizetype cut = FirstPartBytes(utf8, utf8.size(), 500);
    ASSERT_GT(cut, 0);
    const TDecodedDocument part = DecodeDocument(utf8.first(cut));
    EXPECT_EQ(part.Encoding, teUTF8);
    EXPECT_EQ(part.LineEnding, tleDOS);
    EXPECT_TRUE(DecodeDocument(utf8).Text.startsWith(part.Text));
    EXPECT_TRUE(part.Text.endsWith(QStringLiteral("Zoë\r\n")));

    const QByteArray ansi = QByteArray("caf\xE9\n").repeated(800) + filled(large, 'x');
    const TDecodedDocument ansiPart =
        DecodeDocument(ansi.first(FirstPartBytes(ansi, ansi.size(), 500)));
    EXPECT_EQ(ansiPart.Encoding, teANSI);
    EXPECT_TRUE(DecodeDocument(ansi).Text.startsWith(ansiPart.Text));
    EXPECT_EQ(DecodeDocument(ansi).Encoding, teANSI);
}

TEST(DocumentFile, TheRestOfAFileReadInTwoStepsIsCheckedAsAWholeRead) {
    TProgramFolder dir;
    const QByteArray text = QByteArray("A line of text.\n").repeated(1000);
    WriteBytes(dir.Path("text.txt"), text);
    TFileRead read = ReadDocumentStart(dir.Path("text.txt"), 100);
    ASSERT_TRUE(read.Rest);
    ReadDocumentRest(read, dir.Path("text.txt"));
    EXPECT_EQ(read.Bytes, text);

    // Not text past its start: found by the rest's read.
    WriteBytes(dir.Path("binary"), text + QByteArray(1, '\0') + text);
    read = ReadDocumentStart(dir.Path("binary"), 100);
    ASSERT_TRUE(read.Rest);
    try {
        ReadDocumentRest(read, dir.Path("binary"));
        ADD_FAILURE() << "read as text";
    } catch (const EDralError& e) {
        EXPECT_TRUE(e.Message().endsWith("It is not a text file.")) << e.Message().toStdString();
    }
    // ... and by the start's, when it is there.
    EXPECT_THROW(ReadDocumentStart(dir.Path("binary"), 20000), EDralError);
}
