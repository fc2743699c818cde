// The interface language of the main window: the language command, the
// catalogue bound at start, and what a switch changes at once.
#include "MainWindowFixture.h"
#include "settings/ApplyLanguage.h"
#include "settings/FormLanguage.h"
#include "shell/FormEncoding.h"
#include "shell/FormRecentFiles.h"
#include "statistics/FormAlarm.h"
#include "statistics/FormCount.h"
#include "statistics/FormStatistics.h"
#include "statistics/PanelStats.h"
#include "statistics/Statistics.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Each test first places catalogues and a configuration in Folder, then starts the window. It
// drives Ctrl+L through dialog handlers queued in Questions before the key is sent.
class LanguageCommandTest : public MainWindowTest {
public:
    void TearDown() override {
        // The base teardown runs first. Binding an empty name afterwards drops whatever catalogue
        // the test bound, so no translation leaks into the next test.
        MainWindowTest::TearDown();
        BindCatalogue(QString()); // the next test starts in English
    }
    // Puts a catalogue made by the build beside the program.
    void Install(const QString& language, const QString& as = QString()) {
        // `as` installs a built catalogue under another file name. For example, Install("spanish",
        // "Spanish") writes Spanish.lang holding the Spanish texts.
        const QString target = Folder.Path((as.isEmpty() ? language : as) + ".lang");
        // QFile::copy refuses to overwrite, so installing the same target twice in one test fails
        // here.
        ASSERT_TRUE(QFile::copy(BuiltCatalogue(language), target));
    }
    // The configuration file of a first start, with another language.
    void StoreLanguage(const QString& language) {
        QByteArray ini = DefaultConfigBytes();
        // This only takes effect if the default configuration holds exactly "Language=english";
        // otherwise the file is written unchanged.
        ini.replace("Language=english", "Language=" + language.toUtf8());
        WriteBytes(Folder.Path("dral.ini"), ini);
    }
    QByteArray StoredLanguageLine() {
        const QByteArray ini = ReadBytes(Folder.Path("dral.ini"));
        const qsizetype at = ini.indexOf("Language=");
        // This cuts from "Language=" up to the following CRLF. For example,
        // "...\r\nLanguage=german\r\n..." gives "Language=german".
        return ini.mid(at, ini.indexOf("\r\n", at) - at);
    }
    // Ctrl+L, picking the item shown as `shown`; gives the items offered.
    QStringList ChooseLanguage(const QString& shown, bool ok = true) {
        QStringList offered;
        // The handler must be queued before the key, because the dialog opened by Ctrl+L takes it
        // from the queue. `offered` is captured by reference and is filled while Key runs.
        Questions.Dialogs.push_back([&, shown, ok](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmLanguage&>(d);
            for (int i = 0; i < dialog.cbLanguages->count(); ++i)
                offered << dialog.cbLanguages->itemText(i);
            // findText gives -1 for a name not in the list, which leaves no item selected.
            dialog.cbLanguages->setCurrentIndex(dialog.cbLanguages->findText(shown));
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        Key(Qt::Key_L, Qt::ControlModifier);
        // An empty queue shows that the dialog appeared and used the handler.
        EXPECT_TRUE(Questions.Dialogs.empty()) << "the language dialog was not shown";
        return offered;
    }
    QStringList MenuTexts() {
        QStringList texts;
        // Separators are skipped so the list compares against the eight item texts only.
        for (QAction* action : Named<QMenu>("mnuEditor").actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }
    // The button texts of a message box as the program would show it.
    static QStringList BoxButtons() {
        // The box is built here without being shown. Its button texts come from whatever
        // translation is bound at this moment.
        QMessageBox box(QMessageBox::Warning, "Dral", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                box.button(QMessageBox::Cancel)->text()};
    }
};

TEST_F(LanguageCommandTest, SwitchesTheRunningWindowToGermanAndBack) {
    Install("german");
    Install("spanish");
    TfrmMain& w = Start();
    const QStringList english = {"Undo",     "Redo",  "Cut",    "Copy",
                                 "Copy all", "Paste", "Delete", "Select all"};
    ASSERT_EQ(MenuTexts(), english);

    const QStringList offered = ChooseLanguage("German");
    // The first item is the default; the catalogues installed beside the program follow it.
    EXPECT_EQ(offered, QStringList({"Default (English)", "German", "Spanish"}));
    EXPECT_EQ(w.Settings().Language, "german");
    // The choice is written to dral.ini at once, not only when the program ends.
    EXPECT_EQ(StoredLanguageLine(), "Language=german");
    // The window's own menu, a dialog opened now, a question and the
    // toolkit's buttons all speak German.
    EXPECT_EQ(MenuTexts(),
              QStringList({"Rückgängig", "Wiederholen", "Ausschneiden", "Kopieren",
                           "Alles kopieren", "Einfügen", "Löschen", "Alles markieren"}));
    // This dialog is constructed after the switch, so it is created in German.
    EXPECT_EQ(TfrmEncoding().windowTitle(), "Dateiformat");
    EXPECT_EQ(BoxButtons(), QStringList({"&Ja", "&Nein", "Abbrechen"}));
    // Typing makes the document modified, so Ctrl+N asks whether to save. The queued No answers
    // that question without saving.
    Type("x");
    Questions.Buttons.push_back(QMessageBox::No);
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked.last(), "Änderungen speichern, bevor eine neue Datei angelegt wird?");

    // The list is now offered in German, with German marked.
    Questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmLanguage&>(d);
        // The second opening of the dialog is itself in German and marks the current language.
        EXPECT_EQ(dialog.windowTitle(), "Sprache auswählen");
        EXPECT_EQ(dialog.btnCancel->text(), "Abbrechen");
        EXPECT_EQ(dialog.cbLanguages->itemText(0), "Standard (Englisch)");
        EXPECT_EQ(dialog.cbLanguages->currentText(), "German");
        // Index 0 is the default item, which switches back to English.
        dialog.cbLanguages->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(w.Settings().Language, "english");
    EXPECT_EQ(StoredLanguageLine(), "Language=english");
    EXPECT_EQ(MenuTexts(), english);
    EXPECT_EQ(TfrmEncoding().windowTitle(), "File format");
    EXPECT_EQ(BoxButtons(), QStringList({"&Yes", "&No", "Cancel"}));
}

TEST_F(LanguageCommandTest, GermanInfoBarUsesGermanWordsAndSeparators) {
    Install("german");
    StoreLanguage("german");
    QByteArray words;
    // 1234 words are written so the count needs a thousands separator. With German settings it
    // reads "1.234".
    for (int i = 0; i < 1234; ++i)
        words += "wort ";
    WriteBytes(Doc("long.txt"), words);
    TfrmMain& w = Start({Doc("long.txt")});
    // The separators come from the catalogue, not from the system locale.
    EXPECT_EQ(w.Settings().FormatSettings.ThousandSeparator, u'.');
    EXPECT_EQ(w.Settings().FormatSettings.DecimalSeparator, u',');
    // The count is awaited for up to 5000 ms rather than read at once.
    EXPECT_EVENTUALLY(InfoBar().Statistics().startsWith("Wörter: 1.234    Seiten: "), 5000);
    EXPECT_EQ(InfoBar().Important(), "F1 zeigt die Hilfekarte");
    // The clock follows the catalogue's time format (a 24-hour clock).
    EXPECT_EQ(InfoBar().TimeFormat().LongTimeFormat, w.Settings().FormatSettings.LongTimeFormat);
    // A 24-hour format has no AM/PM marker, so no "ap" appears in it.
    EXPECT_FALSE(InfoBar().TimeFormat().LongTimeFormat.contains("ap", Qt::CaseInsensitive));
}

TEST_F(LanguageCommandTest, AStoredNameWithABlankBindsItsFileAndIsWrittenBack) {
    // Spanish texts are installed under the Portuguese file name, so "Deshacer" proves which file
    // was bound.
    Install("spanish", "brazilian_portuguese");
    StoreLanguage("brazilian portuguese");
    TfrmMain& w = Start();
    // The blank in the stored name becomes an underscore in the file name.
    EXPECT_EQ(BoundCatalogue(), Folder.Path("brazilian_portuguese.lang"));
    EXPECT_EQ(MenuTexts().first(), "Deshacer");
    // The normalised name replaces the stored one, both in the settings and in dral.ini.
    EXPECT_EQ(w.Settings().Language, "brazilian_portuguese");
    EXPECT_EQ(StoredLanguageLine(), "Language=brazilian_portuguese");
}

TEST_F(LanguageCommandTest, ACatalogueNamedWithCapitalsIsFoundAndStoredInLowerCase) {
    Install("spanish", "Spanish");
    TfrmMain& w = Start();
    ChooseLanguage("Spanish");
    EXPECT_EQ(w.Settings().Language, "spanish");
    // The file keeps its capitals on disk, while the setting holds the name in lower case.
    EXPECT_EQ(BoundCatalogue(), Folder.Path("Spanish.lang"));
    EXPECT_EQ(MenuTexts().first(), "Deshacer");
    // Its exact name differs from the stored one: the list marks the first item.
    Questions.Dialogs.push_back([](QDialog& d) {
        // "spanish" matches no item exactly, so nothing but the default item is marked.
        EXPECT_EQ(dynamic_cast<TfrmLanguage&>(d).cbLanguages->currentIndex(), 0);
        return int(QDialog::Rejected);
    });
    Key(Qt::Key_L, Qt::ControlModifier);
}

TEST_F(LanguageCommandTest, CancelKeepsTheLanguageAndTheListMarksTheCurrentOne) {
    Install("german");
    Install("spanish");
    StoreLanguage("spanish");
    TfrmMain& w = Start();
    Questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmLanguage&>(d);
        EXPECT_EQ(dialog.cbLanguages->currentText(), "Spanish");
        EXPECT_EQ(dialog.cbLanguages->itemText(0), "Predeterminado (inglés)");
        dialog.cbLanguages->setCurrentIndex(1);
        return int(QDialog::Rejected);
    });
    // With the file removed, the line read below can only come from a new write made by the
    // cancelled command.
    QFile::remove(Folder.Path("dral.ini")); // the command still writes the settings
    Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Questions.Dialogs.empty());
    // Index 1 was picked but the dialog was rejected, so Spanish stays.
    EXPECT_EQ(w.Settings().Language, "spanish");
    EXPECT_EQ(StoredLanguageLine(), "Language=spanish");
    EXPECT_EQ(MenuTexts().first(), "Deshacer");
}

