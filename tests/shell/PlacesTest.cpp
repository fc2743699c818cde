// Back where the writer left off: the caret and the top line of a document
// come back when it is opened again unchanged, however it is opened; every
// document opened or saved enters the recent files and the desktop's list.
#include "MainWindowFixture.h"
#include "document/RecentlyUsed.h"
#include "shell/FormRecentFiles.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QUrl>

namespace {

// A document far longer than the screen: numbered paragraphs.
QByteArray LongText() {
    QByteArray text;
    for (int i = 1; i <= 3000; ++i)
        text += "Paragraph " + QByteArray::number(i) + " of a story that goes on and on.\n";
    return text;
}

class PlacesTest : public MainWindowTest {
public:
    // Opens the document, moves down by pages and closes the window as the
    // writer would; gives the caret and the top line it left.
    std::pair<int, int> LeaveInTheMiddle(const QStringList& arguments) {
        Start(arguments);
        for (int i = 0; i < 12; ++i)
            Key(Qt::Key_PageDown);
        Key(Qt::Key_Right);
        const std::pair<int, int> left{Editor().SelStart(), Editor().TopLinePosition()};
        EXPECT_GT(left.first, 1000);
        EXPECT_GT(left.second, 1000);
        EXPECT_TRUE(Window->close());
        Window.reset();
        return left;
    }
    std::pair<int, int> Place() { return {Editor().SelStart(), Editor().TopLinePosition()}; }

    // Each way of opening a document in a fresh window, the window showing.
    void OpenBy(const std::string& way, const QString& doc) {
        if (way == "command line") {
            Start({doc});
        } else if (way == "last file at start") {
            Start();
        } else {
            WriteBytes(Doc("other.txt"), "another document");
            Start({Doc("other.txt")});
            if (way == "Ctrl+O") {
                Questions.OpenFiles.push_back({true, doc});
                Key(Qt::Key_O, Qt::ControlModifier);
            } else { // F6: the document is second in the list, after other.txt
                Questions.Dialogs.push_back([](QDialog& d) {
                    auto& dialog = dynamic_cast<TfrmRecentFiles&>(d);
                    dialog.show();
                    QTest::keyClick(dialog.lbRecentFiles, Qt::Key_Down);
                    QTest::keyClick(dialog.lbRecentFiles, Qt::Key_Return);
                    return dialog.result();
                });
                Key(Qt::Key_F6);
            }
        }
        ASSERT_EQ(Window->Settings().EditingFilename, doc) << way;
    }
};

const char* const Ways[] = {"command line", "last file at start", "Ctrl+O", "F6"};

} // namespace

TEST_F(PlacesTest, ADocumentReopensWhereItWasLeftHoweverItIsOpened) {
    const QString doc = Doc("novel.txt");
    WriteBytes(doc, LongText());
    for (const char* way : Ways) {
        const std::pair<int, int> left = LeaveInTheMiddle({doc});
        OpenBy(way, doc);
        EXPECT_EQ(Place(), left) << way;
        // The caret shows, and the view is the one left.
        EXPECT_TRUE(Editor().viewport()->rect().contains(Editor().cursorRect())) << way;
        EXPECT_FALSE(Window->Session().IsModified()) << way;
        Window.reset();
    }
}

TEST_F(PlacesTest, AFileChangedSinceOpensAtTheStart) {
    const QString doc = Doc("novel.txt");
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"text added", [&] { WriteBytes(doc, LongText() + "More.\n"); }},
        {"same size, rewritten later",
         [&] {
             QByteArray text = LongText();
             text[5] = 'X';
             WriteBytes(doc, text);
             ShiftModified(doc, 5);
         }},
        {"only touched", [&] { ShiftModified(doc, 5); }},
        {"shortened", [&] { WriteBytes(doc, "Short now.\n"); }},
    };
    for (const auto& c : changes) {
        WriteBytes(doc, LongText());
        LeaveInTheMiddle({doc});
        c.change();
        Start({doc});
        EXPECT_EQ(Place(), std::pair(0, 0)) << c.name;
        EXPECT_EQ(Editor().verticalScrollBar()->value(), 0) << c.name;
        Window.reset();
    }

    // Unchanged once more after a change: the place taken from then on holds.
    WriteBytes(doc, LongText());
    const std::pair<int, int> left = LeaveInTheMiddle({doc});
    Start({doc});
    EXPECT_EQ(Place(), left);
}

