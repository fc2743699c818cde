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
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class TEnvironment {
public:
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can tell an unset variable from one set to an empty value. FName is kept as a
    // pointer, not copied, so the name must outlive the object; the tests pass string literals.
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

// Prints one line of the form fault case NAME: message "...": OUTCOME; std::endl flushes, so the
// line is written even if a later test crashes.
void Figure(const char* name, const QString& message, const char* outcome) {
    std::cout << "fault case " << name << ": message \"" << message.toStdString() << "\"; "
              << outcome << std::endl;
}

class FaultCase : public MainWindowTest {
public:
    // After the base teardown, undoes the global state that NoAudioDevice, AGarbageCatalogue and
    // NoDictionary change: the sound system, the bound catalogue and the dictionary folders.
    void TearDown() override {
        MainWindowTest::TearDown();
        DoneSounds();
        BindCatalogue(QString());
        UseTestSystemDictionaries();
    }

    // Opens the file, adds text at its end; gives the editor's whole text.
    QString OpenAndAdd(const QString& file, const QString& added) {
        // Key_End without Ctrl goes to the end of the first line. So for a file of The old text.
        // and a newline, the added text lands before that newline, giving The old text. And
        // more.\n. insertPlainText puts the whole text in at once, not key by key.
        Start({file});
        Key(Qt::Key_End);
        Editor().insertPlainText(added);
        EXPECT_TRUE(Window->Session().IsModified());
        return Editor().ReadText();
    }
    // The failed save told exactly why, kept the document modified and its
    // text, and the file as it was; a save elsewhere then keeps the text.
    QString ExpectSaveFailed(const QString& file, const QString& reason, const QString& text,
                             const QByteArray& old,
                             const QStringList& files = {"story.txt", "story.txt.bak"}) {
        Questions.Buttons.push_back(QMessageBox::Ok);
        EXPECT_FALSE(Window->SaveDocument());
        // The last message asked; value() gives an empty string if nothing was asked, so the
        // comparison below fails instead of reading out of range.
        const QString told = Questions.Asked.value(Questions.Asked.size() - 1);
        EXPECT_EQ(told, "Cannot create file \"" + file + "\". " + reason);
        EXPECT_TRUE(Window->Session().IsModified());
        EXPECT_EQ(Editor().ReadText(), text);
        EXPECT_EQ(ReadBytes(file), old);
        // The folder's files must be exactly these, sorted by name; a temporary file or a stray
        // backup left by the failed save makes the list differ.
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), files);
        // A backup that exists must still hold the old text.
        if (files.contains("story.txt.bak")) {
            EXPECT_EQ(ReadBytes(file + ".bak"), old);
        }

        // The rescue goes into the test's document folder, outside the failing mount.
        const QString rescue = Doc("rescued.txt");
        Questions.SaveFiles.push_back({true, rescue});
        Window->SaveDocumentAs();
        EXPECT_FALSE(Window->Session().IsModified());
        // The file holds \n where the editor reports \r\n.
        EXPECT_EQ(QString::fromUtf8(ReadBytes(rescue)), QString(text).replace("\r\n", "\n"));
        return told;
    }
};

} // namespace

TEST_F(FaultCase, AFullDisk) {
    // A 64k file system; the added text is 20 characters times 10000, that is 200000 characters,
    // which cannot fit.
    const auto disk = TMount::SmallDisk(Doc("small"), "64k");
    if (!disk)
        GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    const QString story = Doc("small/story.txt");
    WriteBytes(story, "The old text.\n");
    const QString text = OpenAndAdd(story, QString("A long new chapter. ").repeated(10000));
    // Backups are on, yet the expected listing below has no story.txt.bak.
    ChangeSettings([&](TSettings& s) { s.CreateBackup = true; });
    // The backup is not made before the new text is on the disk: a failed
    // save leaves none behind.
    const QString told =
        ExpectSaveFailed(story, "No space left on device", text, "The old text.\n", {"story.txt"});
    Figure("full disk", told,
           "document kept modified, text in the editor, old file whole, no new backup, no "
           "temporary file left");
}

