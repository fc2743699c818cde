// Dialogs on a small screen: 1280 x 720 at a scale factor of 2 leaves 640 x 360
// to lay them out in. The screen is set when the platform starts, so the
// checks run in a second run of this test program with that screen.
#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "aids/FormHelp.h"
#include "base/AppInfo.h"
#include "settings/FormInputBox.h"
#include "settings/FormSettings.h"
#include "settings/MoCatalogue.h"
#include "settings/SuperIniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The parent test sets this variable for the child run only; without it the child test skips, so a
// normal run of the program does not check against the real screen.
const char* const ChildVariable = "DRAL_SMALL_SCREEN_CHILD";

// The texts of a built catalogue.
class TCatalogueTranslator : public QTranslator {
public:
    explicit TCatalogueTranslator(const QString& language) {
        EXPECT_EQ(Catalogue.Load(BuiltCatalogue(language)), TMoCatalogue::csLoaded);
    }
    // Context, disambiguation and plural count are ignored: each text is looked up by its source
    // string alone.
    QString translate(const char*, const char* source, const char*, int) const override {
        return Catalogue.Lookup(source);
    }
    // Nothing is loaded through QTranslator::load, so the base class would report this translator
    // as empty.
    bool isEmpty() const override { return false; }

private:
    TMoCatalogue Catalogue;
};

// The window with its frame lies in the part of the screen windows may use.
void ExpectOnScreen(const QWidget& window) {
    // The available geometry leaves out reserved screen areas, and the frame geometry includes the
    // window decoration, so the whole outer window must fit.
    const QRect room = window.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << "window " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << ", room "
        << room.width() << "x" << room.height();
}

} // namespace

TEST(SmallScreen, DialogsFitTheScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath("screen.json");
    // The screen is 1280 x 720 at 96 DPI; with QT_SCALE_FACTOR 2 set below, widgets see 1280/2 x
    // 720/2 = 640 x 360, which the child asserts before any check.
    WriteBytes(config, R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280,
                          "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    environment.insert("QT_SCALE_FACTOR", "2");
    environment.insert(ChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same program runs again, filtered to the child suite, so the new platform settings take
    // effect from its start.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SmallScreenChild.*", "--gtest_brief=1"});
    // The wait is capped at 100 seconds; a child that hangs fails the test here.
    ASSERT_TRUE(child.waitForFinished(100000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A child that skipped exits with 0, so the exit code alone would let a missing variable pass.
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
}

TEST(SmallScreenChild, DialogsFitTheScreen) {
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "run by SmallScreen.DialogsFitTheScreen";
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 360));

    TProgramFolder folder;
    InitAppInfo(folder.Path("dral"), "1.0.0.0");
    InitConfigStore(folder.Path("dral"));
    TSettings settings;
    settings.Load();

    // The longest texts: Spanish, with a large preview face.
    TCatalogueTranslator spanish("spanish");
    QCoreApplication::installTranslator(&spanish);
    {
        TSettingsDialogServices services;
        TfrmSettings dialog(services);
        dialog.SettingsToControls(settings);
        dialog.show();
        // A preview size of 36 makes the preview grow, which pushes the dialog toward its largest
        // layout.
        Child<QComboBox>(dialog, "cbMainFontSize")
            ->setCurrentIndex(Child<QComboBox>(dialog, "cbMainFontSize")->findText("36"));
        // Posted layout events are delivered before the geometry is measured, so the size reflects
        // the new font.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ExpectOnScreen(dialog);
        // The cancel button's rectangle, mapped into dialog coordinates, must lie inside the
        // dialog, so it stays reachable.
        EXPECT_TRUE(QRect(QPoint(), dialog.size())
                        .contains(QRect(dialog.btnCancel->mapTo(&dialog, QPoint()),
                                        dialog.btnCancel->size())));
    }
    {
        TfrmHelp card({});
        card.BuildCard(settings);
        card.show();
        ExpectOnScreen(card);
        // On 640 x 360 the card has to shrink to fit, so its scale must drop below 1.
        EXPECT_LT(card.Scale(), 1);
        // Nothing of the card lies beyond its edges.
        for (const QLabel* label : card.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&card)) {
                EXPECT_TRUE(card.rect().contains(label->geometry()))
                    << label->text().left(20).toStdString();
            }
        }
    }
    {
        TfrmInputBox box;
        // A 200-character title tries to force the box wider than the screen.
        box.setWindowTitle(QString(200, u'x'));
        box.show();
        ExpectOnScreen(box);
    }
    // The translator is removed and the stores are closed in the reverse order of their setup.
    QCoreApplication::removeTranslator(&spanish);
    DoneConfigStore();
    DoneAppInfo();
}
