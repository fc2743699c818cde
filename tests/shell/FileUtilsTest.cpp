/*
 * Checks the helpers in shell/FileUtils: string prefix and trimming, accent folding, copying and
 * forced deletion of files in a per-test TProgramFolder, temp file creation, saving a resource,
 * and turning a pipe-separated filter into the toolkit's form. It also repeats the chooser,
 * key-state and error-report checks, with every question answered by TScriptedQuestions.
 */
#include "shell/FileUtils.h"
#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "shell/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

// StartsWith is case-sensitive and an empty prefix matches; DropFirst and DropLast accept counts
// from 0 up to the full length, where the result is empty.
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

// Only letters with a diacritic on a plain base are folded; ñ, Ñ and ß stay, while the ordinal
// signs become plain a and o.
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

// With true as the last argument the copy refuses to replace an existing target and leaves it as
// it was; with false it replaces it, and the owner's execute bit set on the source must carry
// over.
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
    // A missing source fails without creating the target.
    EXPECT_FALSE(CopyFileTo(dir.Path("missing"), dir.Path("c"), false));
    EXPECT_FALSE(QFileInfo::exists(dir.Path("c")));
}

TEST(FileUtils, DeleteFileForced) {
    TProgramFolder dir;
    const QString f = dir.Path("x");
    WriteBytes(f, "1");
    // The file is left read-only for the owner, and the forced delete still removes it; a later
    // call on the file that is already gone returns true.
    QFile::setPermissions(f, QFileDevice::ReadOwner);
    EXPECT_TRUE(DeleteFileForced(f, false));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(DeleteFileForced(f, true)); // already gone

    // A file in a folder that refuses deletion: the bounded retry gives up.
    if (geteuid() != 0) {
        // Root ignores folder permissions, which is why this part is skipped for it. Taking write
        // away from the folder blocks removing f, and the last argument, 50, bounds the retry.
        const QString locked = dir.Path("locked");
        QDir().mkdir(locked);
        WriteBytes(locked + "/f", "1");
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(DeleteFileForced(locked + "/f", true, 50));
        // Write is given back so the folder and its file can be removed afterwards.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
}

TEST(FileUtils, TempFileAndResource) {
    // MakeTempFileName creates an empty file rather than only picking a name, and the name begins
    // with a tilde.
    const QString temp = MakeTempFileName();
    QFileInfo info(temp);
    EXPECT_TRUE(info.exists());
    EXPECT_TRUE(info.fileName().startsWith('~'));
    EXPECT_EQ(info.size(), 0);

    // A missing resource leaves no file behind.
    SaveResourceToFile("nothing", "here", temp);
    // The file that already existed is removed rather than left empty.
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(FileUtils, FileTypesToFilter) {
    // Each description|pattern pair becomes one entry, and the entries are joined by ";;". A
    // description that already has parentheses is kept, with *.* turned into *. A bare description
    // gets its patterns added in parentheses, with ";" replaced by spaces.
    EXPECT_EQ(FileTypesToFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
              "Text files (*.txt);;All files (*)");
    EXPECT_EQ(FileTypesToFilter("Sounds|*.wav;*.ogg"), "Sounds (*.wav *.ogg)");
}

TEST(FileUtils, ChoosersGoThroughQuestions) {
    TScriptedQuestions q;
    TProgramFolder dir;
    // The answers are used one per AskSaveFileName call; the bare name gains .txt and story.md
    // keeps its own extension.
    q.SaveFiles.push_back({true, dir.Path("story")});
    q.SaveFiles.push_back({true, dir.Path("story.md")});
    q.SaveFiles.push_back({false, {}});
    q.OpenFiles.push_back({true, dir.Path("novel.txt")});

    QString name = "start.txt";
    ASSERT_TRUE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.txt")); // the default extension is added
    EXPECT_EQ(q.FileNamesOffered.value(0), "start.txt");
    EXPECT_EQ(q.FileFilters.value(0), "Text files (*.txt);;All files (*)");
    ASSERT_TRUE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.md"));
    EXPECT_FALSE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.md")); // cancelling leaves the name alone

    QString opened;
    ASSERT_TRUE(AskOpenFile("Open", opened));
    EXPECT_EQ(opened, dir.Path("novel.txt"));
}

TEST(FileUtils, KeyStateSeam) {
    SetKeyStateForTesting(Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlDown());
    EXPECT_FALSE(IsShiftDown());
    SetKeyStateForTesting(Qt::ShiftModifier);
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_TRUE(IsShiftDown());
    // Releases the forced modifier state for later tests.
    SetKeyStateForTesting(std::nullopt);
}

TEST(GeneralErrorReport, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn) {
    TScriptedQuestions q;
    q.Buttons = {QMessageBox::Ok, QMessageBox::Ok};
    // Each throw is answered by one of the two queued Oks; after becoming true shows the loop went
    // on.
    QTimer::singleShot(0, [] { throw EDralError("Cannot create file \"x\". Disk full"); });
    QTimer::singleShot(0, [] { throw std::runtime_error("plain failure"); });
    bool after = false;
    QTimer::singleShot(0, [&] { after = true; });
    EXPECT_EVENTUALLY(after, 2000);
    EXPECT_EQ(q.Asked, QStringList({"Cannot create file \"x\". Disk full", "plain failure"}));
}
