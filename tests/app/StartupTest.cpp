// Starts the built program from a fresh program folder and checks what it
// writes and how it ends.
#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
class TRunningProgram {
public:
    TRunningProgram(const TProgramFolder& folder, const QString& program,
                    const QStringList& arguments = {}) {
        FProcess.setProcessEnvironment(ProgramEnvironment(folder.Folder()));
        FProcess.setWorkingDirectory(folder.Folder());
        FProcess.start(program, arguments);
        EXPECT_TRUE(FProcess.waitForStarted(5000));
    }
    ~TRunningProgram() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
};

// The pid written in the single-instance lock file of the running program.
qint64 RunningPid(const TProgramFolder& folder) {
    const QStringList locks = QDir(folder.Path("runtime")).entryList({"dral-*.lock"}, QDir::Files);
    if (locks.size() != 1)
        return 0;
    QFile lock(folder.Path("runtime/" + locks.first()));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}
} // namespace

TEST(Startup, FirstStartWritesTheDefaultConfigurationAndASecondStartEnds) {
    TProgramFolder folder;
    const QString program = folder.CopyProgram();
    TRunningProgram first(folder, program);
    const QString ini = folder.Path("dral.ini");
    ASSERT_EVENTUALLY(QFileInfo::exists(ini) && RunningPid(folder) != 0, 15000);
    EXPECT_EQ(ReadBytes(ini), DefaultConfigBytes());

    // A second start, with or without a document, ends at once and leaves the
    // first running.
    for (const QStringList& args : {QStringList(), QStringList{folder.Path("story.txt")}}) {
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment(folder.Folder()));
        second.start(program, args);
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.Process().state(), QProcess::Running);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.Path("story.txt")));
}

TEST(Startup, PatchedCopyReplacesTheProgramAndIsDeletedByIt) {
    TProgramFolder folder;
    WriteBytes(folder.Path("dral"), "#!/bin/sh\nexit 3\n"); // the old program
    const QString patched = folder.CopyProgram("__patched_dral");
    const QByteArray newProgram = ReadBytes(patched);

    QProcess copy;
    copy.setProcessEnvironment(ProgramEnvironment(folder.Folder()));
    copy.start(patched);
    ASSERT_TRUE(copy.waitForFinished(15000));
    EXPECT_EQ(copy.exitCode(), 0);
    EXPECT_EQ(ReadBytes(folder.Path("dral")), newProgram);
    EXPECT_TRUE(QFileInfo(folder.Path("dral")).isExecutable());

    // The relaunched program removes the copy and runs as usual.
    ASSERT_EVENTUALLY(!QFileInfo::exists(patched) && RunningPid(folder) != 0, 15000);
    ASSERT_EVENTUALLY(QFileInfo::exists(folder.Path("dral.ini")), 15000);
    EXPECT_FALSE(QFileInfo::exists(folder.Path("__patched_dral.ini")));
    ::kill(pid_t(RunningPid(folder)), SIGKILL);
}
