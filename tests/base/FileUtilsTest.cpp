#include "base/FileUtils.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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
    EXPECT_TRUE(DeleteFileForced(f, false));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(DeleteFileForced(f, true)); // already gone

    // A file in a folder that refuses deletion: the bounded retry gives up.
    if (geteuid() != 0) {
        const QString locked = dir.Path("locked");
        QDir().mkdir(locked);
        WriteBytes(locked + "/f", "1");
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(DeleteFileForced(locked + "/f", true, 50));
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

TEST(FileUtils, FileTypesToFilter) {
    EXPECT_EQ(FileTypesToFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
              "Text files (*.txt);;All files (*)");
    EXPECT_EQ(FileTypesToFilter("Sounds|*.wav;*.ogg"), "Sounds (*.wav *.ogg)");
}