TEST_F(LanguageCommandTest, WithoutCataloguesTheCommandShowsNothing) {
    TfrmMain& w = Start();
    Key(Qt::Key_L, Qt::ControlModifier); // a dialog would fail the scripted questions
    EXPECT_EQ(w.Settings().Language, "english");
    // An empty editor shows the shortcut was taken as a command rather than as typing.
    EXPECT_EQ(Editor().ReadText(), ""); // Ctrl+L types nothing
}

TEST_F(LanguageCommandTest, ARefusedCatalogueIsToldOnceAndTheInterfaceStaysEnglish) {
    QByteArray latin = ReadBytes(BuiltCatalogue("german"));
    // The edit keeps the file's length, so everything after the header stays where it was.
    latin.replace("charset=UTF-8", "charset=ASCII"); // same length: only the header changes
    WriteBytes(Folder.Path("german.lang"), latin);
    StoreLanguage("german");
    Questions.Buttons.push_back(QMessageBox::Ok);
    TfrmMain& w = Start();
    // The message is in English because the refused catalogue is not used for it.
    EXPECT_EQ(Questions.Titles, QStringList({"Localization problem"}));
    EXPECT_EQ(
        Questions.Asked,
        QStringList({"The translation for the language code en (in " + Folder.Path("german.lang") +
                     ") does not have charset=utf-8 in its Content-Type. Translations are "
                     "turned off."}));
    EXPECT_EQ(MenuTexts().first(), "Undo");
    // The separators keep their English defaults.
    EXPECT_EQ(w.Settings().FormatSettings.ThousandSeparator, u',');
    // Applying the settings again (a new document) does not repeat it.
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked.size(), 1);
}

