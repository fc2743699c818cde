// Portable and installed copies: where each finds its data and keeps its files.
#include "base/ProgramFolders.h"
#include "TestUtils.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Points XDG_CONFIG_HOME (and HOME) somewhere for one test.
class ProgramFolders : public testing::Test {
protected:
    void SetUp() override {
        FOldConfig = qgetenv("XDG_CONFIG_HOME");
        FOldHome = qgetenv("HOME");
        qputenv("XDG_CONFIG_HOME", Dir.Path("cfg").toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", FOldConfig);
        qputenv("HOME", FOldHome);
    }
    void MakeFolders(std::initializer_list<const char*> folders) {
        for (const char* folder : folders)
            ASSERT_TRUE(QDir().mkpath(Dir.Path(folder))) << folder;
    }

    TProgramFolder Dir;

private:
    QByteArray FOldConfig, FOldHome;
};

TEST_F(ProgramFolders, AnInstalledCopyIsABinFolderWithItsDataBesideOrAFolderItCannotWrite) {
    MakeFolders({"usr/bin", "usr/share/dral", "opt/bin", "opt/share", "build/bin", "share/dral",
                 "local/bin", "local/share"});
    WriteBytes(Dir.Path("local/share/dral"), "a file, not the data folder");
    const std::pair<const char*, bool> cases[] = {
        {"usr/bin", true},         {"usr/bin/", true},
        {"opt/bin", false},        // no share/dral beside it: an unpacked archive
        {"local/bin", false},      // share/dral is no folder
        {"build", false},          // the build folder
        {"share/dral", false},     // a folder of another name with data in it
        {"missing/bin", true},     // cannot be written
        {"usr/share/dral", false}, // data, not program, but writable and not bin
    };
    for (const auto& [folder, installed] : cases)
        EXPECT_EQ(IsInstalledCopy(Dir.Path(folder)), installed) << folder;
}

TEST_F(ProgramFolders, DataUnderSharePerUserFilesInTheConfigurationFolder) {
    MakeFolders({"usr/bin", "usr/share/dral", "build"});
    EXPECT_EQ(InstalledDataFolder(Dir.Path("usr/bin")), Dir.Path("usr/share/dral/"));
    EXPECT_EQ(InstalledDataFolder(Dir.Path("usr/bin/")), Dir.Path("usr/share/dral/"));

    EXPECT_EQ(UserConfigFolder(), Dir.Path("cfg/dral/"));
    EXPECT_EQ(UserFilesFolder(Dir.Path("usr/bin")), Dir.Path("cfg/dral/"));
    EXPECT_EQ(UserFilesFolder(Dir.Path("build")), Dir.Path("build/"));
    EXPECT_EQ(UserFilesFolder(Dir.Path("build/")), Dir.Path("build/"));

    // Unset or relative, the variable gives way to ~/.config.
    qputenv("HOME", Dir.Path("home").toUtf8());
    for (const char* value : {"", "relative/cfg"}) {
        qputenv("XDG_CONFIG_HOME", value);
        EXPECT_EQ(UserConfigFolder(), Dir.Path("home/.config/dral/")) << value;
        EXPECT_EQ(UserFilesFolder(Dir.Path("usr/bin")), Dir.Path("home/.config/dral/")) << value;
    }
}

} // namespace