TEST_F(FaultCase, AFullDiskDuringAnAutoSaveWhileTyping) {
    const auto disk = TMount::SmallDisk(Doc("small"), "64k");
    if (!disk)
        GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    const QString story = Doc("small/story.txt");
    WriteBytes(story, "The old text.");
    // Whatever space is left is taken.
    {
        // Fills the disk in 4096-byte blocks until a write comes up short; Unbuffered sends each
        // block straight to the file, and the scope closes it.
        QFile filler(Doc("small/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    TfrmMain& w = Start({story});
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 1;
        s.CreateBackup = true;
    });
    Key(Qt::Key_End, Qt::ControlModifier);
    // Every Enter saves, every save fails; the typing goes on.
    for (int i = 0; i < 3; ++i) {
        Type(" a");
        Key(Qt::Key_Return);
        Type("Second");
    }
    // No box at any of the failed auto-saves.
    EXPECT_TRUE(Questions.Asked.isEmpty());
    const QString shown = InfoBar().Important();
    EXPECT_EQ(shown, "Not saved automatically: Cannot create file \"" + story +
                         "\". No space left on device");
    // Three rounds of " a", Return and Second give this text, with the editor's \r\n line ends.
    EXPECT_EQ(Editor().ReadText(), "The old text. a\r\nSecond a\r\nSecond a\r\nSecond");
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_EQ(ReadBytes(story), "The old text.");
    // Only the filler and the old file remain: no backup and no temporary file from the failed
    // saves.
    EXPECT_EQ(QDir(Doc("small")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"filler", "story.txt"}));
    // Space again: the writer's save writes every word.
    ASSERT_TRUE(QFile::remove(Doc("small/filler")));
    // Ctrl+S now has space and writes the whole text.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_EQ(ReadBytes(story), "The old text. a\nSecond a\nSecond a\nSecond");
    Figure("full disk during auto-save while typing", shown,
           "no box, told in the info bar, every key typed, saved once there was space");
}

TEST_F(FaultCase, ANameMadeALinkToAnotherFile) {
    const QString story = Doc("d.txt");
    const QString chapter2 = Doc("chapter2.txt");
    WriteBytes(story, "Draft.");
    WriteBytes(chapter2, "Chapter two, finished.");
    TfrmMain& w = Start({story});
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" More.");
    ASSERT_TRUE(QFile::remove(story));
    ASSERT_TRUE(QFile::link("chapter2.txt", story));
    Questions.Buttons.push_back(QMessageBox::Yes);
    EXPECT_TRUE(w.SaveDocument());
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].contains("\"" + chapter2 + "\""));
    EXPECT_EQ(ReadBytes(chapter2), "Chapter two, finished.");
    EXPECT_FALSE(QFileInfo(story).isSymLink());
    EXPECT_EQ(ReadBytes(story), "Draft. More.");
    // Reports only the first line of the question, the line that names the target.
    Figure("name made a link", Questions.Asked[0].section(u'\n', 0, 0),
           "asked, naming the link's target; the name saved, the target untouched");
}

TEST_F(FaultCase, NamesAtTheSystemsLimits) {
    // 255 bytes in a folder deep enough that the path is 4095 bytes long.
    QString folder = Folder.Folder();
    // Adds 200-character folders while another one still keeps the path under 3800; each name
    // stays below the 255-byte limit.
    while (folder.size() + 201 < 3800) {
        folder += u'/' + QString(200, u'f');
        ASSERT_TRUE(QDir().mkdir(folder));
    }
    // The loop stops with the path between 3599 and 3799 characters, and this folder brings it to
    // exactly 3839. For example, from 3700 it adds the slash and 138 g's. The slash and a 255-byte
    // name then make 4095, and this folder's name is 39 to 239 characters long.
    folder += u'/' + QString(4095 - 256 - folder.size() - 1, u'g');
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString story = folder + u'/' + QString(251, u'n') + ".txt";
    // All characters are ASCII, so the byte count equals the character count.
    ASSERT_EQ(story.toUtf8().size(), 4095);
    WriteBytes(story, "Long.");
    TfrmMain& w = Start({story});
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" Saved.");
    EXPECT_TRUE(w.SaveDocument());
    EXPECT_EQ(ReadBytes(story), "Long. Saved.");
    EXPECT_TRUE(Questions.Asked.isEmpty());

    // One byte more cannot be a name here: saying why, keeping the text.
    const QString tooLong = Doc(QString(252, u'n') + ".txt");
    Type(" Again.");
    // tooLong is 256 bytes, 252 n's and .txt, one more than the 255-byte name saved above.
    Questions.SaveFiles.push_back({true, tooLong});
    Questions.Buttons.push_back(QMessageBox::Ok);
    w.SaveDocumentAs();
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_EQ(Questions.Asked[0], "Cannot create file \"" + tooLong + "\". File name too long");
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_EQ(Editor().ReadText(), "Long. Saved. Again.");
    Figure("name of 255 bytes in a path of 4095 bytes", "(none)", "opened and saved");
    Figure("name of 256 bytes", Questions.Asked[0], "told why, text kept, still modified");
}

