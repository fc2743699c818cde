// Faults from outside while a document is being edited: a full disk, a
// read-only folder, a configuration file that cannot be written, no audio
// device, no dictionary, a catalogue and a replacement sound that are garbage.
// Each case shows its message where the user must know and loses nothing:
// the text stays in the editor, the document stays modified when it could not
// be saved, the old file stays whole. Each prints a "fault case" line with the
// message shown (scripts/fault-inject collects them).
//
// Full disks and read-only folders are real file systems mounted for the test
// (root stops at neither); where mounting is not allowed, those are skipped.
#include "MainWindowFixture.h"
#include "TestDictionaries.h"
#include "aids/SpellDictionaries.h"
#include "settings/ApplyLanguage.h"
#include "sound/SoundPlayer.h"
#include "statistics/PanelStats.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <iostream>
#include <memory>

namespace {

// A file system mounted over a folder for one scope.
class TMount {
public:
    // A tmpfs of the given size ("64k").
    static std::unique_ptr<TMount> SmallDisk(const QString& folder, const QString& size) {
        QDir().mkpath(folder);
        if (Run({"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}))
            return std::unique_ptr<TMount>(new TMount(folder));
        return nullptr;
    }
    // The folder itself, bound over itself read-only.
    static std::unique_ptr<TMount> ReadOnly(const QString& folder) {
        if (!Run({"--bind", folder, folder}))
            return nullptr;
        auto mount = std::unique_ptr<TMount>(new TMount(folder));
        if (!Run({"-o", "remount,bind,ro", folder}))
            return nullptr;
        return mount;
    }
    ~TMount() { QProcess::execute("umount", {FFolder}); }
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;

private:
    explicit TMount(QString folder) : FFolder(std::move(folder)) {}
    static bool Run(const QStringList& arguments) {
        QProcess mount;
        mount.start("mount", arguments);
        return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
               mount.exitCode() == 0;
    }
    QString FFolder;
};

// Sets an environment variable for one scope.
class TEnvironment {
public:
    TEnvironment(const char* name, const QByteArray& value)
        : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        qputenv(name, value);
    }
    ~TEnvironment() {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    bool FWasSet;
    QByteArray FOld;
};

void Figure(const char* name, const QString& message, const char* outcome) {
    std::cout << "fault case " << name << ": message \"" << message.toStdString() << "\"; "
              << outcome << std::endl;
}

class FaultCase : public MainWindowTest {
public:
    void TearDown() override {
        MainWindowTest::TearDown();
        DoneSounds();
        BindCatalogue(QString());
        UseTestSystemDictionaries();
    }

    // Opens the file, adds text at its end; gives the editor's whole text.
    QString OpenAndAdd(const QString& file, const QString& added) {
        Start({file});
        Key(Qt::Key_End);
        Editor().insertPlainText(added);
        EXPECT_TRUE(Window->IsModified);
        return Editor().ReadText();
    }
    // The failed save told exactly why, kept the document modified and its
    // text, and the file as it was; a save elsewhere then keeps the text.
    QString ExpectSaveFailed(const QString& file, const QString& reason, const QString& text,
                             const QByteArray& old) {
        Questions.Buttons.push_back(QMessageBox::Ok);
        EXPECT_FALSE(Window->SaveDocument());
        const QString told = Questions.Asked.value(Questions.Asked.size() - 1);
        EXPECT_EQ(told, "Cannot create file \"" + file + "\". " + reason);
        EXPECT_TRUE(Window->IsModified);
        EXPECT_EQ(Editor().ReadText(), text);
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"story.txt", "story.txt.bak"}));
        EXPECT_EQ(ReadBytes(file + ".bak"), old);

        const QString rescue = Doc("rescued.txt");
        Questions.SaveFiles.push_back({true, rescue});
        Window->SaveDocumentAs();
        EXPECT_FALSE(Window->IsModified);
        EXPECT_EQ(QString::fromUtf8(ReadBytes(rescue)), QString(text).replace("\r\n", "\n"));
        return told;
    }
};

} // namespace

TEST_F(FaultCase, AFullDisk) {
    const auto disk = TMount::SmallDisk(Doc("small"), "64k");
    if (!disk)
        GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    const QString story = Doc("small/story.txt");
    WriteBytes(story, "The old text.\n");
    const QString text = OpenAndAdd(story, QString("A long new chapter. ").repeated(10000));
    Window->AppSettings.CreateBackup = true;
    const QString told =
        ExpectSaveFailed(story, "No space left on device", text, "The old text.\n");
    Figure("full disk", told,
           "document kept modified, text in the editor, old file and backup whole, no "
           "temporary file left");
}

