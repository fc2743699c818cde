/*
 * Checks how TAppInfo splits a program path into its folder (kept with a trailing slash) and file
 * name, and shortens a four-part version to three parts. It also checks how a copy whose name
 * starts with __patched_ replaces the program file, and which of the two programs removes that
 * copy afterwards.
 */
#include "base/AppInfo.h"
#include "TestUtils.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppInfo, PathsAndShortVersion) {
    const TAppInfo info("/opt/tools/dral/dral", "1.0.2.0");
    EXPECT_EQ(info.ProgramPath, "/opt/tools/dral/dral");
    EXPECT_EQ(info.ProgramFolder, "/opt/tools/dral/");
    EXPECT_EQ(info.ProgramFileName, "dral");
    EXPECT_EQ(info.ShortVersion, "1.0.2");
    // A program at the root keeps "/" as its folder; ShortVersionOf leaves one-part and empty
    // versions as they are.
    EXPECT_EQ(TAppInfo("/dral", "").ProgramFolder, "/");
    EXPECT_EQ(ShortVersionOf("7"), "7");
    EXPECT_EQ(ShortVersionOf(""), "");
}

TEST(AppInfo, PatchedCopyReplacesProgramAndIsDeletedLater) {
    TProgramFolder dir;
    WriteBytes(dir.Path("dral"), "old program");
    WriteBytes(dir.Path("__patched_dral"), "new program");
    QFile::setPermissions(dir.Path("__patched_dral"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The ordinary program finds nothing to do but the leftover.
    const TAppInfo plain(dir.Path("dral"), "1.0");
    // Run from the ordinary program, ReplaceProgramFile returns an empty path and changes nothing.
    EXPECT_EQ(ReplaceProgramFile(plain), "");

    const TAppInfo patched(dir.Path("__patched_dral"), "1.0");
    EXPECT_EQ(ReplaceProgramFile(patched), dir.Path("dral"));
    EXPECT_EQ(ReadBytes(dir.Path("dral")), "new program");
    EXPECT_TRUE(QFileInfo(dir.Path("dral")).isExecutable());

    // A copy never looks for "__patched___patched_..."; the program removes its copy.
    EXPECT_TRUE(DeleteLeftoverCopy(patched));
    EXPECT_TRUE(QFileInfo::exists(dir.Path("__patched_dral")));
    EXPECT_TRUE(DeleteLeftoverCopy(plain));
    EXPECT_FALSE(QFileInfo::exists(dir.Path("__patched_dral")));
}
