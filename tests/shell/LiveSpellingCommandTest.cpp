// Spelling as you type in the main window: the real Hunspell with en_US, the
// underlines as the editor draws them, their menu, Shift+F7 and bad input.
#include "MainWindowFixture.h"
#include "TestDictionaries.h"
#include "aids/SpellDictionaries.h"
#include "editor/WordMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

class LiveSpellingTest : public MainWindowTest {
protected:
    void TearDown() override {
        UseTestSystemDictionaries();
        MainWindowTest::TearDown();
    }

    TWordMarks& Marks() { return Editor().WordMarks(); }
    // The underlined words of a paragraph, as drawn.
    QStringList Underlined(int paragraph) {
        const QTextBlock block = Editor().document()->findBlockByNumber(paragraph);
        QStringList words;
        for (const TWordMark& m : Marks().VisibleMarks(block))
            words << block.text().mid(m.Start, m.Length);
        return words;
    }
    QList<QStringList> AllUnderlined() {
        QList<QStringList> all;
        for (int i = 0; i < Editor().document()->blockCount(); ++i)
            all << Underlined(i);
        return all;
    }
    void Open(const QString& text) {
        if (!Window)
            Start();
        Editor().SetText(text);
        Window->MarkUnmodified();
    }
    // A right click on the character at the position; the spelling menu it
    // opened, or nullptr.
    QMenu* RightClick(int position) {
        QTextCursor cursor(Editor().document());
        cursor.setPosition(position);
        const QPoint at = Editor().cursorRect(cursor).center() + QPoint(2, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Editor().viewport()->mapToGlobal(at));
        QApplication::sendEvent(Editor().viewport(), &event);
        return OpenMenu();
    }
    // The spelling menu open now (closed ones may wait to be deleted).
    QMenu* OpenMenu() {
        for (QMenu* menu : Window->findChildren<QMenu*>("mnuSpelling"))
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    static QStringList Texts(const QMenu& menu) {
        QStringList texts;
        for (const QAction* a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    static QAction* Item(const QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    QString DictFolder() const { return Folder.Path("dict/"); }
};

TEST_F(LiveSpellingTest, MisspellingsAreUnderlinedWithoutTouchingTheDocument) {
    Open("The quick brwn fox\r\n.. a note with a mistaek\r\nNASA and isn't 12b jon@exampel.com");
    const int revision = Editor().document()->revision();
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"brwn"}, {"mistaek"}, {}}), 5000);
    // Not an edit: no change, no undo step, no change of the document's revision.
    EXPECT_FALSE(Window->Session().IsModified());
    EXPECT_FALSE(Editor().CanUndo());
    EXPECT_EQ(Editor().document()->revision(), revision);
    EXPECT_EQ(Editor().ReadText(),
              "The quick brwn fox\r\n.. a note with a mistaek\r\nNASA and isn't 12b "
              "jon@exampel.com");
    EXPECT_EQ(Marks().Color(), QColor(0x78, 0xB9, 0x00)); // the alerts colour
}

TEST_F(LiveSpellingTest, AnEditedParagraphIsCheckedAgainTheTypedWordOnceTheCaretLeavesIt) {
    Open("The quick brwn fox");
    ASSERT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    Editor().SetSelStart(Editor().TextLength());
    Type(" jumpd");
    // While it is typed the word is not underlined, even once checked.
    Marks().CheckEditedNow();
    int start = 0;
    int length = 0;
    ASSERT_EVENTUALLY(Marks().MarkAt(Editor().TextLength(), start, length), 5000);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Underlined(0), QStringList{"brwn"});
    Type(" ");
    EXPECT_EQ(Underlined(0), (QStringList{"brwn", "jumpd"}));

    // An edit before the marks moves them with their words.
    Editor().SetSelStart(0);
    Type("So ");
    EXPECT_EQ(Underlined(0), (QStringList{"brwn", "jumpd"}));
    // An edit in a marked word takes its mark away until it is checked again.
    Editor().SetSelStart(15);
    Type("o");
    EXPECT_EQ(Editor().ReadText(), "So The quick brown fox jumpd ");
    EXPECT_EQ(Underlined(0), QStringList{"jumpd"});
    Marks().CheckEditedNow();
    EXPECT_EVENTUALLY(Underlined(0) == QStringList{"jumpd"} && Marks().AllAsked(), 5000);
}