TEST_F(LanguageCommandTest, ADigitAsDecimalSeparatorIsToldOnceAndTheDefaultsKept) {
    QByteArray german = ReadBytes(BuiltCatalogue("german"));
    // This guard makes sure the replacement below really changes the file.
    ASSERT_TRUE(german.contains("Dezimal: ,"));
    // A digit as decimal separator is refused. Only the number format falls back: here both
    // separators keep their English values.
    german.replace("Dezimal: ,", "Dezimal: 0"); // same length
    WriteBytes(Folder.Path("german.lang"), german);
    StoreLanguage("german");
    Questions.Buttons.push_back(QMessageBox::Ok);
    TfrmMain& w = Start();
    EXPECT_EQ(Questions.Titles, QStringList({"Localization problem"}));
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].contains(Folder.Path("german.lang")));
    EXPECT_EQ(w.Settings().FormatSettings.ThousandSeparator, u',');
    EXPECT_EQ(w.Settings().FormatSettings.DecimalSeparator, u'.');
    EXPECT_EQ(MenuTexts().first(), "Rückgängig"); // the rest of the catalogue serves
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Questions.Asked.size(), 1);
}

TEST_F(LanguageCommandTest, ADamagedCatalogueIsNamedInItsMessage) {
    QByteArray damaged = ReadBytes(BuiltCatalogue("german"));
    // Half the file is kept, enough to break the catalogue but still leave a file to read.
    damaged.truncate(damaged.size() / 2);
    WriteBytes(Folder.Path("german.lang"), damaged);
    StoreLanguage("german");
    Questions.Buttons.push_back(QMessageBox::Ok);
    Start();
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].contains(Folder.Path("german.lang")));
    EXPECT_TRUE(Questions.Asked[0].contains("Translations are turned off."));
    EXPECT_EQ(MenuTexts().first(), "Undo");
}

