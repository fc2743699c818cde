// Installs the build into a temporary prefix, checks the tree that desktops,
// packages and the program itself look for, and starts the installed program.
#include "TestUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

const QString AppId = QStringLiteral(DRAL_APP_ID);

// `cmake --install` of the build into <folder>/usr; the test fails when it cannot.
QString InstallInto(const TProgramFolder& folder) {
    const QString prefix = folder.Path(QStringLiteral("usr"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(DRAL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(DRAL_BUILD_DIR),
                   QStringLiteral("--prefix"), prefix});
    EXPECT_TRUE(install.waitForFinished(120000));
    EXPECT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    return prefix + u'/';
}

// Every file under a folder, relative to it.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(Install, TreeHoldsTheProgramItsDataTheDesktopEntryIconsAndMetadata) {
    TProgramFolder folder;
    const QString usr = InstallInto(folder);

    EXPECT_TRUE(QFileInfo(usr + "bin/dral").isExecutable());
    for (const char* file : {"share/dral/german.lang", "share/dral/spanish.lang",
                             "share/dral/dictionaries.html", "share/doc/dral/dral-guide.html"})
        EXPECT_TRUE(QFileInfo(usr + file).isFile()) << file;

    // The desktop entry starts the installed program and names the installed icon.
    const QString desktop = usr + "share/applications/" + AppId + ".desktop";
    ASSERT_TRUE(QFileInfo(desktop).isFile());
    QSettings entry(desktop, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Exec").toString().section(u' ', 0, 0), "dral");
    EXPECT_EQ(entry.value("Icon").toString(), AppId);
    EXPECT_EQ(entry.value("Type").toString(), "Application");

    const QString icons = usr + "share/icons/hicolor/";
    EXPECT_TRUE(ReadBytes(icons + "scalable/apps/" + AppId + ".svg").contains("<svg"));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString png =
            icons + QStringLiteral("%1x%1/apps/").arg(size) + AppId + QStringLiteral(".png");
        QImageReader reader(png);
        EXPECT_EQ(reader.format(), "png") << png.toStdString();
        EXPECT_EQ(reader.size(), QSize(size, size)) << png.toStdString();
    }

    const QByteArray metainfo = ReadBytes(usr + "share/metainfo/" + AppId + ".metainfo.xml");
    EXPECT_TRUE(metainfo.contains("<id>" + AppId.toUtf8() + "</id>"));
    EXPECT_TRUE(metainfo.contains(">" + AppId.toUtf8() + ".desktop</launchable>"));

    // Nothing else: a file the build leaves out of the list would reach the
    // package unnoticed.
    QStringList expected = {"bin/dral",
                            "share/applications/" + AppId + ".desktop",
                            "share/doc/dral/dral-guide.html",
                            "share/dral/dictionaries.html",
                            "share/dral/german.lang",
                            "share/dral/spanish.lang",
                            "share/icons/hicolor/scalable/apps/" + AppId + ".svg",
                            "share/man/man1/dral.1",
                            "share/metainfo/" + AppId + ".metainfo.xml"};
    for (int size : {16, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + AppId + ".png";
    expected.sort();
    EXPECT_EQ(FilesUnder(usr), expected);
}

TEST(Install, InstalledProgramKeepsItsConfigurationInTheUsersFolder) {
    TProgramFolder folder;
    const QString usr = InstallInto(folder);
    const QStringList installed = FilesUnder(usr);

    // The environment points XDG_CONFIG_HOME to <folder>/config.
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(folder.Folder()));
    program.setWorkingDirectory(folder.Folder());
    program.start(usr + "bin/dral");
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString ini = folder.Path("config/dral/dral.ini");
    EXPECT_EVENTUALLY(QFileInfo::exists(ini) && ReadBytes(ini) == DefaultConfigBytes(), 15000);
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);

    // Root can write to bin/, yet nothing was written beside the program.
    EXPECT_EQ(FilesUnder(usr), installed);
}

} // namespace