TEST_F(LiveSpellingTest, UndoReplaceAllAndReloadKeepTheUnderlinesRight) {
    Open("wrod one\r\nfine words\r\nwrod two");
    ASSERT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"wrod"}, {}, {"wrod"}}), 5000);

    // Replace all: one edit over several paragraphs, as the program makes it.
    QTextCursor cursor(Editor().document());
    cursor.beginEditBlock();
    for (int start : {20, 0}) {
        cursor.setPosition(start);
        cursor.setPosition(start + 4, QTextCursor::KeepAnchor);
        cursor.insertText("word");
    }
    cursor.endEditBlock();
    ASSERT_EQ(Editor().ReadText(), "word one\r\nfine words\r\nword two");
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{}, {}, {}}), 5000);

    Editor().Undo();
    ASSERT_EQ(Editor().ReadText(), "wrod one\r\nfine words\r\nwrod two");
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"wrod"}, {}, {"wrod"}}), 5000);

    // A paragraph split and joined again.
    Editor().SetSelStart(4);
    Key(Qt::Key_Return);
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"wrod"}, {}, {}, {"wrod"}}), 5000);
    Key(Qt::Key_Backspace);
    Marks().CheckEditedNow();
    // The caret still stands at the word's end: it counts as being typed.
    EXPECT_EVENTUALLY(Marks().AllAsked(), 5000);
    EXPECT_EQ(AllUnderlined(), (QList<QStringList>{{}, {}, {"wrod"}}));
    Key(Qt::Key_End);
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"wrod"}, {}, {"wrod"}}), 5000);

    // Another text in the editor, as a document read.
    Open("fine\r\nspeling");
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{}, {"speling"}}), 5000);
}

TEST_F(LiveSpellingTest, TheMenuOfAnUnderlinedWordOffersSuggestionsAndNothingElse) {
    Open("The quick brwn fox");
    ASSERT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    QMenu* menu = RightClick(11);
    ASSERT_NE(menu, nullptr);
    const QStringList texts = Texts(*menu);
    ASSERT_GE(texts.size(), 4) << texts.join(", ").toStdString();
    EXPECT_LE(texts.size(), 7 + 3);
    EXPECT_EQ(texts.mid(texts.size() - 3), (QStringList{"-", "Add to dictionary", "Ignore all"}));
    QAction* brown = Item(*menu, "brown");
    ASSERT_NE(brown, nullptr) << texts.join(", ").toStdString();
    brown->trigger();
    menu->close();
    EXPECT_EQ(Editor().ReadText(), "The quick brown fox");
    EXPECT_TRUE(Window->Session().IsModified());
    EXPECT_EVENTUALLY(Underlined(0).isEmpty() && Marks().AllAsked(), 5000);
    // One undo step.
    Editor().Undo();
    EXPECT_EQ(Editor().ReadText(), "The quick brwn fox");
    EXPECT_FALSE(Editor().CanUndo());

    // Elsewhere the editor's own menu.
    EXPECT_EQ(RightClick(1), nullptr);
}

TEST_F(LiveSpellingTest, AddToDictionaryAndIgnoreAllTakeEveryUnderlineOfTheWord) {
    Open("Quuxly said Frobnix\r\nquuxly and FROBNIX, frobnix");
    ASSERT_EVENTUALLY(AllUnderlined() ==
                          (QList<QStringList>{{"Quuxly", "Frobnix"}, {"quuxly", "frobnix"}}),
                      5000);
    QMenu* menu = RightClick(2);
    ASSERT_NE(menu, nullptr);
    Child<QAction>(*menu, "mnuSpellingAdd")->trigger();
    menu->close();
    EXPECT_EQ(AllUnderlined(), (QList<QStringList>{{"Frobnix"}, {"frobnix"}}));
    EXPECT_EQ(ReadBytes(DictFolder() + "user.dic"), "Quuxly\r\n");

    menu = RightClick(14);
    ASSERT_NE(menu, nullptr);
    Child<QAction>(*menu, "mnuSpellingIgnore")->trigger();
    menu->close();
    EXPECT_EQ(AllUnderlined(), (QList<QStringList>{{}, {}}));
    // Nothing of it is an edit.
    EXPECT_FALSE(Window->Session().IsModified());
    EXPECT_FALSE(Editor().CanUndo());

    // New text with the words: they stay accepted.
    Type("Frobnix quuxly wrod ");
    Marks().CheckEditedNow();
    EXPECT_EVENTUALLY(Underlined(0) == QStringList{"wrod"}, 5000);
}