TEST_F(FaultCase, ANameThatIsNotUtf8) {
    // 0xDCE9 is a lone low surrogate; the next assertion checks that the file name encoder turns
    // it into the single byte 0xE9.
    const QString story = Folder.Folder() + "/caf" + QChar(0xDCE9) + ".txt";
    const QByteArray raw = EncodeFileName(story);
    ASSERT_TRUE(raw.endsWith("/caf\xe9.txt"));
    {
        // Created through the raw bytes; O_EXCL makes the open fail if such a file already exists.
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        // Five bytes, ending in the same single byte that the name uses.
        ASSERT_EQ(::write(fd, "Caf\xe9.", 5), 5);
        ::close(fd);
    }
    TfrmMain& w = Start({DecodeFileName(raw)});
    EXPECT_TRUE(Questions.Asked.isEmpty()) << Questions.Asked.join("\n").toStdString();
    EXPECT_EQ(Editor().ReadText(), u"Café."_qs);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" Open.");
    EXPECT_TRUE(w.SaveDocument());
    QFile saved;
    // Reads back through the raw name and a file descriptor, so the check does not depend on
    // decoding the name.
    const int fd = ::open(raw.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(saved.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(saved.readAll(), "Caf\xe9. Open.");
    // The name also survives the round trip through the configuration text.
    EXPECT_EQ(FileNameFromConfigText(FileNameToConfigText(story)), story);
    // The window is closed before the file is removed by its raw bytes.
    Window.reset();
    ::unlink(raw.constData());
    Figure("name that is not UTF-8", "(none)", "opened and saved under its own bytes");
}

TEST_F(FaultCase, AReadOnlyFolder) {
    const QString folder = Doc("docs");
    QDir().mkpath(folder);
    const QString story = folder + "/story.txt";
    WriteBytes(story, "The old text.\n");
    WriteBytes(story + ".bak", "The old text.\n");
    // Mounted read-only after both files exist, so the old file and its backup can be checked as
    // unchanged.
    const auto readOnly = TMount::ReadOnly(folder);
    if (!readOnly)
        GTEST_SKIP() << "cannot mount a read-only folder here (needs root)";
    const QString text = OpenAndAdd(story, " And more.");
    ChangeSettings([&](TSettings& s) { s.CreateBackup = true; });
    // The default listing applies: both story.txt and story.txt.bak must still be there.
    const QString told = ExpectSaveFailed(story, "Existing file " + story + " is not writable",
                                          text, "The old text.\n");
    Figure("read-only folder", told, "document kept modified, text in the editor, old file whole");
}

TEST_F(FaultCase, AConfigurationFileThatCannotBeWritten) {
    // The configuration file sits in the folder that is made read-only, while the document lives
    // in a separate temporary folder, so only the configuration write fails.
    const QString ini = Folder.Path("dral.ini");
    WriteBytes(ini, DefaultConfigBytes());
    QTemporaryDir documents;
    const QString story = documents.filePath("story.txt");
    WriteBytes(story, "The old text.\n");
    const auto readOnly = TMount::ReadOnly(Folder.Folder());
    if (!readOnly)
        GTEST_SKIP() << "cannot mount a read-only folder here (needs root)";

    // The box appears during start, so its answer is queued before OpenAndAdd.
    Questions.Buttons.push_back(QMessageBox::Ok);
    OpenAndAdd(story, " And more.");
    const QString told = "Cannot write the configuration file \"" + ini + "\". Existing file " +
                         ini + " is not writable";
    EXPECT_EQ(Questions.Asked, QStringList({told}));
    // The document itself saves; the same failure is not told at every command.
    EXPECT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(story), "The old text. And more.\n");
    // Ctrl+N is a later command; the question list must still hold only the one message.
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked, QStringList({told}));
    EXPECT_EQ(ReadBytes(ini), DefaultConfigBytes());
    // No temporary file was left beside dral.ini.
    EXPECT_EQ(QDir(Folder.Folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"dral.ini"}));
    Figure("unwritable configuration file", told,
           "told once, the document saved, the old configuration file whole");
}

