// The help card as the writer sees it: built, shown and closed.
#include "aids/FormHelp.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "aids/HelpCard.h"
#include "base/AppInfo.h"
#include "settings/SuperIniFile.h"

#include <QLabel>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

class FormHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The four-part version given here comes back on the card as "2.3.4", cut to three parts.
        InitAppInfo(Folder.Path("dral"), "2.3.4.5");
        InitConfigStore(Folder.Path("dral"));
        Settings.Load();
    }
    void TearDown() override {
        DoneConfigStore();
        DoneAppInfo();
    }

    // Shows the card through the questions, lets act close it, gives the result.
    int ShowAndAct(TfrmHelp& card, std::function<void(TfrmHelp&)> act) {
        // The handler shows the card itself and runs act, which must close it. It then checks that
        // the card is hidden and returns the card's result code. Exec on the global questions
        // object is expected to hand the card to this handler.
        Questions.Dialogs.push_back([act](QDialog& d) {
            auto& shown = dynamic_cast<TfrmHelp&>(d);
            shown.show();
            act(shown);
            EXPECT_FALSE(shown.isVisible());
            return shown.result();
        });
        return ::Questions().Exec(card);
    }

    TProgramFolder Folder;
    TScriptedQuestions Questions;
    TSettings Settings;
    // Collects each link the card passes to its open callback, in the order they arrive.
    QStringList Opened;
};

TEST_F(FormHelpTest, CardShowsTheKeysVersionAndLogo) {
    // A one-byte german.lang file and a renamed first base count are set up before BuildCard, so
    // the help text reads the name in lower case: "Chapter" shows up as "change base for count
    // chapter".
    WriteBytes(Folder.Path("german.lang"), "x");
    Settings.BaseCountName[0] = "Chapter";
    TfrmHelp card([this](const QString& link) { Opened << link; });
    card.BuildCard(Settings);

    EXPECT_TRUE(card.lblKeys2->text().contains("Ctrl + L"));
    EXPECT_TRUE(card.lblHelp1->text().contains("Change base for count chapter"));
    EXPECT_EQ(card.lblDral->text(), "Dral - Version");
    EXPECT_EQ(card.lblVersion->text(), "2.3.4");
    // The version label starts to the right of the title label's right edge, so the two never
    // overlap.
    EXPECT_GT(card.lblVersion->x(), card.lblDral->geometry().right());
    EXPECT_EQ(card.imgLogo->pixmap().deviceIndependentSize().toSize(), TfrmHelp::LogoSize);
    // The logo is drawn, not left empty.
    const QImage logo = card.imgLogo->pixmap().toImage();
    EXPECT_NE(logo.pixelColor(logo.width() / 2, logo.height() / 2).alpha(), 0);
    EXPECT_TRUE(card.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(card.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(FormHelpTest, CardGrowsWithTheFirstColumnAndKeepsTheBottomRowDown) {
    TfrmHelp card(nullptr);
    card.BuildCard(Settings);
    const int h = card.height();
    EXPECT_EQ(h, card.lblHelp1->height() + 127);
    // The first column must be taller than ten line spacings, since 20 * lineSpacing / 2 equals
    // ten lines.
    EXPECT_GT(card.lblHelp1->height(), 20 * card.fontMetrics().lineSpacing() / 2);
    EXPECT_EQ(card.imgLogo->y(), h - 150 + 73);
    EXPECT_EQ(card.lblDral->y(), h - 150 + 78);
    EXPECT_EQ(card.lblCopyright->y(), h - 150 + 110);
    // The columns stay clear of each other.
    EXPECT_LT(card.lblHelp1->geometry().right(), card.lblKeys2->x());
    EXPECT_LE(card.lblHelp2->geometry().right(), card.width());
}

TEST_F(FormHelpTest, AnyKeyClosesTheCard) {
    // Bare modifiers count too: each key, on a fresh card, must close it with Rejected.
    const Qt::Key keys[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,   Qt::Key_A,
                            Qt::Key_F1,    Qt::Key_Escape,  Qt::Key_Return};
    for (Qt::Key key : keys) {
        SCOPED_TRACE(key);
        TfrmHelp card(nullptr);
        card.BuildCard(Settings);
        EXPECT_EQ(ShowAndAct(card, [key](TfrmHelp& c) { QTest::keyPress(&c, key); }),
                  QDialog::Rejected);
    }
}

TEST_F(FormHelpTest, AClickClosesTheCardAndTheLinkOpensTheGuide) {
    // Each member pointer is applied to the card with c.*label, so the same left click is tried on
    // three labels and the logo.
    for (auto label :
         {&TfrmHelp::lblHelp1, &TfrmHelp::lblKeys2, &TfrmHelp::lblCopyright, &TfrmHelp::imgLogo}) {
        TfrmHelp card(nullptr);
        card.BuildCard(Settings);
        EXPECT_EQ(
            ShowAndAct(card, [label](TfrmHelp& c) { QTest::mouseClick(c.*label, Qt::LeftButton); }),
            QDialog::Rejected);
    }
    {
        TfrmHelp card(nullptr);
        card.BuildCard(Settings);
        // A right click at (5, 5) on the card itself. Only the handler's own check that the card
        // ended hidden applies here.
        ShowAndAct(card, [](TfrmHelp& c) { QTest::mouseClick(&c, Qt::RightButton, {}, {5, 5}); });
    }

    // Without a guide there is no link to follow.
    {
        // This card is never built and no guide file exists yet, so the link label stays hidden.
        TfrmHelp card([this](const QString& link) { Opened << link; });
        EXPECT_FALSE(card.lblLink->isVisibleTo(&card));
    }
    WriteBytes(Folder.Path(UserGuideFileName), "<html></html>");
    TfrmHelp card([this](const QString& link) { Opened << link; });
    card.BuildCard(Settings);
    EXPECT_TRUE(card.lblLink->isVisibleTo(&card));
    // Only the link click gives Accepted, and the callback received the guide's full path exactly
    // once.
    EXPECT_EQ(ShowAndAct(card, [](TfrmHelp& c) { QTest::mouseClick(c.lblLink, Qt::LeftButton); }),
              QDialog::Accepted);
    EXPECT_EQ(Opened, QStringList{Folder.Path(UserGuideFileName)});
}

class TBracketTranslator : public QTranslator {
public:
    // Wraps every source text in brackets, so a translated label is easy to tell from an
    // untranslated one.
    QString translate(const char*, const char* source, const char*, int) const override {
        return u'[' + QString::fromUtf8(source) + u']';
    }
    bool isEmpty() const override { return false; }
};

TEST_F(FormHelpTest, TextsFollowALanguageChangeButKeysStay) {
    TfrmHelp card(nullptr);
    card.BuildCard(Settings);
    TBracketTranslator language;
    QCoreApplication::installTranslator(&language);
    // The card retranslates in response to the language change rather than at once, so the test
    // waits up to 2000 ms for it.
    EXPECT_EVENTUALLY(card.lblDral->text() == "[Dral - Version]", 2000);
    EXPECT_TRUE(card.lblHelp1->text().startsWith("[New file]\n"));
    EXPECT_TRUE(card.lblHelp1->text().contains("[Change base for count 1]"));
    // Key names keep their plain text under the translator, and the height rule still holds after
    // the texts change length.
    EXPECT_TRUE(card.lblKeys1->text().startsWith("Ctrl + N\n"));
    EXPECT_EQ(card.height(), card.lblHelp1->height() + 127);
    QCoreApplication::removeTranslator(&language);
    EXPECT_EVENTUALLY(card.lblDral->text() == "Dral - Version", 2000);
}

} // namespace
