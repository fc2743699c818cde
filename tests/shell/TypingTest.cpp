#include "MainWindowFixture.h"
#include "shell/FormRecentFiles.h"

#include <QListWidget>

namespace {
void TypeText(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

TEST_F(MainWindowTest, AutocorrectionWhileTyping) {
    const struct {
        const char* name;
        std::function<void(MainWindowTest&)> keys;
        QString text;
    } cases[] = {
        {"two hyphens", [](MainWindowTest& t) { t.Type("a--b"); }, u"a—b"_qs},
        {"caret moved between ( and c)",
         [](MainWindowTest& t) {
             t.Type("ab(");
             t.Key(Qt::Key_Left);
             t.Key(Qt::Key_Left);
             t.Type("c)"); // replaces the c and the character before it
         },
         u"©b("_qs},
        {"((c)", [](MainWindowTest& t) { t.Type("((c)"); }, "((c)"},
        {"Backspace empties the buffer",
         [](MainWindowTest& t) {
             t.Type("(c");
             t.Key(Qt::Key_Backspace);
             t.Type("c)");
         },
         "(c)"},
        {"guillemets", [](MainWindowTest& t) { t.Type("<<x>>"); }, u"«x»"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        c.keys(*this);
        EXPECT_EQ(Editor().ReadText(), c.text);
        Window.reset();
    }
}

TEST_F(MainWindowTest, KeysTypedAheadKeepTheirOwnModifiers) {
    // A busy program reaches keys late, when the writer may already hold Ctrl
    // or Shift for a later key: the keys typed before still type, as each key
    // event's own modifiers say (the keyboard's state at the moment is never
    // read).
    Start();
    Type("z");
    QTest::keyClick(&Editor(), Qt::Key_Return);
    Type("y");
    EXPECT_EQ(Editor().ReadText(), "z\r\ny");
    // Pressed with the modifier, Shift+Enter and Ctrl with a letter type nothing.
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "z\r\ny");
}

TEST_F(MainWindowTest, AutocorrectionIsOneUndoStepAndCanBeOff) {
    Start();
    Type("--");
    EXPECT_EQ(Editor().ReadText(), u"—"_qs);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor().ReadText(), "-");

    ChangeSettings([&](TSettings& s) { s.AutocorrectEnabled = false; });
    Type("-");
    EXPECT_EQ(Editor().ReadText(), "--");
}

TEST_F(MainWindowTest, AutoSaveAfterParagraphs) {
    WriteBytes(Doc("a.txt"), "start");
    TfrmMain& w = Start({Doc("a.txt")});
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 5;
    });
    Key(Qt::Key_End);
    // The first Enter after a save is the first change: it does not count.
    Key(Qt::Key_Return);
    EXPECT_EQ(w.Session().ParagraphsSinceSave(), 0);
    for (int i = 1; i <= 4; ++i) {
        Type("p");
        Key(Qt::Key_Return);
        EXPECT_EQ(w.Session().ParagraphsSinceSave(), i);
    }
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "start");
    Type("p");
    Key(Qt::Key_Return); // the fifth: saved before its paragraph end goes in
    EXPECT_EQ(ReadBytes(Doc("a.txt")), "start\np\np\np\np\np");
    EXPECT_EQ(w.Session().ParagraphsSinceSave(), 0);
    EXPECT_TRUE(w.Session().IsModified()); // the new paragraph end came after the save
    EXPECT_EQ(Editor().ReadText(), "start\r\np\r\np\r\np\r\np\r\np\r\n");

    // An untitled document is never saved this way.
    Window.reset();
    TfrmMain& untitled = Start(); // reopens a.txt
    untitled.NewDocument();
    ChangeSettings([&](TSettings& s) {
        s.AutoAfterParagraphsActive = true;
        s.AutoAfterParagraphs = 1;
    });
    Type("x");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_TRUE(untitled.Session().IsUntitled());
    EXPECT_EQ(untitled.Session().ParagraphsSinceSave(), 0);
}