TEST_F(FaultCase, AReadOnlyFolder) {
    const QString folder = Doc("docs");
    QDir().mkpath(folder);
    const QString story = folder + "/story.txt";
    WriteBytes(story, "The old text.\n");
    WriteBytes(story + ".bak", "The old text.\n");
    const auto readOnly = TMount::ReadOnly(folder);
    if (!readOnly)
        GTEST_SKIP() << "cannot mount a read-only folder here (needs root)";
    const QString text = OpenAndAdd(story, " And more.");
    Window->AppSettings.CreateBackup = true;
    const QString told = ExpectSaveFailed(story, "Existing file " + story + " is not writable",
                                          text, "The old text.\n");
    Figure("read-only folder", told, "document kept modified, text in the editor, old file whole");
}

TEST_F(FaultCase, AConfigurationFileThatCannotBeWritten) {
    const QString ini = Folder.Path("dral.ini");
    WriteBytes(ini, DefaultConfigBytes());
    QTemporaryDir documents;
    const QString story = documents.filePath("story.txt");
    WriteBytes(story, "The old text.\n");
    const auto readOnly = TMount::ReadOnly(Folder.Folder());
    if (!readOnly)
        GTEST_SKIP() << "cannot mount a read-only folder here (needs root)";

    Questions.Buttons.push_back(QMessageBox::Ok);
    OpenAndAdd(story, " And more.");
    const QString told = "Cannot write the configuration file \"" + ini + "\". Existing file " +
                         ini + " is not writable";
    EXPECT_EQ(Questions.Asked, QStringList({told}));
    // The document itself saves; the same failure is not told at every command.
    EXPECT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(story), "The old text. And more.\n");
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList({told}));
    EXPECT_EQ(ReadBytes(ini), DefaultConfigBytes());
    EXPECT_EQ(QDir(Folder.Folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"dral.ini"}));
    Figure("unwritable configuration file", told,
           "told once, the document saved, the old configuration file whole");
}

TEST_F(FaultCase, NoAudioDevice) {
    const TEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    InitSounds();
    TfrmMain& w = Start();
    ASSERT_TRUE(w.AppSettings.SoundsEnabled);
    Type("typing goes on");
    Key(Qt::Key_Return);
    Type("without sound");
    const QString shown = w.pnlStats->Important();
    EXPECT_TRUE(shown.startsWith("Sounds are off: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("no-such-driver")) << shown.toStdString();
    EXPECT_TRUE(Questions.Asked.isEmpty()); // typing is not stopped by a box
    EXPECT_EQ(Editor().ReadText(), "typing goes on\r\nwithout sound");
    Figure("no audio device", shown, "shown in the info bar, every key typed, nothing lost");
}

TEST_F(FaultCase, NoDictionary) {
    SetSystemDictionaryFoldersForTesting(QStringList{Folder.Path("none/")});
    Start();
    Type("Ths sentense stays as typed");
    Questions.Buttons.push_back(QMessageBox::Ok);
    Key(Qt::Key_F7);
    ASSERT_EQ(Questions.Asked.size(), 1);
    const QString told = Questions.Asked[0];
    EXPECT_TRUE(told.contains(Folder.Path("dict/"))) << told.toStdString();
    EXPECT_TRUE(told.contains(Folder.Path("none/"))) << told.toStdString();
    EXPECT_EQ(Editor().ReadText(), "Ths sentense stays as typed");
    EXPECT_TRUE(Window->IsModified);
    Figure("no dictionary", told, "text unchanged, still modified");
}

TEST_F(FaultCase, AGarbageCatalogue) {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 251);
    WriteBytes(Folder.Path("german.lang"), garbage);
    QByteArray ini = DefaultConfigBytes();
    ini.replace("Language=english", "Language=german");
    WriteBytes(Folder.Path("dral.ini"), ini);
    const QString story = Doc("story.txt");
    WriteBytes(story, "The old text.\n");

    Questions.Buttons.push_back(QMessageBox::Ok);
    const QString text = OpenAndAdd(story, " And more.");
    ASSERT_EQ(Questions.Asked.size(), 1);
    const QString told = Questions.Asked[0];
    EXPECT_TRUE(told.contains(Folder.Path("german.lang"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith("Translations are turned off.")) << told.toStdString();
    EXPECT_EQ(Window->mnuEditor->actions().first()->text(), "Undo"); // in English
    EXPECT_EQ(Editor().ReadText(), text);
    EXPECT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(story), "The old text. And more.\n");
    Figure("broken catalogue", told, "interface in English, the document opened and saved");
}

TEST_F(FaultCase, AGarbageReplacementSound) {
    WriteBytes(Folder.Path("keyany.wav"), QByteArray("RIFF\x10\0\0\0WAVEgarbage, not a sound", 33));
    InitSounds();
    TfrmMain& w = Start();
    const QString shown = w.pnlStats->Important();
    EXPECT_TRUE(shown.startsWith("Sounds are off: keyany.wav: ")) << shown.toStdString();
    EXPECT_FALSE(SoundsAvailable());
    Type("typing goes on");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "typing goes on\r\n");
    Figure("broken replacement sound", shown,
           "shown in the info bar, sounds off, every key typed, nothing lost");
}