TEST_F(LiveSpellingTest, ShiftF7TurnsItOffAndOnAndTheConfigurationKeepsIt) {
    Open("The quick brwn fox");
    ASSERT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    Key(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(Underlined(0), QStringList());
    EXPECT_FALSE(Window->Settings().SpellAsYouType);
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini")).contains("SpellAsYouType=False"));
    EXPECT_EQ(InfoBar().Important(), "Spelling as you type is off");
    EXPECT_EQ(RightClick(11), nullptr);

    Key(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_TRUE(Window->Settings().SpellAsYouType);
    EXPECT_EQ(InfoBar().Important(), "Spelling as you type is on");
    EXPECT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    EXPECT_TRUE(ReadBytes(Folder.Path("dral.ini")).contains("SpellAsYouType=True"));
}

TEST_F(LiveSpellingTest, ShiftF10OpensTheMenuOfTheWordAtTheCaret) {
    Open("The quick brwn fox");
    ASSERT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    Editor().SetSelStart(12);
    Key(Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_NE(Item(*menu, "brown"), nullptr);
    menu->close();
}

TEST_F(LiveSpellingTest, AParagraphOf200KbWithoutASpaceIsCheckedAndUnderlined) {
    const QString run(200 * 1024, u'x');
    Open("Before it\r\n" + run + " brwn\r\nteh end");
    ASSERT_EVENTUALLY(Marks().Checked(Editor().document()->findBlockByNumber(1)), 10000);
    EXPECT_EQ(Underlined(1), (QStringList{run, "brwn"}));
    EXPECT_EVENTUALLY(Underlined(2) == QStringList{"teh"}, 5000);
    // Typing in it moves the marks without reading it again.
    Editor().SetSelStart(10);
    Type("ab");
    EXPECT_EQ(Underlined(1), QStringList{"brwn"});
    Marks().CheckEditedNow();
    Editor().SetSelStart(0); // the caret leaves the word typed in
    EXPECT_EVENTUALLY(Underlined(1).size() == 2 && Underlined(1)[0].size() == run.size() + 2,
                      10000);
}

TEST_F(LiveSpellingTest, AnotherDictionaryChecksEveryParagraphAgain) {
    QDir().mkpath(DictFolder());
    WriteBytes(DictFolder() + "xx_XX.aff", "SET UTF-8\nTRY abc\n");
    WriteBytes(DictFolder() + "xx_XX.dic", "2\nbrwn\nfox\n");
    Open("The quick brwn fox\r\nbrwn");
    ASSERT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"brwn"}, {"brwn"}}), 5000);
    ChangeSettings([](TSettings& s) { s.SpellDictionary = "xx_XX"; });
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"The", "quick"}, {}}), 5000);
    ChangeSettings([](TSettings& s) { s.SpellDictionary = "en_US"; });
    EXPECT_EVENTUALLY(AllUnderlined() == (QList<QStringList>{{"brwn"}, {"brwn"}}), 5000);
}

TEST_F(LiveSpellingTest, WithoutADictionaryItIsOffAndSaysSoOnce) {
    QTemporaryDir empty;
    SetSystemDictionaryFoldersForTesting(QStringList{empty.path()});
    const QString told = "Spelling as you type is off: no spelling dictionary is installed.";
    Open("The quick brwn fox");
    // After the start hint, which would hide it.
    EXPECT_EVENTUALLY(InfoBar().Important() == told, 5000);
    Window->ShowImportant("other news");
    ChangeSettings([](TSettings& s) { s.ShowClock = !s.ShowClock; });
    Editor().SetText("A new text, brwn");
    QTest::qWait(50);
    EXPECT_NE(InfoBar().Important(), told);
    EXPECT_EQ(Underlined(0), QStringList());
}

TEST_F(LiveSpellingTest, ABrokenDictionaryIsNamedInTheInfoBar) {
    QDir().mkpath(DictFolder());
    WriteBytes(DictFolder() + "en_US.aff", "SET UTF-8\n");
    WriteBytes(DictFolder() + "en_US.dic", "words without a count\n");
    Open("The quick brwn fox");
    EXPECT_EVENTUALLY(InfoBar().Important() ==
                          "Spelling as you type is off: The dictionary file \"" + DictFolder() +
                              "en_US.dic\" is not a Hunspell word list: its first line must give "
                              "the number of words.",
                      5000);
    EXPECT_EQ(Underlined(0), QStringList());
}

} // namespace

namespace {

TEST_F(LiveSpellingTest, F7UsesTheKeptDictionaryInsteadOfLoadingItAgain) {
    // The program's own copy of en_US, loaded for spelling as you type ...
    QDir().mkpath(DictFolder());
    for (const char* suffix : {".aff", ".dic"})
        ASSERT_TRUE(QFile::copy(TestSystemDictionaryFolder() + "en_US" + suffix,
                                DictFolder() + "en_US" + suffix));
    Open("The quick brwn fox");
    ASSERT_EVENTUALLY(Underlined(0) == QStringList{"brwn"}, 5000);
    // ... then spoiled on disk: F7 would refuse it, were it loaded again.
    WriteBytes(DictFolder() + "en_US.dic", "words without a count\n");
    QStringList shown;
    Questions.Dialogs.push_back([&](QDialog& d) {
        shown << d.windowTitle();
        return 103; // Omit all
    });
    Questions.Buttons.push_back(QMessageBox::Ok); // the completion message
    Key(Qt::Key_F7);
    EXPECT_EQ(shown, QStringList{"Spell check"});
    ASSERT_EQ(Questions.Asked.size(), 1);
    EXPECT_TRUE(Questions.Asked[0].startsWith("Spell checking complete"))
        << Questions.Asked[0].toStdString();
    // The word the run ignored is underlined no more.
    EXPECT_EQ(Underlined(0), QStringList());
    // Checking as you type goes on once the run gave the dictionary back.
    Editor().SetSelStart(0);
    Type("wrod ");
    Marks().CheckEditedNow();
    EXPECT_EVENTUALLY(Underlined(0) == QStringList{"wrod"}, 5000);
}

} // namespace