TEST_F(FaultCase, AConfigurationFileThatCannotBeWrittenAtAStartThatShowsAtOnce) {
    const QString ini = Folder.Path("dral.ini");
    WriteBytes(ini, DefaultConfigBytes());
    const auto readOnly = TMount::ReadOnly(Folder.Folder());
    if (!readOnly)
        GTEST_SKIP() << "cannot mount a read-only folder here (needs root)";
    // The start's write comes once the window shows: nobody asked for it
    // then, and the writer may be typing already.
    Window = std::make_unique<TfrmMain>(QStringList(), nullptr, TfrmMain::TShow::FullScreenAtOnce);
    const QString told = "Cannot write the configuration file \"" + ini + "\". Existing file " +
                         ini + " is not writable";
    // Told in the info bar, not in a box, once the window shows.
    EXPECT_EVENTUALLY(InfoBar().Important() == told, 5000);
    Type("typing goes on");
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "typing goes on");
    EXPECT_EQ(ReadBytes(ini), DefaultConfigBytes());
    Figure("unwritable configuration file at start", told,
           "told in the info bar once the window shows, every key typed");
}

TEST_F(FaultCase, NoAudioDevice) {
    // An audio driver name that SDL cannot find; the old value comes back when the test body ends.
    const TEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    // Sounds start while the variable is set.
    InitSounds();
    TfrmMain& w = Start();
    ASSERT_TRUE(w.Settings().SoundsEnabled);
    Type("typing goes on");
    Key(Qt::Key_Return);
    Type("without sound");
    const QString shown = InfoBar().Important();
    EXPECT_TRUE(shown.startsWith("Sounds are off: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("no-such-driver")) << shown.toStdString();
    EXPECT_TRUE(Questions.Asked.isEmpty()); // typing is not stopped by a box
    EXPECT_EQ(Editor().ReadText(), "typing goes on\r\nwithout sound");
    Figure("no audio device", shown, "shown in the info bar, every key typed, nothing lost");
}

TEST_F(FaultCase, NoDictionary) {
    // Points the system dictionaries at a folder that does not exist.
    SetSystemDictionaryFoldersForTesting(QStringList{Folder.Path("none/")});
    Start();
    Type("Ths sentense stays as typed");
    Questions.Buttons.push_back(QMessageBox::Ok);
    // F7 starts the spelling check, which finds no dictionary and shows one box.
    Key(Qt::Key_F7);
    ASSERT_EQ(Questions.Asked.size(), 1);
    const QString told = Questions.Asked[0];
    // The message names both the fixture's folder and the one set above.
    EXPECT_TRUE(told.contains(Folder.Path("dict/"))) << told.toStdString();
    EXPECT_TRUE(told.contains(Folder.Path("none/"))) << told.toStdString();
    EXPECT_EQ(Editor().ReadText(), "Ths sentense stays as typed");
    EXPECT_TRUE(Window->Session().IsModified());
    Figure("no dictionary", told, "text unchanged, still modified");
}

TEST_F(FaultCase, AGarbageCatalogue) {
    QByteArray garbage;
    // 4096 bytes from a fixed formula, each below 251, so every run writes the same garbage.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) % 251);
    WriteBytes(Folder.Path("german.lang"), garbage);
    QByteArray ini = DefaultConfigBytes();
    // Switches the default configuration to the catalogue just written.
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
    // The editor's menu is in English once translations are turned off.
    EXPECT_EQ(Named<QMenu>("mnuEditor").actions().first()->text(), "Undo"); // in English
    EXPECT_EQ(Editor().ReadText(), text);
    EXPECT_TRUE(Window->SaveDocument());
    EXPECT_EQ(ReadBytes(story), "The old text. And more.\n");
    Figure("broken catalogue", told, "interface in English, the document opened and saved");
}

TEST_F(FaultCase, AGarbageReplacementSound) {
    // The length 33 is given because the literal contains NUL bytes, which would end a plain C
    // string early.
    WriteBytes(Folder.Path("keyany.wav"), QByteArray("RIFF\x10\0\0\0WAVEgarbage, not a sound", 33));
    InitSounds();
    Start();
    const QString shown = InfoBar().Important();
    // The message starts with the name of the broken file.
    EXPECT_TRUE(shown.startsWith("Sounds are off: keyany.wav: ")) << shown.toStdString();
    EXPECT_FALSE(SoundsAvailable());
    Type("typing goes on");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_EQ(Editor().ReadText(), "typing goes on\r\n");
    Figure("broken replacement sound", shown,
           "shown in the info bar, sounds off, every key typed, nothing lost");
}
