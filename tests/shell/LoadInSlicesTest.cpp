// A long document read from disk shows its first screens at once and takes in
// the rest between events; nothing the writer does sees a part of it.
#include "MainWindowFixture.h"
#include "aids/FindReplace.h"
#include "aids/FormFindReplace.h"
#include "base/Windows1252.h"
#include "document/DocumentSession.h"
#include "statistics/Statistics.h"
#include "statistics/WritingHistory.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Far more than the editor takes in at once: numbered paragraphs of prose,
// CR LF as a file from another system has them, a word found only at the end.
QString LongText(int paragraphs) {
    QString text;
    for (int i = 1; i <= paragraphs; ++i)
        text += QStringLiteral("Paragraph %1 of a story that goes on and on, ").arg(i) +
                QStringLiteral("as stories written in long evenings do. ").repeated(4) +
                QStringLiteral("\r\n");
    return text + QStringLiteral("The zebra ends it.");
}

// Paragraphs of a story past the size that loads in slices (about 0.9 MB),
// and of one past the size decoded aside while the first part shows (2 MB).
constexpr int SlicedParagraphs = 4000;
constexpr int AsideParagraphs = 9000;

class LoadInSlicesTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteBytes(Doc("story.txt"), Text.toUtf8());
    }
    // The positions the editor holds so far.
    int Arrived() { return Editor().document()->characterCount() - 1; }
    // A story of that many paragraphs instead.
    void Write(int paragraphs) {
        Paragraphs = paragraphs;
        Text = LongText(paragraphs);
        WriteBytes(Doc("story.txt"), Text.toUtf8());
    }

    int Paragraphs = SlicedParagraphs;
    QString Text = LongText(SlicedParagraphs);
};

class LoadLargeTest : public LoadInSlicesTest, public ::testing::WithParamInterface<int> {
public:
    void SetUp() override {
        LoadInSlicesTest::SetUp();
        Write(GetParam());
    }
};

} // namespace

