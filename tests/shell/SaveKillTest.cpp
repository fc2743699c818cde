// A process killed at random moments while it saves a 1 MiB document again and
// again: after every kill the file on disk is the whole text of the last save
// that finished or of the one in progress, never anything else, and the backup
// is the very first version. Temporary files a kill leaves are counted (they
// are whole texts: a kill between naming and renaming). DRAL_FAULT_SAVES sets the number of saves
// (20 here; scripts/fault-inject runs 100), DRAL_FAULT_SEED the seed of the kill moments (printed,
// to run the same moments again).
#include "SaveVictimText.h"
#include "TestUtils.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>

namespace {

int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

struct TKillFigures {
    int Saves = 0;
    int Runs = 0;
    int Kills = 0;
    int KillsMidSave = 0;
    int FileOld = 0;
    int FileNew = 0;
    int FileOther = 0;
    int BackupIntact = 0;
    int BackupNotYet = 0;
    int BackupWrong = 0;
    int Leftovers = 0;
};

} // namespace

TEST(SaveKill, FileIsAlwaysTheWholeOldOrNewTextAndTheBackupTheFirstVersion) {
    const int saves = EnvironmentNumber("DRAL_FAULT_SAVES", 20);
    const quint32 seed = quint32(
        EnvironmentNumber("DRAL_FAULT_SEED", int(QRandomGenerator::system()->bounded(1 << 30))));
    std::cout << "kill seed " << seed << " (DRAL_FAULT_SEED=" << seed << " repeats it)"
              << std::endl;
    RecordProperty("seed", int(seed));
    QRandomGenerator random(seed);

    TProgramFolder dir;
    QTemporaryDir progressDir; // the victim's steps, beside the document's folder
    const QString progress = progressDir.filePath("progress");
    const QString story = dir.Path("story.txt");
    const QString backup = story + ".bak";
    WriteBytes(story, VictimText(0));
    const QSet<QString> ours{"story.txt", "story.txt.bak"};

    TKillFigures figures;
    figures.Saves = saves;
    int lastSaved = 0;
    int lastBegun = 0; // a save may have got its file in place before its kill
    // The kills fall within about three saves, so the first guess of a save's
    // time comes from saves like the victim's in the same folder: a guess far
    // too long lets a fast machine finish every save before the first kill.
    double saveMicros = 0; // then a running mean of the victim's own saves
    {
        const QString scratch = dir.Path("scratch.txt");
        QElapsedTimer timer;
        for (int n = 1; n <= 3; ++n) {
            timer.start();
            WriteDocumentFile(scratch, VictimText(n), false);
            saveMicros = std::max(saveMicros, double(timer.nsecsElapsed() / 1000));
        }
        QFile::remove(scratch);
    }
    QMap<QString, int> leftovers; // name: the save whose text it holds
    while (lastSaved < saves && figures.Runs < 20 * saves) {
        ++figures.Runs;
        QProcess victim;
        QFile::remove(progress);
        // A run makes three saves at most, so that a victim faster than its
        // watcher cannot run through all the saves between two looks.
        const int runLast = std::min(saves, lastSaved + 3);
        victim.start(QStringLiteral(DRAL_SAVE_VICTIM),
                     {story, QString::number(lastSaved + 1), QString::number(runLast), progress});
        ASSERT_TRUE(victim.waitForStarted(10000)) << victim.errorString().toStdString();
        QByteArray output;
        while (!output.contains("ready\n")) {
            ASSERT_TRUE(victim.waitForReadyRead(10000)) << "the victim never got ready";
            output += victim.readAllStandardOutput();
        }
        victim.write("go\n");
        ASSERT_TRUE(victim.waitForBytesWritten(10000));

        // The kill comes at a random moment in the run's first or second save
        // or just after it, unless the victim has finished by then. The moment
        // is taken from the save's start as the progress file tells it, so it
        // does not hang on how long the victim takes to reach its first save.
        const int target = lastSaved + 1 + int(random.bounded(2));
        const QByteArray begun = "begin " + QByteArray::number(target) + '\n';
        QElapsedTimer timer;
        timer.start();
        while (victim.state() == QProcess::Running && !ReadBytes(progress).contains(begun)) {
            ASSERT_LT(timer.elapsed(), 10000) << "save " << target << " never began";
            victim.waitForFinished(0); // polls
        }
        const qint64 delayNs = qint64(random.bounded(1.5 * saveMicros)) * 1000;
        timer.start();
        while (victim.state() == QProcess::Running && timer.nsecsElapsed() < delayNs) {
            const qint64 leftMs = (delayNs - timer.nsecsElapsed()) / 1000000;
            victim.waitForFinished(int(leftMs)); // 0 near the end: polls
        }
        if (victim.state() == QProcess::Running) {
            ::kill(pid_t(victim.processId()), SIGKILL);
            ASSERT_TRUE(victim.waitForFinished(10000));
        }
        // A victim that had already ended when the signal came is not a kill.
        if (victim.exitStatus() == QProcess::CrashExit)
            ++figures.Kills;
        if (victim.exitStatus() == QProcess::NormalExit) {
            ASSERT_EQ(victim.exitCode(), 0) << victim.readAllStandardError().toStdString();
        }

        bool midSave = false;
        for (const QByteArray& line : ReadBytes(progress).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "begin") {
                ASSERT_EQ(words.value(1).toInt(), lastSaved + 1);
                lastBegun = lastSaved + 1;
                midSave = true;
            } else if (words[0] == "saved") {
                ASSERT_EQ(words.value(1).toInt(), lastSaved + 1);
                lastSaved = words.value(1).toInt();
                saveMicros = 0.8 * saveMicros + 0.2 * words.value(2).toDouble();
                midSave = false;
            }
        }
        if (victim.exitStatus() == QProcess::NormalExit)
            continue; // finished all its saves: checked below

        SCOPED_TRACE("kill " + std::to_string(figures.Kills) + " after save " +
                     std::to_string(lastSaved));
        figures.KillsMidSave += midSave;
        const QByteArray onDisk = ReadBytes(story);
        if (onDisk == VictimText(lastSaved))
            ++figures.FileOld;
        else if (lastBegun > lastSaved && onDisk == VictimText(lastSaved + 1))
            ++figures.FileNew;
        else {
            ++figures.FileOther;
            ADD_FAILURE() << "the file holds neither the old nor the new text (" << onDisk.size()
                          << " bytes, beginning " << onDisk.left(14).toStdString() << ")";
        }
        if (!QFile::exists(backup)) {
            ++figures.BackupNotYet;
            EXPECT_EQ(lastSaved, 0) << "a save finished without leaving the backup";
        } else if (ReadBytes(backup) == VictimText(0)) {
            ++figures.BackupIntact;
        } else {
            ++figures.BackupWrong;
            ADD_FAILURE() << "the backup is not the first version";
        }
        // A kill between the temporary file's naming and its rename leaves
        // it behind; it must be a whole text, never a half-written one.
        for (const QString& name : QDir(dir.Folder()).entryList(QDir::Files | QDir::Hidden)) {
            if (ours.contains(name) || leftovers.contains(name))
                continue;
            const QByteArray bytes = ReadBytes(dir.Path(name));
            const int save = bytes.mid(5, 8).toInt();
            EXPECT_EQ(bytes, VictimText(save))
                << "a half-written file was left: " << name.toStdString();
            leftovers.insert(name, save);
        }
    }
    figures.Leftovers = int(leftovers.size());

    EXPECT_EQ(lastSaved, saves);
    EXPECT_EQ(ReadBytes(story), VictimText(saves));
    EXPECT_EQ(ReadBytes(backup), VictimText(0));
    // The kills did happen, and some of them in the middle of a save.
    EXPECT_GT(figures.Kills, 0);
    EXPECT_GT(figures.KillsMidSave, 0);

    std::cout << "save kill figures: saves " << figures.Saves << ", runs " << figures.Runs
              << ", kills " << figures.Kills << ", kills mid-save " << figures.KillsMidSave
              << ", file after a kill old " << figures.FileOld << " new " << figures.FileNew
              << " other " << figures.FileOther << ", backup the first version "
              << figures.BackupIntact << " not yet made " << figures.BackupNotYet << " wrong "
              << figures.BackupWrong << ", leftover files " << figures.Leftovers << ", mean save "
              << int(saveMicros / 1000) << " ms" << std::endl;
}