TEST_F(LanguageCommandTest, ALanguageNameNamesACatalogueAndNothingElse) {
    // A catalogue outside the program folder, reached by a path in the name.
    QDir(Folder.Folder()).mkdir("elsewhere");
    // A real, valid catalogue is placed at the path, so only the name's form can be why nothing
    // binds.
    ASSERT_TRUE(QFile::copy(BuiltCatalogue("german"), Folder.Path("elsewhere/evil.lang")));
    StoreLanguage("elsewhere/evil");
    TfrmMain& w = Start();
    // A name holding a path binds no catalogue at all, and the interface stays English.
    EXPECT_TRUE(BoundCatalogue().isEmpty());
    EXPECT_EQ(MenuTexts().first(), "Undo");
    EXPECT_EQ(w.Settings().Language, "elsewhere/evil"); // kept as written
}

// A dialog that is open while the language changes translates itself again.
TEST_F(LanguageCommandTest, OpenDialogsFollowALanguageChange) {
    const QString german = BuiltCatalogue("german");
    // The dialogs are built directly, without the main window, while English is bound.
    TfrmAlarm alarm(10, false, QDateTime());
    TfrmCount count(TfrmCount::cmTarget, 0, cuWords, TTextStatistics{});
    TfrmStatistics statistics;
    TfrmEncoding encoding;
    TfrmRecentFiles recent({Doc("a.txt")});
    TfrmLanguage language;
    // Each case pairs a dialog, a getter for one of its texts, and the text expected in each
    // language.
    const struct {
        QDialog* Dialog;
        std::function<QString()> Text;
        QString English, German;
    } cases[] = {
        {&alarm, [&] { return alarm.btnStop->text(); }, "S&top", "&Anhalten"},
        {&alarm, [&] { return alarm.windowTitle(); }, "Alarm", "Wecker"},
        {&count, [&] { return count.cbUnits->itemText(cuNonSpaces); }, "Non spaces",
         "Nicht-Leerzeichen"},
        {&count, [&] { return count.btnQuit->text(); }, "&Quit", "&Beenden"},
        {&statistics, [&] { return statistics.lblLabelParagraphs->text(); }, "Paragraphs",
         "Absätze"},
        {&statistics, [&] { return statistics.btnClose->text(); }, "Close", "Schließen"},
        {&encoding, [&] { return encoding.cbLineEnding->itemText(tleUnix); }, "Unix", "Unix"},
        {&encoding, [&] { return encoding.btnOK->text(); }, "Change", "Ändern"},
        {&encoding, [&] { return encoding.windowTitle(); }, "File format", "Dateiformat"},
        {&recent, [&] { return recent.windowTitle(); }, "Recent files",
         "Zuletzt geöffnete Dateien"},
        {&language, [&] { return language.btnOK->text(); }, "OK", "OK"},
        {&language, [&] { return language.windowTitle(); }, "Select language", "Sprache auswählen"},
    };
    for (const auto& c : cases) {
        // Showing each dialog puts it in the state a user would see when the language changes.
        c.Dialog->show();
        EXPECT_EQ(c.Text(), c.English);
    }
    // Six units before the switch; the same count is checked after switching back.
    EXPECT_EQ(count.cbUnits->count(), 6);
    // Binding is done directly here, and it must report csLoaded for the checks below to mean
    // anything.
    ASSERT_EQ(BindCatalogue(german).Status, TMoCatalogue::csLoaded);
    for (const auto& c : cases)
        EXPECT_EVENTUALLY(c.Text() == c.German, 2000);
    // The labels of the encoding dialog are not among the cases, so they are gathered from all its
    // QLabel children.
    const auto labels = [&] {
        QStringList texts;
        for (const QLabel* label : encoding.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(labels().contains("Kodierung")) << labels().join(", ").toStdString();
    // Binding an empty name returns every open dialog to English.
    BindCatalogue(QString());
    for (const auto& c : cases)
        EXPECT_EVENTUALLY(c.Text() == c.English, 2000);
    EXPECT_EQ(count.cbUnits->count(), 6); // retranslated, not added to
}

} // namespace