TEST_F(LoadInSlicesTest, TheFirstScreenShowsBeforeTheRestAndTheLoadIsNoEdit) {
    TfrmMain& w = Start({Doc("story.txt")});
    ASSERT_TRUE(Editor().Loading());
    EXPECT_LT(Arrived(), Text.size() / 2);
    EXPECT_TRUE(Editor().document()->firstBlock().text().startsWith("Paragraph 1 of"));
    EXPECT_EVENTUALLY(!Editor().Loading(), 20000);
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_EQ(w.windowTitle(), "Dral - story.txt");
    EXPECT_EQ(Editor().ReadText(), Text);
    EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(LoadInSlicesTest, ASmallDocumentLoadsAtOnce) {
    WriteBytes(Doc("short.txt"), "Line one\r\nLine two");
    Start({Doc("short.txt")});
    EXPECT_FALSE(Editor().Loading());
    EXPECT_EQ(Editor().document()->toPlainText(), "Line one\nLine two");
}

TEST_P(LoadLargeTest, CommandsWhileLoadingSeeTheWholeText) {
    const struct {
        const char* Name;
        std::function<void(LoadInSlicesTest&)> Act;
        std::function<void(LoadInSlicesTest&)> Check;
    } cases[] = {
        {"Ctrl+S writes all of it",
         [](LoadInSlicesTest& t) { t.Key(Qt::Key_S, Qt::ControlModifier); },
         [](LoadInSlicesTest& t) {
             EXPECT_EQ(QString::fromUtf8(ReadBytes(t.Doc("story.txt"))), t.Text);
         }},
        {"find goes to a word not yet in",
         [](LoadInSlicesTest& t) {
             t.Key(Qt::Key_F, Qt::ControlModifier);
             TfrmFindReplace* find = t.Named<TFindReplace>("FindReplace").FindDialog();
             ASSERT_NE(find, nullptr);
             find->edFind->setText("zebra");
             find->btnFindNext->click();
         },
         [](LoadInSlicesTest& t) {
             EXPECT_EQ(t.Editor().SelectedText(), "zebra");
             EXPECT_EQ(t.Editor().SelStart(),
                       t.Text.indexOf("zebra") - t.Paragraphs); // LF, not CR LF
         }},
        {"typing lands at the caret; undo keeps the loaded text",
         [](LoadInSlicesTest& t) {
             t.Editor().SetSelStart(9);
             t.Type("X");
         },
         [](LoadInSlicesTest& t) {
             EXPECT_EQ(t.Editor().ReadText(), QString(t.Text).insert(9, u'X'));
             EXPECT_TRUE(t.Window->Session().IsModified());
             while (t.Editor().CanUndo())
                 t.Key(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_EQ(t.Editor().ReadText(), t.Text);
         }},
        {"Ctrl+End goes to the end of all of it",
         [](LoadInSlicesTest& t) { t.Key(Qt::Key_End, Qt::ControlModifier); },
         [](LoadInSlicesTest& t) {
             EXPECT_EQ(t.Editor().SelStart(), t.Text.size() - t.Paragraphs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start({Doc("story.txt")});
        ASSERT_TRUE(Editor().Loading());
        c.Act(*this);
        EXPECT_FALSE(Editor().Loading()); // at once, not by the events that bring the rest
        c.Check(*this);
        if (Window->Session().IsModified())
            Questions.Buttons.push_back(QMessageBox::No); // not saved
        Window->close();
        Window.reset();
        WriteBytes(Doc("story.txt"), Text.toUtf8());
        // Each case from the start of the document: no place kept.
        ASSERT_TRUE(QFile::remove(Folder.Path("dral.ini")));
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, LoadLargeTest,
                         ::testing::Values(SlicedParagraphs, AsideParagraphs));

TEST_P(LoadLargeTest, AReopenedDocumentShowsItsPlaceBeforeTheRestArrives) {
    Start({Doc("story.txt")});
    ASSERT_EVENTUALLY(!Editor().Loading(), 20000);
    const int caret = Text.indexOf(QStringLiteral("Paragraph %1 of").arg(Paragraphs / 3)) -
                      (Paragraphs / 3 - 1); // LF, not CR LF
    Editor().SetSelStart(caret);
    Editor().ScrollToTopLine(caret);
    const int top = Editor().TopLinePosition();
    ASSERT_GT(top, 0);
    ASSERT_TRUE(Window->close());
    Window.reset();

    Start({Doc("story.txt")});
    EXPECT_TRUE(Editor().Loading());
    EXPECT_EQ(Editor().SelStart(), caret);
    EXPECT_EQ(Editor().TopLinePosition(), top);
    EXPECT_EVENTUALLY(!Editor().Loading(), 20000);
    EXPECT_EQ(Editor().SelStart(), caret);
    EXPECT_EQ(Editor().TopLinePosition(), top);
}

TEST_F(LoadInSlicesTest, TheWordsThatArriveAreNoWritingOfToday) {
    // The history's baseline is the whole document's count, not its first part's.
    Start({Doc("story.txt")});
    ASSERT_TRUE(Editor().Loading());
    const TWritingHistory& history = Window->WritingHistory();
    ASSERT_EVENTUALLY(history.Loaded(), 5000);
    EXPECT_EVENTUALLY(!Editor().Loading(), 20000);
    // The first count of the whole text, the history's baseline.
    const qint64 words = Text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size();
    EXPECT_EVENTUALLY(CurrentStatistics().Words == words, 10000);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" and one more");
    EXPECT_EVENTUALLY(history.Today().Words() == 3, 5000);
    EXPECT_EQ(history.Session().Words, 3);
}

TEST_F(LoadInSlicesTest, ALargeFileSaysWhatItCannotKeepInTheInfoBarAndKeepsTheKey) {
    // A file of CR LF with one LF alone far past its first part; UTF-8 up
    // to its last byte, which makes it ANSI.
    Write(AsideParagraphs);
    const qsizetype alone = Text.indexOf(QStringLiteral("\r\n"), Text.size() * 9 / 10);
    Text.remove(alone, 1);
    WriteBytes(Doc("story.txt"), Text.toUtf8() + "\xE9");
    TfrmMain& w = Start({Doc("story.txt")});
    EXPECT_TRUE(Editor().Loading());
    Type("X");
    EXPECT_TRUE(Questions.Asked.isEmpty()); // no box takes the keys
    EXPECT_TRUE(InfoBar().Important().contains("other than the file's DOS (CR LF): 1"))
        << InfoBar().Important().toStdString();
    EXPECT_FALSE(Editor().Loading());
    EXPECT_EQ(w.Session().Encoding(), teANSI);
    EXPECT_EQ(Editor().ReadText(), QString(DecodeWindows1252(Text.toUtf8() + "\xE9"))
                                       .insert(0, u'X')
                                       .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                       .replace(u'\n', QStringLiteral("\r\n")));
}

TEST_F(LoadInSlicesTest, AFileFoundNotToBeTextPastItsFirstPartIsNeitherShownNorWrittenOver) {
    // Text up to far past the first part, then a NUL byte.
    Write(AsideParagraphs);
    const QByteArray bytes = Text.toUtf8().insert(Text.size() * 9 / 10, '\0');
    WriteBytes(Doc("story.txt"), bytes);
    TfrmMain& w = Start({Doc("story.txt")});
    // A save asked for at once writes nothing there: once the rest is found
    // unreadable, it is the new, empty document's (which asks for a name).
    Questions.SaveFiles.push_back({false, QString()});
    Key(Qt::Key_S, Qt::ControlModifier);
    // Told in the info bar, by the thread that read the rest.
    EXPECT_TRUE(Questions.Asked.isEmpty());
    EXPECT_TRUE(InfoBar().Important().endsWith("It is not a text file."))
        << InfoBar().Important().toStdString();
    EXPECT_EQ(ReadBytes(Doc("story.txt")), bytes);
    // An empty, untitled document instead, as when nothing could be read.
    EXPECT_FALSE(Editor().Loading());
    EXPECT_EQ(Editor().ReadText(), QString());
    EXPECT_TRUE(w.Session().IsUntitled());
    EXPECT_FALSE(w.Session().IsModified());
    EXPECT_EQ(w.windowTitle(), "Dral - No name");
}
