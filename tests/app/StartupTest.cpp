// Starts the built program from a fresh program folder and checks what it
// writes and how it ends.
#include "TestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Starts the program with the folder's environment and working directory. The destructor kills it
// if it is still running, so a failing test leaves no process behind.
class TRunningProgram {
public:
    TRunningProgram(const TProgramFolder& folder, const QString& program,
                    const QStringList& arguments = {}) {
        FProcess.setProcessEnvironment(ProgramEnvironment(folder.Folder()));
        FProcess.setWorkingDirectory(folder.Folder());
        FProcess.start(program, arguments);
        // A failed start is recorded but does not stop construction; later waits on the process
        // then fail.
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
    // Gives 0 unless exactly one matching lock file exists. It also gives 0 when the file cannot
    // be opened or its first line is not a number, so callers can treat 0 as no running instance.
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
    // Waiting for both the configuration and the pid ensures the first instance has finished
    // starting before any second start.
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
    // A tiny script stands for the old program; its bytes differ from the new program's, so the
    // content check shows the replacement took place.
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
    // The configuration goes by the program's name, so the copy's name yields no file of its own.
    EXPECT_FALSE(QFileInfo::exists(folder.Path("__patched_dral.ini")));
    ::kill(pid_t(RunningPid(folder)), SIGKILL);
}

namespace {
// The defaults, exit code -1 and crashed, are what RunToEnd returns when the program does not end
// in time.
struct TFinished {
    int ExitCode = -1;
    bool Crashed = true;
    QByteArray Out, Err;
};

TFinished RunToEnd(const TProgramFolder& folder, const QStringList& arguments,
                   const QMap<QString, QString>& environment) {
    QProcessEnvironment env = ProgramEnvironment(folder.Folder());
    // A null value removes the variable, and any other value sets it; noDisplay uses null to unset
    // DISPLAY and WAYLAND_DISPLAY.
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder.Folder());
    process.start(folder.CopyProgram(), arguments);
    TFinished result;
    // On a timeout the process is killed and the defaults are returned, so every check on the
    // result fails.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.ExitCode = process.exitCode();
    result.Crashed = process.exitStatus() != QProcess::NormalExit;
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}
} // namespace

// --help and --version are answered from a terminal without a desktop session,
// and with one they are not taken for a file name.
TEST(Startup, HelpAndVersionAreAnsweredWithOrWithoutADisplay) {
    // noDisplay forces the X11 platform with no display to connect to; offscreen needs none.
    const QMap<QString, QString> noDisplay = {
        {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};
    const QMap<QString, QString> offscreen = {{"QT_QPA_PLATFORM", "offscreen"}};
    const struct {
        QStringList Arguments;
        QByteArray Expected;
    } cases[] = {
        {{"--help"}, "Usage: dral [OPTION]... [--] [FILE]\n"},
        {{"-h"}, "Usage: dral"},
        {{"--version"}, "dral 0.1.0.0\n"},
        {{"story.txt", "-v"}, "dral 0.1.0.0\n"},
    };
    // A fresh folder for each case and environment lets the missing-configuration check see only
    // that run.
    for (const auto& environment : {noDisplay, offscreen}) {
        for (const auto& c : cases) {
            TProgramFolder folder;
            const TFinished run = RunToEnd(folder, c.Arguments, environment);
            const std::string what = c.Arguments.join(' ').toStdString() + " under " +
                                     environment.value("QT_QPA_PLATFORM").toStdString();
            EXPECT_FALSE(run.Crashed) << what;
            EXPECT_EQ(run.ExitCode, 0) << what;
            // Only a prefix is compared, so "-h" needs just the usage line; "story.txt -v" shows
            // that an option after a file name is still read.
            EXPECT_TRUE(run.Out.startsWith(c.Expected)) << what << ": " << run.Out.toStdString();
            // Nothing of a start: no configuration written.
            EXPECT_FALSE(QFileInfo::exists(folder.Path("dral.ini"))) << what;
        }
    }
}

// Without a display the program ends with one line and exit code 1, not with
// the toolkit's abort; an unknown option is refused with exit code 2.
TEST(Startup, NoDisplayAndUnknownOptionsEndWithAClearLine) {
    const struct {
        QStringList Arguments;
        QMap<QString, QString> Environment;
        int ExitCode;
        QByteArray Err;
    } cases[] = {
        {{},
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}},
         1,
         "dral: cannot open a display: DISPLAY is not set\n"},
        {{"story.txt"},
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":97531"}, {"WAYLAND_DISPLAY", QString()}},
         1,
         "dral: cannot open a display: \":97531\" cannot be opened\n"},
        {{"--frobnicate"},
         {{"QT_QPA_PLATFORM", "offscreen"}},
         2,
         "dral: unknown option '--frobnicate'\nTry 'dral --help' for more information.\n"},
    };
    // Standard error must match exactly, with nothing of the toolkit's own messages added.
    for (const auto& c : cases) {
        TProgramFolder folder;
        const TFinished run = RunToEnd(folder, c.Arguments, c.Environment);
        const std::string what = c.Arguments.join(' ').toStdString();
        EXPECT_FALSE(run.Crashed) << what;
        EXPECT_EQ(run.ExitCode, c.ExitCode) << what;
        EXPECT_EQ(run.Err, c.Err) << what;
        EXPECT_FALSE(QFileInfo::exists(folder.Path("dral.ini"))) << what;
    }
}
