// The catalogues made by the build from po/: they translate the toolkit's own
// texts that our windows show, and carry the number and time formats.
#include "settings/MoCatalogue.h"

#include "TestUtils.h"

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records every lookup and answers none.
class TRecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (sourceText && *sourceText)
            Seen.insert(QString::fromUtf8(context) + u'\t' + QString::fromUtf8(sourceText));
        return QString();
    }
    bool isEmpty() const override { return false; }
    mutable QSet<QString> Seen; // "context<TAB>text"
};

// Shows what the program shows of the toolkit's own dialogs and controls and
// gives the texts the toolkit looked up meanwhile.
QStringList ToolkitTexts() {
    TRecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);
    {
        // Message boxes with every button the program asks with.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Dral"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        box.show();
        // Every standard button, as the program's dialogs may use any.
        QDialogButtonBox buttons(QDialogButtonBox::StandardButtons(0x07fff800));
        buttons.show();
        // The edit fields of our dialogs have the standard context menu.
        QLineEdit edit;
        std::unique_ptr<QMenu>(edit.createStandardContextMenu());
        // The spin boxes of the settings build their own menu as it opens:
        // it is opened and closed again as soon as it shows.
        QSpinBox spin;
        spin.show();
        bool menuShown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        closer.start(0);
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                    spin.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&spin, &menuEvent);
        closer.stop();
        EXPECT_TRUE(menuShown) << "the spin box showed no context menu";
        // The file choosers (the toolkit's own, as where no desktop offers one).
        TProgramFolder folder;
        WriteBytes(folder.Path(QStringLiteral("story.txt")), "text");
        for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
            QFileDialog dialog(nullptr, QStringLiteral("Open"), folder.Folder(),
                               QStringLiteral("Text files (*.txt);;All files (*)"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(mode);
            dialog.show();
            QCoreApplication::processEvents();
        }
        // The colour chooser of the settings.
        QColorDialog colors;
        colors.setOption(QColorDialog::DontUseNativeDialog);
        colors.show();
        QCoreApplication::processEvents();
    }
    QCoreApplication::removeTranslator(&recorder);
    QStringList texts(recorder.Seen.begin(), recorder.Seen.end());
    // Not texts to translate: the writing direction the toolkit asks the
    // catalogue for, key sequences that define shortcuts ("Alt+Left"), and
    // lone signs ("+").
    static const QRegularExpression notText(
        QStringLiteral("\t(QT_LAYOUT_DIRECTION|(Alt|Ctrl|Shift|Meta)\\+.*|[^[:alpha:]]*)$"));
    texts.removeIf([](const QString& t) { return notText.match(t).hasMatch(); });
    texts.sort();
    return texts;
}

TEST(Catalogues, TranslateTheToolkitTextsOurWindowsShow) {
    const QStringList texts = ToolkitTexts();
    ASSERT_FALSE(texts.isEmpty());
    if (qEnvironmentVariableIsSet("DRAL_PRINT_TOOLKIT_TEXTS"))
        for (const QString& t : texts)
            std::printf("%s\n", t.toUtf8().constData());
    for (const char* language : {"german", "spanish"}) {
        TMoCatalogue catalogue;
        ASSERT_EQ(catalogue.Load(BuiltCatalogue(QLatin1String(language))), TMoCatalogue::csLoaded)
            << catalogue.ErrorMessage().toStdString();
        for (const QString& entry : texts) {
            const QString text = entry.section(u'\t', 1);
            EXPECT_FALSE(catalogue.Lookup(text).isEmpty())
                << language << " has no translation of " << entry.toStdString();
        }
    }
}

TEST(Catalogues, CarryTheFormatsOfTheirLanguage) {
    const struct {
        const char* Language;
        const char* Time;
        const char* Thousands;
        const char* Decimal;
    } cases[] = {
        {"german", "hh:mm", ".", ","},
        {"spanish", "H:mm", ".", ","},
    };
    for (const auto& c : cases) {
        TMoCatalogue catalogue;
        ASSERT_EQ(catalogue.Load(BuiltCatalogue(QLatin1String(c.Language))),
                  TMoCatalogue::csLoaded);
        EXPECT_EQ(catalogue.Lookup("h:mm am/pm"), QLatin1String(c.Time)) << c.Language;
        EXPECT_TRUE(catalogue.Lookup("Thousands: ,").endsWith(QLatin1String(c.Thousands)));
        EXPECT_TRUE(catalogue.Lookup("Decimal: .").endsWith(QLatin1String(c.Decimal)));
    }
}

} // namespace