TEST_F(MainWindowTest, QuickTexts) {
    Start();
    ChangeSettings([&](TSettings& s) { s.QuickTexts = {"dear Sir", "Dear Madam"}; });
    Type("To Dea");
    Key(Qt::Key_F2);
    EXPECT_EQ(Editor().ReadText(), "To Dear Sir");
    Type(" X");
    Key(Qt::Key_J, Qt::ControlModifier); // no match: nothing happens
    EXPECT_EQ(Editor().ReadText(), "To Dear Sir X");
    EXPECT_TRUE(Questions.Asked.isEmpty());

    Key(Qt::Key_Return);
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Editor().ReadText(), "To Dear Sir X\r\nDear Sir");
    Key(Qt::Key_Q, Qt::AltModifier); // no quick text: Alt types nothing
    EXPECT_EQ(Editor().ReadText(), "To Dear Sir X\r\nDear Sir");
}

TEST_F(MainWindowTest, ChangesAreTrackedExceptWhileReformatting) {
    TfrmMain& w = Start();
    EXPECT_FALSE(w.Session().IsModified());
    w.ApplySettings();
    EXPECT_FALSE(w.Session().IsModified());
    TypeText(&Editor(), u"é"_qs);
    EXPECT_TRUE(w.Session().IsModified());
    EXPECT_EQ(Editor().ReadText(), u"é"_qs);
}

TEST_F(MainWindowTest, EnterResetsTheTypingFormat) {
    TfrmMain& w = Start();
    Type("a");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(Qt::red);
    Editor().mergeCurrentCharFormat(bold);
    Key(Qt::Key_Return);
    Type("b");
    const QTextCharFormat after = Editor().currentCharFormat();
    EXPECT_EQ(after.fontWeight(), QFont::Normal);
    const TColor c = w.Settings().MainFont.Color;
    EXPECT_EQ(after.foreground().color(), QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
}

TEST_F(MainWindowTest, RecentFiles) {
    TfrmMain& w = Start();
    Key(Qt::Key_F6); // empty list: no window (an unexpected dialog would fail)

    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        WriteBytes(Doc(name), name);
        w.OpenDocument(Doc(name));
    }
    EXPECT_EQ(w.Settings().RecentFiles, QStringList({Doc("c.txt"), Doc("b.txt"), Doc("a.txt")}));

    // Enter right after F6 opens the top entry; Down, Enter the next one.
    const auto answer = [](QList<Qt::Key> keys) {
        return [keys](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmRecentFiles&>(d);
            EXPECT_EQ(dialog.windowTitle(), "Recent files");
            dialog.show();
            for (Qt::Key key : keys)
                QTest::keyClick(dialog.lbRecentFiles, key);
            return dialog.result();
        };
    };
    Key(Qt::Key_End);
    Type("changed");
    Questions.Buttons.push_back(QMessageBox::No); // the document in the editor is modified
    Questions.Dialogs.push_back(answer({Qt::Key_Return}));
    Key(Qt::Key_F6);
    EXPECT_EQ(Editor().ReadText(), "c.txt"); // read again from its file

    Questions.Dialogs.push_back(answer({Qt::Key_Down, Qt::Key_Return}));
    Key(Qt::Key_F6);
    EXPECT_EQ(Editor().ReadText(), "b.txt");
    EXPECT_EQ(w.Settings().RecentFiles.first(), Doc("b.txt"));

    Questions.Dialogs.push_back(answer({Qt::Key_Escape}));
    Key(Qt::Key_F6);
    EXPECT_EQ(Editor().ReadText(), "b.txt");

    EXPECT_EQ(TfrmRecentFiles::ClientHeight(5, 13), 75);
    EXPECT_EQ(TfrmRecentFiles::ClientHeight(20, 13), 300);
    EXPECT_EQ(TfrmRecentFiles::ClientHeight(25, 13), 300);
}