TEST_F(PlacesTest, PlacesThatCannotBeAreIgnoredAndNothingElseChanges) {
    const QString doc = Doc("novel.txt");
    const QByteArray text = LongText();
    WriteBytes(doc, text);
    LeaveInTheMiddle({doc});
    const QString ini = Folder.Path("dral.ini");
    const QByteArray good = ReadBytes(ini);
    ASSERT_TRUE(good.contains("[Places]\r\n"));
    const qsizetype caret = good.indexOf("Caret1=");
    const qsizetype caretEnd = good.indexOf("\r\n", caret);
    for (const QByteArray& value :
         {QByteArray("9999999"), QByteArray("-40"), QByteArray("many"), QByteArray("")}) {
        QByteArray bad = good;
        bad.replace(caret, caretEnd - caret, "Caret1=" + value);
        WriteBytes(ini, bad);
        Start();
        EXPECT_EQ(Place(), std::pair(0, 0)) << value.toStdString();
        EXPECT_EQ(Window->Settings().EditingFilename, doc);
        EXPECT_EQ(Window->Settings().RecentFiles, QStringList({doc}));
        EXPECT_EQ(Editor().ReadText().toUtf8(), QByteArray(text).replace("\n", "\r\n"));
        Window.reset();
    }
    // A removed file: a fresh, untitled document, its place forgotten.
    WriteBytes(ini, good);
    QFile::remove(doc);
    Start();
    EXPECT_TRUE(Window->Session().IsUntitled());
    EXPECT_EQ(Place(), std::pair(0, 0));
    EXPECT_TRUE(Window->Settings().Places.isEmpty());
}

TEST_F(PlacesTest, EveryDocumentOpenedOrSavedEntersTheLists) {
    const QString a = Doc("a.txt"), b = Doc("b.txt"), c = Doc("c.txt");
    WriteBytes(a, "first");
    WriteBytes(b, "second");
    TfrmMain& w = Start({a}); // the command line
    EXPECT_EQ(w.Settings().RecentFiles, QStringList({a}));
    Window.reset();
    Start(); // the last file, at start
    EXPECT_EQ(Window->Settings().RecentFiles, QStringList({a}));
    Key(Qt::Key_N, Qt::ControlModifier);
    Type("third");
    Questions.SaveFiles.push_back({true, c}); // an untitled document saved
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Window->Settings().RecentFiles, QStringList({c, a}));
    Questions.SaveFiles.push_back({true, Doc("d.txt")}); // saved as
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Window->Settings().RecentFiles, QStringList({Doc("d.txt"), c, a}));

    // A relative name on the command line goes in under its full path.
    Window.reset();
    const QString here = QDir::currentPath();
    QDir::setCurrent(Folder.Folder());
    Start({"b.txt"});
    QDir::setCurrent(here);
    EXPECT_EQ(Window->Settings().RecentFiles.first(), b);
    EXPECT_EQ(Window->Settings().EditingFilename, "b.txt"); // as typed

    // The desktop's list holds each, written off the keyboard's way.
    for (const QString& doc : {a, b, c, Doc("d.txt")}) {
        const QByteArray uri = QUrl::fromLocalFile(doc).toEncoded();
        EXPECT_EVENTUALLY(QFile::exists(RecentlyUsedPath()) &&
                              ReadBytes(RecentlyUsedPath()).contains("href=\"" + uri + "\""),
                          5000);
    }
    EXPECT_TRUE(ReadBytes(RecentlyUsedPath()).contains("name=\"Dral\""));
}
