// F7 in the main window: the whole spell check with the real Hunspell and
// en_US, the suggestions dialog answered by clicking and typing.
#include "MainWindowFixture.h"
#include "TestDictionaries.h"
#include "aids/FormSpellSuggestions.h"
#include "aids/SpellCheck.h"
#include "aids/SpellDictionaries.h"
#include "settings/ApplyLanguage.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

namespace {

// Catches what the desktop would open, so that no browser starts.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for the http, https and file schemes, so a URL the program hands to
    // QDesktopServices reaches the Open slot here instead of a browser or file manager; Qt looks
    // the handler up by the name "Open", so that slot must keep its name and stay a slot.
    TUrlCatcher() {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Unregisters all three schemes when the catcher goes out of scope, so later tests get the
    // default handling back instead of a handler pointing at a destroyed object.
    ~TUrlCatcher() override {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL handed over, in call order; the placement test expects exactly one entry.
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

// The completion message; a count of one takes the singular.
QString Complete(const QString& checked, const QString& changed) {
    // Compares with the exact string "1", so only a count of one takes the singular: Complete("5",
    // "2") gives "...5 words checked\n2 words changed", while "1.200" or "0" stay plural; the
    // counts are strings so that locale-formatted numbers can be passed.
    const auto words = [](const QString& n) { return n == "1" ? " word " : " words "; };
    return "Spell checking complete\n\n" + checked + words(checked) + "checked\n" + changed +
           words(changed) + "changed";
}

// Answers are queued in Questions.Dialogs in the order the program will open its dialogs, and each
// answered dialog leaves its word in Shown and the editor's selection in Selected.
class SpellingTest : public MainWindowTest {
protected:
    // Restores the test system dictionary folders first, which a test may replace with
    // SetSystemDictionaryFoldersForTesting; the catalogue is reset only after the base fixture has
    // torn the window down.
    void TearDown() override {
        UseTestSystemDictionaries();
        MainWindowTest::TearDown();
        BindCatalogue(QString()); // the next test starts in English
    }

    // The next suggestions dialog: shown, recorded, then answered by act.
    void Answer(std::function<void(TfrmSpellSuggestions&)> act) {
        // The queued handler runs when the program opens its next dialog, and its return value
        // stands for that dialog's result.
        Questions.Dialogs.push_back([this, act](QDialog& d) {
            // A pointer cast, so a different dialog arriving in this place gives null and a
            // recorded failure instead of an exception; answering it with saCancel ends the run.
            auto* dialog = dynamic_cast<TfrmSpellSuggestions*>(&d);
            if (!dialog) {
                ADD_FAILURE() << "not the suggestions dialog";
                return int(saCancel);
            }
            // The dialog is shown so that simulated clicks and keys reach its widgets, and so that
            // isVisible can tell afterwards whether the answer closed it.
            dialog->show();
            // Both are recorded before act runs, so they show what the program presented, not what
            // the answer changed.
            Shown << dialog->WrongWord;
            Selected << Editor().SelectedText();
            act(*dialog);
            EXPECT_FALSE(dialog->isVisible()) << "the answer did not close the dialog";
            // result() holds the code set when the button or key closed the dialog.
            return dialog->result();
        });
    }
    // A real mouse click through QTest, so the button reacts as it would to the writer.
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A pointer to member lets a test name the button before any dialog exists; d.*button picks it
    // from the actual dialog when it opens.
    void Click(QPushButton* TfrmSpellSuggestions::*button) {
        Answer([button](TfrmSpellSuggestions& d) { Click(d.*button); });
    }
    // Writes a correction into the word box and presses the button.
    void Change(const QString& text, QPushButton* TfrmSpellSuggestions::*button) {
        Answer([text, button](TfrmSpellSuggestions& d) {
            d.edWrongWord->setText(text);
            Click(d.*button);
        });
    }

    // F7 on a document with that text; the completion message is expected
    // unless told otherwise.
    void Check(const QString& text, bool completes = true) {
        // The window is started only on first use, so a test can write dictionary files before it,
        // and later Check calls in the same test reuse the same window and its "Omit all" words.
        if (!Window)
            Start();
        Editor().SetText(text);
        // After this, IsModified shows only whether the spell check itself changed the text.
        Window->MarkUnmodified(); // as a document just opened
        RunF7(completes);
    }
    // With completes set, one Ok is queued for the completion message; afterwards both queues must
    // be empty, which proves that every queued dialog was used and, when expected, the message
    // appeared.
    void RunF7(bool completes = true) {
        if (completes)
            Questions.Buttons.push_back(QMessageBox::Ok);
        Key(Qt::Key_F7);
        EXPECT_TRUE(Questions.Dialogs.empty()) << "dialogs left unanswered";
        EXPECT_TRUE(Questions.Buttons.empty()) << "no completion message";
    }
    QString Message() const {
        return Questions.Asked.isEmpty() ? QString() : Questions.Asked.last();
    }
    // The program's own dictionary folder, where user.dic and extra dictionaries are written.
    QString DictFolder() const { return Folder.Path("dict/"); }

    QStringList Shown;    // the words the dialogs showed
    QStringList Selected; // the editor's selection while each was shown
};

// Five words are checked and two changed; each change is a separate undo step, undone latest
// first.
TEST_F(SpellingTest, TwoMisspellingsChangedAreReportedAndCanBeUndone) {
    Answer([](TfrmSpellSuggestions& d) {
        QStringList suggestions;
        for (int i = 0; i < d.lbSuggestions->count(); ++i)
            suggestions << d.lbSuggestions->item(i)->text();
        EXPECT_TRUE(suggestions.contains("This")) << suggestions.join(", ").toStdString();
        d.edWrongWord->setText("This");
        Click(d.bch);
    });
    // The correction typed, and Enter.
    Answer([](TfrmSpellSuggestions& d) {
        QTest::keyClicks(d.edWrongWord, "test");
        QTest::keyClick(d.edWrongWord, Qt::Key_Return);
    });
    Check("Ths text has a\r\ntset.");
    EXPECT_EQ(Shown, QStringList({"Ths", "tset"}));
    EXPECT_EQ(Selected, QStringList({"Ths", "tset"}));
    EXPECT_EQ(Editor().ReadText(), "This text has a\r\ntest.");
    EXPECT_EQ(Message(), Complete("5", "2"));
    // The line break counts as one position here: "This text has a" takes 15, the break 1 and
    // "test" 4, so the caret ends at 20.
    EXPECT_EQ(Editor().SelStart(), 20); // after the last word shown
    EXPECT_EQ(Editor().SelLength(), 0);
    EXPECT_TRUE(Window->Session().IsModified());

    Editor().Undo();
    EXPECT_EQ(Editor().ReadText(), "This text has a\r\ntset.");
    Editor().Undo();
    EXPECT_EQ(Editor().ReadText(), "Ths text has a\r\ntset.");
}

TEST_F(SpellingTest, DigitsContractionsAndHyphensAreNotReported) {
    // Eight words are counted, yet none is shown and the text is left unmodified.
    Check("isn't don’t abc123 1990s 12 well-known\r\nI");
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_EQ(Message(), Complete("8", "0"));
    EXPECT_FALSE(Window->Session().IsModified());

    // Empty text and text with no letters both finish with zero counts and still show the
    // completion message.
    Check("");
    EXPECT_EQ(Message(), Complete("0", "0"));
    Check(" ... -- \r\n\r\n!");
    EXPECT_EQ(Message(), Complete("0", "0"));
}

TEST_F(SpellingTest, AccentedAndNonLatinWordsAreCheckedWhole) {
    // One "Omit once" for each of the three unknown words; "yes" is in en_US, which makes four
    // words checked.
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Check("café λόγος 日本語 yes");
    EXPECT_EQ(Shown, QStringList({"café", "λόγος", "日本語"}));
    EXPECT_EQ(Selected, Shown);
    EXPECT_EQ(Message(), Complete("4", "0"));

    // The same words in a dictionary of their own, here in UTF-8.
    QDir().mkpath(DictFolder());
    // "SET UTF-8" declares the encoding of the word list; the first line of the .dic is its entry
    // count, 3.
    WriteBytes(DictFolder() + "xx_TEST.aff", "SET UTF-8\n");
    WriteBytes(DictFolder() + "xx_TEST.dic", "3\ncafé\nλόγος\nyes\n");
    ChangeSettings([&](TSettings& s) { s.SpellDictionary = "xx_TEST"; });
    Shown.clear();
    Check("café λόγος yes");
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(", ").toStdString();
}

TEST_F(SpellingTest, IgnoredAndUserWordsAreSkippedInAnyLetterCase) {
    QDir().mkpath(DictFolder());
    // A user dictionary that is not UTF-8 and mixes CRLF and LF line ends; its entries still match
    // words written in capitals.
    const QByteArray userDic = "Dralworth\r\nZ\xfcrichberg\n"; // Windows-1252
    WriteBytes(DictFolder() + "user.dic", userDic);
    Click(&TfrmSpellSuggestions::btnOmitAll);
    // "Omit all" on the first "Blorf" covers the two other spellings in the same run: six words
    // are checked and only one is shown.
    Check("DRALWORTH dralworth ZÜRICHBERG Blorf blorf BLORF");
    EXPECT_EQ(Shown, QStringList({"Blorf"}));
    EXPECT_EQ(Message(), Complete("6", "0"));

    // "Omit all" lasts until the program ends, across runs and documents.
    Window->MarkUnmodified();
    Window->NewDocument();
    // Shown is not cleared, so it staying at one entry means no dialog appeared for "bLORF"; with
    // no answer queued, a dialog here would also fail RunF7.
    Check("bLORF");
    EXPECT_EQ(Shown, QStringList({"Blorf"}));
    EXPECT_EQ(ReadBytes(DictFolder() + "user.dic"), userDic); // nothing added, not rewritten
}

TEST_F(SpellingTest, CancelEndsTheRunAndStillSavesTheUserDictionary) {
    QDir().mkpath(DictFolder());
    WriteBytes(DictFolder() + "user.dic", "Dralworth\r\n");
    // "Add" on "Frobnix" makes the later "frobnix" pass at once; "Cancel" on the first "Zorblat"
    // ends the run before the second one.
    Click(&TfrmSpellSuggestions::btnAddToDictionary);
    Click(&TfrmSpellSuggestions::btnCancel);
    Check("Frobnix frobnix Zorblat end Zorblat", false);
    // Added words count in any case at once; the speller is not told this run.
    EXPECT_EQ(Shown, QStringList({"Frobnix", "Zorblat"}));
    EXPECT_TRUE(Questions.Asked.isEmpty()); // no completion message
    // The added word is appended after the existing entry and saved, even though the run was
    // cancelled.
    EXPECT_EQ(ReadBytes(DictFolder() + "user.dic"), "Dralworth\r\nFrobnix\r\n");
    // "Frobnix frobnix Zorblat" is 7 + 1 + 7 + 1 + 7 = 23 characters, so the caret stands after
    // the first "Zorblat".
    EXPECT_EQ(Editor().SelStart(), 23); // after the word shown
    EXPECT_EQ(Editor().SelLength(), 0);
    // Adding a word changes no text, so the document stays unmodified.
    EXPECT_FALSE(Window->Session().IsModified());

    // The next run knows the word; Escape cancels as well.
    Answer([](TfrmSpellSuggestions& d) { QTest::keyClick(d.edWrongWord, Qt::Key_Escape); });
    RunF7(false);
    EXPECT_EQ(Shown.last(), "Zorblat");
}

TEST_F(SpellingTest, ChangeAllReplacesWholeWordsAtTheStartAndTheEnd) {
    // "Change all" to "word" is the answer for the first "blarg"; the two "Omit once" answers are
    // for "xblarg" and "blargx".
    Change("word", &TfrmSpellSuggestions::btnChangeAll);
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Check("blarg one, xblarg blargx blarg1\r\nblarg");
    // Only the whole words at the very start and end are replaced; "blarg1" contains a digit and
    // is never shown.
    EXPECT_EQ(Editor().ReadText(), "word one, xblarg blargx blarg1\r\nword");
    EXPECT_EQ(Shown, QStringList({"blarg", "xblarg", "blargx"}));
    EXPECT_EQ(Message(), Complete("6", "2"));
    // "word one, xblarg blargx": 4 + 1 + 4 + 1 + 6 + 1 + 6 = 23.
    EXPECT_EQ(Editor().SelStart(), 23); // after "blargx", the last word shown
    Editor().Undo();                    // one step
    EXPECT_EQ(Editor().ReadText(), "blarg one, xblarg blargx blarg1\r\nblarg");
}

TEST_F(SpellingTest, ChangeIsNotCheckedAgainAndAnEmptyBoxDeletes) {
    // The inserted "zzqx qwq" is neither shown nor counted, and the empty answer removes "blorf"
    // but keeps the space before the full stop, so three words are checked and two changed.
    Change("zzqx qwq", &TfrmSpellSuggestions::bch);
    Change("", &TfrmSpellSuggestions::bch);
    Check("blarg here blorf.");
    EXPECT_EQ(Shown, QStringList({"blarg", "blorf"}));
    EXPECT_EQ(Editor().ReadText(), "zzqx qwq here .");
    EXPECT_EQ(Message(), Complete("3", "2"));
}

TEST_F(SpellingTest, SwitchingTheDictionaryExaminesTheWordAgain) {
    QDir().mkpath(DictFolder());
    WriteBytes(DictFolder() + "xx_TEST.aff", "SET UTF-8\n");
    WriteBytes(DictFolder() + "xx_TEST.dic", "1\nblarg\n");
    Answer([](TfrmSpellSuggestions& d) {
        QStringList entries;
        for (int i = 0; i < d.cbLanguages->count(); ++i)
            entries << d.cbLanguages->itemText(i);
        // In order: the system en_US under its display name, the dictionary in the program's
        // folder, an empty entry, and the entry that opens the dictionary page.
        EXPECT_EQ(entries, QStringList({"English (United States) — en_US", "xx_TEST", "",
                                        "More dictionaries..."}));
        EXPECT_EQ(d.cbLanguages->currentIndex(), 0);
        d.cbLanguages->setFocus();
        // Down selects xx_TEST; there "blarg" is known, so no second dialog opens, and the word is
        // counted once for each dictionary.
        QTest::keyClick(d.cbLanguages, Qt::Key_Down);
    });
    Check("blarg");
    EXPECT_EQ(Shown, QStringList({"blarg"}));
    EXPECT_EQ(Message(), Complete("2", "0")); // counted twice
    EXPECT_EQ(Window->Settings().SpellDictionary, "xx_TEST");
    // The choice is written to the configuration file as well.
    EXPECT_TRUE(ReadBytes(ConfigFilePath()).contains("SpellDictionary=xx_TEST"));
}

TEST_F(SpellingTest, DialogPlacementBusyPointerAndTheDictionaryPage) {
    TUrlCatcher urls;
    QPoint centre;
    Answer([&](TfrmSpellSuggestions& d) {
        // A wait cursor is set while the dialog is open and removed after the run.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        centre = d.frameGeometry().center();
        d.cbLanguages->setFocus();
        // End selects "More dictionaries...", which hands the address to the desktop (caught by
        // TUrlCatcher) and leaves the dialog open.
        QTest::keyClick(d.cbLanguages, Qt::Key_End); // "More dictionaries..."
        EXPECT_TRUE(d.isVisible());
        d.move(60, 70); // the writer moves the dialog
        Click(d.btnOmitOnce);
    });
    Answer([](TfrmSpellSuggestions& d) {
        // A moved dialog keeps its place for the rest of the run.
        EXPECT_EQ(d.pos(), QPoint(60, 70));
        Click(d.btnOmitOnce);
    });
    Check("blarg blorf");
    EXPECT_EQ(urls.Opened, QList<QUrl>({QUrl(DictionaryPackagesAddress)}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The first dialog opens centred on the window's screen, to within two pixels.
    EXPECT_LE((centre - Window->screen()->geometry().center()).manhattanLength(), 2);

    // A new run opens its first dialog centred again.
    Answer([&](TfrmSpellSuggestions& d) {
        EXPECT_EQ(d.frameGeometry().center(), centre);
        Click(d.btnCancel);
    });
    RunF7(false);
}

TEST_F(SpellingTest, TheDialogFromTheKeyboard) {
    Answer([](TfrmSpellSuggestions& d) {
        // The sentence around the word is shown with the word in bold.
        EXPECT_EQ(d.lblSentence->text(), "<b>Teh</b> cat saw BLARGH.");
        // Typing replaces the suggestion that the box held, instead of adding to it.
        QTest::keyClicks(d.edWrongWord, "The"); // over the suggestion
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // The Alt+A shortcut is sent to the window, which must be active first; QTRY_VERIFY then
        // waits until the dialog has closed.
        QTest::keyClick(d.windowHandle(), Qt::Key_A, Qt::AltModifier); // Change all
        QTRY_VERIFY(!d.isVisible());
    });
    QString first;
    Answer([&first](TfrmSpellSuggestions& d) {
        ASSERT_GT(d.lbSuggestions->count(), 0);
        first = d.lbSuggestions->item(0)->text();
        QTest::keyClick(d.edWrongWord, Qt::Key_Return); // takes the first suggestion
    });
    Check("Teh cat saw BLARGH. A blarg, teh end.");
    // Words in capitals are left alone; "teh" took the case of its place.
    EXPECT_EQ(Shown, QStringList({"Teh", "blarg"}));
    // "Change all" also turns the later "teh" into "the", and Return took the first suggestion for
    // "blarg": eight words checked and three changed.
    EXPECT_EQ(Editor().ReadText(), "The cat saw BLARGH. A " + first + ", the end.");
    EXPECT_EQ(Message(), Complete("8", "3"));

    // With the setting off they are looked up too.
    TSettings settings = Window->Settings();
    // With IgnoreWordsInCapitals off, "BLARGH" is shown as well.
    settings.IgnoreWordsInCapitals = false;
    Window->ChangeSettings(settings);
    Shown.clear();
    Click(&TfrmSpellSuggestions::btnOmitOnce);
    Check("A BLARGH here.");
    EXPECT_EQ(Shown, QStringList({"BLARGH"}));
}

TEST_F(SpellingTest, NumbersHaveThousandsSeparators) {
    Start();
    // A language whose numbers group thousands with a point; its texts stay English.
    WriteBytes(Folder.Path("points.lang"),
               CompileCatalogue(PoHeader() + "msgid \"Thousands: ,\"\nmsgstr \"Thousands: .\"\n\n"
                                             "msgid \"Decimal: .\"\nmsgstr \"Decimal: ,\"\n"));
    Window->ApplyLanguage("points");
    Check(QString("the ").repeated(1200));
    EXPECT_EQ(Message(), Complete("1.200", "0"));
}

TEST_F(SpellingTest, CountsOfOneTakeTheSingularInEveryLanguage) {
    Change("here", &TfrmSpellSuggestions::bch);
    Check("blarg");
    EXPECT_EQ(Message(), "Spell checking complete\n\n1 word checked\n1 word changed");

    // The German catalogue built with the program is copied into the test folder; its singular and
    // plural forms are checked together.
    ASSERT_TRUE(QFile::copy(BuiltCatalogue("german"), Folder.Path("german.lang")));
    Window->ApplyLanguage("german");
    Change("hier", &TfrmSpellSuggestions::bch);
    Check("blarg the");
    EXPECT_TRUE(Message().endsWith("2 Wörter geprüft\n1 Wort geändert")) << Message().toStdString();
}

TEST_F(SpellingTest, NoDictionaryAnywhereIsToldAndChangesNothing) {
    // Only an empty system folder is searched, so no dictionary exists anywhere.
    SetSystemDictionaryFoldersForTesting(QStringList{Folder.Path("none/")});
    Start();
    Editor().SetText("blarg");
    Window->MarkUnmodified();
    Questions.Buttons.push_back(QMessageBox::Ok);
    Key(Qt::Key_F7);
    // The message names both the program's folder and the system folder; no completion follows and
    // the text is untouched.
    EXPECT_TRUE(Message().contains(DictFolder())) << Message().toStdString();
    EXPECT_TRUE(Message().contains(Folder.Path("none/")));
    EXPECT_EQ(Editor().ReadText(), "blarg");
    EXPECT_FALSE(Window->Session().IsModified());
}

TEST_F(SpellingTest, ABrokenDictionaryIsNamedAndAnotherOneOffered) {
    // The program's own en_US (which hides the system's) has no word count.
    QDir().mkpath(DictFolder());
    WriteBytes(DictFolder() + "en_US.aff", "SET UTF-8\n");
    WriteBytes(DictFolder() + "en_US.dic", "blarg\n");
    WriteBytes(DictFolder() + "xx_TEST.aff", "SET UTF-8\n");
    WriteBytes(DictFolder() + "xx_TEST.dic", "1\nblarg\n");
    // Each call queues one answer for the dictionary chooser; it checks that the message names the
    // broken file and that only the one working dictionary is offered.
    const auto chooser = [this](bool accept) {
        Questions.Dialogs.push_back([this, accept](QDialog& d) {
            auto& input = dynamic_cast<QInputDialog&>(d);
            EXPECT_TRUE(input.labelText().contains(DictFolder() + "en_US.dic"))
                << input.labelText().toStdString();
            EXPECT_EQ(input.comboBoxItems(), QStringList({"xx_TEST"}));
            input.setTextValue("xx_TEST");
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };
    chooser(false);
    // Refusing the choice ends the run without a check, leaves the setting unchanged and removes
    // the wait cursor.
    Check("blarg", false);
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_EQ(Window->Settings().SpellDictionary, "en_US");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    chooser(true);
    Check("blarg");
    EXPECT_EQ(Message(), Complete("1", "0"));
    EXPECT_EQ(Window->Settings().SpellDictionary, "xx_TEST");

    // Switching to the broken one in the dialog keeps the dictionary in use.
    ChangeSettings([&](TSettings& s) { s.SpellDictionary = "en_US"; });
    // en_US is repaired (it has an entry count now) and xx_TEST broken, so switching to xx_TEST in
    // the dialog shows an error and keeps en_US.
    WriteBytes(DictFolder() + "en_US.dic", "1\nhello\n");
    WriteBytes(DictFolder() + "xx_TEST.dic", "blarg\n"); // now the broken one
    Questions.Buttons.push_back(QMessageBox::Ok);        // its message
    Answer([](TfrmSpellSuggestions& d) {
        d.cbLanguages->setFocus();
        QTest::keyClick(d.cbLanguages, Qt::Key_Down);
    });
    Click(&TfrmSpellSuggestions::btnOmitOnce); // the same word again
    Shown.clear();
    Check("blarg");
    // The same word is shown again after the failed switch; the error message is the second to
    // last one asked, before the completion message.
    EXPECT_EQ(Shown, QStringList({"blarg", "blarg"}));
    EXPECT_TRUE(Questions.Asked[Questions.Asked.size() - 2].contains(DictFolder() + "xx_TEST.dic"));
    EXPECT_EQ(Window->Settings().SpellDictionary, "en_US");
}

TEST_F(SpellingTest, AConfiguredNameWithAPathIsRefusedForTheDefault) {
    Start();
    // A name that contains a path is not used; the dialog shows the default en_US selected.
    ChangeSettings(
        [&](TSettings& s) { s.SpellDictionary = "../../../../usr/share/hunspell/en_US"; });
    Answer([](TfrmSpellSuggestions& d) {
        EXPECT_EQ(d.cbLanguages->currentText(), "English (United States) — en_US");
        Click(d.btnCancel);
    });
    Check("blarg", false);
    EXPECT_EQ(Shown, QStringList({"blarg"}));
}

TEST_F(SpellingTest, AnUnreadableUserDictionaryIsNamedAndChangesNothing) {
    // A folder in the place of user.dic: it stays a folder, so the file was not replaced.
    QDir().mkpath(DictFolder() + "user.dic"); // exists, but cannot be read as a file
    Start();
    Editor().SetText("blarg");
    Window->MarkUnmodified();
    Questions.Buttons.push_back(QMessageBox::Ok);
    Key(Qt::Key_F7);
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_TRUE(Message().contains(DictFolder() + "user.dic")) << Message().toStdString();
    EXPECT_EQ(Editor().ReadText(), "blarg");
    EXPECT_FALSE(Window->Session().IsModified());
    EXPECT_TRUE(QFileInfo(DictFolder() + "user.dic").isDir());
}

TEST_F(SpellingTest, AWordFarDownShowsWithThreeLinesBelowIt) {
    QString text;
    for (int i = 0; i < 300; ++i)
        text += i == 150 ? QString("The word Zorblat is here\r\n") : QString("The cat sat\r\n");
    int lowestBelow = -1;
    int caretTop = -1;
    Answer([&](TfrmSpellSuggestions& d) {
        // While the word shows: the three lines after its line are in view.
        QTextCursor below(Editor().document()->findBlockByNumber(153));
        lowestBelow = Editor().cursorRect(below).bottom();
        caretTop = Editor().cursorRect().top();
        Click(d.btnCancel);
    });
    Check(text, false);
    EXPECT_EQ(Shown, QStringList({"Zorblat"}));
    EXPECT_GE(caretTop, 0);
    EXPECT_GE(lowestBelow, 0);
    // The bottom of that third line and the caret both lie inside the editor's viewport.
    EXPECT_LE(lowestBelow, Editor().viewport()->height());
}

} // namespace

#include "SpellingCommandTest.moc"
