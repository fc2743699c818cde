/*
 * Tests for translation catalogues: binding a compiled catalogue so that Qt's translate answers
 * from it, refusing catalogues that are not UTF-8, finding and listing catalogue files in the
 * program, user and shared folders, and turning language names into shown and stored forms. Other
 * tests cover converting catalogue time formats to Qt formats, reading format settings and plural
 * forms from the bound catalogue, and refusing unusable separators. Each test writes its
 * catalogues into a temporary program folder. The fixture's TearDown unbinds the catalogue before
 * DoneAppInfo, so no translation carries over into the next test.
 */
#include "base/AppInfo.h"
#include "settings/ApplyLanguage.h"
#include "settings/ChooseLanguage.h"
#include "settings/FormatSettings.h"

#include "SettingsTestSupport.h"
#include "TestUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QTime>
#include <gtest/gtest.h>

namespace {

// Builds PO source from PoHeader plus German entries for a word, the long time format, the two
// separator probe texts and the default-language label. The extra text is appended after them; the
// mended-catalogue test uses it to add "Lines".
QString GermanPo(const QString& extra = QString()) {
    return PoHeader() + QStringLiteral(R"po(msgid "Words"
msgstr "Wörter"

msgid "h:mm am/pm"
msgstr "hh:mm"

msgid "Thousands: ,"
msgstr "Tausender: ."

msgid "Decimal: ."
msgstr "Dezimal: ,"

msgid "Default (English)"
msgstr "Standard (Englisch)"

)po") + extra;
}

// A program folder with catalogues beside the program; the bound catalogue
// is let go after each test.
class LanguageTest : public ::testing::Test {
protected:
    // The program path is "dral" inside the temporary folder, so files written by Catalogue lie
    // beside the program. Tests that move the program call DoneAppInfo before InitAppInfo again.
    void SetUp() override { InitAppInfo(Dir.Path(QStringLiteral("dral")), "1.0.0.0"); }
    // Binding an empty path is how translations are turned off, as the first test checks. Doing it
    // before DoneAppInfo stops a catalogue bound in one test from answering in the next.
    void TearDown() override {
        BindCatalogue(QString());
        DoneAppInfo();
    }
    // Compiles the PO text with CompileCatalogue and writes it beside the program under the given
    // name, then returns the full path. Reusing a name overwrites the file, which the separator
    // test relies on for each case.
    QString Catalogue(const QString& name, const QString& po = GermanPo()) {
        const QString path = Dir.Path(name);
        WriteBytes(path, CompileCatalogue(po));
        return path;
    }
    // Takes a context so the tests can show that one bound catalogue answers the same text in
    // every context.
    static QString Tr(const char* context, const char* text) {
        return QCoreApplication::translate(context, text);
    }
    TProgramFolder Dir;
};

// Changed is true when binding alters what translate returns. Binding the same unchanged file
// again reports false, and unbinding reports true and leaves BoundCatalogue empty.
TEST_F(LanguageTest, ABoundCatalogueAnswersEveryContextUntilAnotherIsBound) {
    const QString german = Catalogue(QStringLiteral("german.lang"));
    const TBindResult bound = BindCatalogue(german);
    EXPECT_EQ(bound.Status, TMoCatalogue::csLoaded);
    EXPECT_TRUE(bound.Changed);
    EXPECT_EQ(BoundCatalogue(), german);
    EXPECT_EQ(Tr("InfoText", "Words"), QStringLiteral("Wörter"));
    EXPECT_EQ(Tr("AnyOtherContext", "Words"), QStringLiteral("Wörter"));
    EXPECT_EQ(Tr("InfoText", "Lines"), QStringLiteral("Lines")); // not in it: as designed

    // The same unchanged file again: nothing is read or told again.
    EXPECT_FALSE(BindCatalogue(german).Changed);
    EXPECT_EQ(Tr("InfoText", "Words"), QStringLiteral("Wörter"));

    // No catalogue: every text as designed.
    EXPECT_TRUE(BindCatalogue(QString()).Changed);
    EXPECT_EQ(Tr("InfoText", "Words"), QStringLiteral("Words"));
    EXPECT_TRUE(BoundCatalogue().isEmpty());
}

// A refused catalogue also drops the German one bound before it, so texts fall back to their
// design. A second bind of the same refused file reports Changed false with the same status, which
// is how the message is given only once.
TEST_F(LanguageTest, ARefusedCatalogueTurnsTranslationsOffAndIsToldOnce) {
    ASSERT_EQ(BindCatalogue(Catalogue(QStringLiteral("german.lang"))).Status,
              TMoCatalogue::csLoaded);
    // Only the charset declaration in the header differs from the German catalogue, so the charset
    // alone is what gets the file refused.
    const QString latin =
        Catalogue(QStringLiteral("latin.lang"), QString(GermanPo())
                                                    .replace(QStringLiteral("charset=UTF-8"),
                                                             QStringLiteral("charset=ISO-8859-1")));
    const TBindResult refused = BindCatalogue(latin);
    EXPECT_EQ(refused.Status, TMoCatalogue::csNotUtf8);
    EXPECT_TRUE(refused.Message.contains(latin));
    EXPECT_EQ(Tr("InfoText", "Words"), QStringLiteral("Words"));
    const TBindResult again = BindCatalogue(latin);
    EXPECT_FALSE(again.Changed);
    EXPECT_EQ(again.Status, TMoCatalogue::csNotUtf8);

    // Once the file is mended it is read again.
    WriteBytes(latin,
               CompileCatalogue(GermanPo(QStringLiteral("msgid \"Lines\"\nmsgstr \"Zeilen\"\n"))));
    // The file was rewritten under the same path, so this bind is not treated as the unchanged
    // refused file; it loads and the added "Lines" entry answers.
    EXPECT_EQ(BindCatalogue(latin).Status, TMoCatalogue::csLoaded);
    EXPECT_EQ(Tr("InfoText", "Lines"), QStringLiteral("Zeilen"));
}

// The program lives in bin/ and XDG_CONFIG_HOME points at cfg, giving the folder order bin/,
// cfg/dral/, share/dral/. The first folder holding a matching name wins, and letter case is
// ignored when matching.
TEST_F(LanguageTest, FindsCataloguesBesideTheProgramThenInTheSharedFolder) {
    const QString program = Dir.Folder() + QStringLiteral("/bin/");
    const QString shared = Dir.Folder() + QStringLiteral("/share/dral/");
    QDir().mkpath(program);
    QDir().mkpath(shared);
    WriteBytes(program + QStringLiteral("German.lang"), "x");
    WriteBytes(shared + QStringLiteral("german.lang"), "x");
    WriteBytes(shared + QStringLiteral("spanish.lang"), "x");
    // From bin/ the name "../french" would reach this file, and "../../french" would reach it from
    // share/dral/. So the path-like cases below prove that such names are refused rather than
    // joined.
    WriteBytes(Dir.Path(QStringLiteral("french.lang")), "x"); // beside neither
    // Replaces the fixture's program path with bin/dral. DoneAppInfo must come first.
    DoneAppInfo();
    InitAppInfo(program + QStringLiteral("dral"), "1.0.0.0");
    // An installed copy: the user's own catalogues come before the shared ones.
    const QString user = Dir.Folder() + QStringLiteral("/cfg/dral/");
    // The user folder is cfg/dral/ under this variable. Its spanish.lang is placed to shadow the
    // shared spanish.lang.
    TEnvOverride config("XDG_CONFIG_HOME", Dir.Path(QStringLiteral("cfg")).toUtf8());
    QDir().mkpath(user);
    WriteBytes(user + QStringLiteral("spanish.lang"), "x");
    // Asserted so that the lookups below are not checked against the wrong folders.
    ASSERT_EQ(CatalogueFolders(), QStringList({program, user, shared}));

    const struct {
        QString Name;
        QString Found;
    } cases[] = {
        {QStringLiteral("german"), program + QStringLiteral("German.lang")}, // letter case aside
        {QStringLiteral("GERMAN"), program + QStringLiteral("German.lang")},
        {QStringLiteral("spanish"), user + QStringLiteral("spanish.lang")},
        {QStringLiteral("english"), QString()},
        {QStringLiteral("french"), QString()},
        // A name from the configuration names a catalogue and nothing else.
        {QStringLiteral("../french"), QString()},
        {QStringLiteral("../../french"), QString()},
        {Dir.Folder() + QStringLiteral("/french"), QString()},
        {QStringLiteral("..\\french"), QString()},
        {QStringLiteral(".."), QString()},
        {QString(), QString()},
    };
    // German is found in bin/ whatever case it is asked in, and the shared copy is never reached.
    // Names with no file, path parts, an absolute path or nothing at all give an empty result.
    for (const auto& c : cases)
        EXPECT_EQ(FindCatalogue(c.Name), c.Found) << c.Name.toStdString();
}

TEST_F(LanguageTest, ListsEachCatalogueOnceWithItsShownName) {
    const QString program = Dir.Folder() + QStringLiteral("/bin/");
    const QString shared = Dir.Folder() + QStringLiteral("/share/dral/");
    QDir().mkpath(program);
    QDir().mkpath(shared);
    DoneAppInfo();
    InitAppInfo(program + QStringLiteral("dral"), "1.0.0.0");
    TEnvOverride config("XDG_CONFIG_HOME", Dir.Path(QStringLiteral("cfg")).toUtf8());
    for (const char* name : {"spanish.lang", "german.lang", "brazilian_portuguese.lang",
                             "Klingon.LANG", "notes.txt", ".lang"})
        WriteBytes(program + QLatin1String(name), "x");
    QDir(program).mkdir(QStringLiteral("folder.lang"));
    WriteBytes(shared + QStringLiteral("GERMAN.lang"), "x"); // hidden by german.lang
    WriteBytes(shared + QStringLiteral("welsh.lang"), "x");

    const QList<TLanguageEntry> expected = {
        {QStringLiteral("brazilian_portuguese"), QStringLiteral("Brazilian portuguese")},
        {QStringLiteral("german"), QStringLiteral("German")},
        {QStringLiteral("Klingon"), QStringLiteral("Klingon")},
        {QStringLiteral("spanish"), QStringLiteral("Spanish")},
        {QStringLiteral("welsh"), QStringLiteral("Welsh")},
    };
    EXPECT_EQ(ListLanguages(), expected);
    EXPECT_TRUE(HasLanguageCatalogues());
}

// Index 0 is always "Default (English)" and the shown names follow. Selected matches the current
// name exactly against the file name, so "Spanish" and "welsh" fall back to 0. ChosenLanguage
// still returns lower case "welsh" for Welsh.lang; FindCatalogue ignores case, so that name finds
// the file.
TEST_F(LanguageTest, TheChoiceMarksTheCurrentLanguageByItsExactName) {
    for (const char* name : {"german.lang", "spanish.lang", "Welsh.lang"})
        WriteBytes(Dir.Path(QLatin1String(name)), "x");
    const struct {
        QString Current;
        int Selected;
    } cases[] = {
        {QStringLiteral("spanish"), 2}, {QStringLiteral("german"), 1},
        {QStringLiteral("english"), 0}, {QStringLiteral("Spanish"), 0}, // letter case counts
        {QStringLiteral("welsh"), 0},                                   // the file is Welsh.lang
        {QStringLiteral("Welsh"), 3},
    };
    for (const auto& c : cases) {
        const TLanguageChoice choice = MakeLanguageChoice(c.Current);
        EXPECT_EQ(choice.Items,
                  QStringList({QStringLiteral("Default (English)"), QStringLiteral("German"),
                               QStringLiteral("Spanish"), QStringLiteral("Welsh")}));
        EXPECT_EQ(choice.Selected, c.Selected) << c.Current.toStdString();
    }
    const TLanguageChoice choice = MakeLanguageChoice(QStringLiteral("english"));
    EXPECT_EQ(ChosenLanguage(choice, 0), QStringLiteral("english"));
    EXPECT_EQ(ChosenLanguage(choice, 2), QStringLiteral("spanish"));
    EXPECT_EQ(ChosenLanguage(choice, 3), QStringLiteral("welsh"));
}

// The fixture writes no catalogue files, so nothing is listed and even a stored "german" gives a
// choice with no languages.
TEST_F(LanguageTest, NoCataloguesNoChoice) {
    EXPECT_TRUE(ListLanguages().isEmpty());
    EXPECT_FALSE(HasLanguageCatalogues());
    EXPECT_EQ(MakeLanguageChoice(QStringLiteral("german")).Languages.size(), 0);
}

// Traced for brazilian_portuguese: shown "Brazilian portuguese" (underscores to spaces, first
// letter raised), chosen "brazilian portuguese" (ASCII lowered), stored "brazilian_portuguese"
// (spaces back to underscores). In the last case ñ stays lower and É, À stay upper.
TEST_F(LanguageTest, ShownNamesAndStoredNames) {
    const struct {
        QString Name, Shown, Chosen, Stored;
    } cases[] = {
        {QStringLiteral("brazilian_portuguese"), QStringLiteral("Brazilian portuguese"),
         QStringLiteral("brazilian portuguese"), QStringLiteral("brazilian_portuguese")},
        {QStringLiteral("german"), QStringLiteral("German"), QStringLiteral("german"),
         QStringLiteral("german")},
        {QStringLiteral("Spanish"), QStringLiteral("Spanish"), QStringLiteral("spanish"),
         QStringLiteral("spanish")},
        // Only ASCII letters change case.
        {QStringLiteral("ñandú_ÉÀ"), QStringLiteral("ñandú ÉÀ"), QStringLiteral("ñandú ÉÀ"),
         QStringLiteral("ñandú_ÉÀ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownLanguageName(c.Name), c.Shown);
        EXPECT_EQ(LanguageNameFromShown(c.Shown), c.Chosen);
        EXPECT_EQ(LanguageFileName(c.Chosen), c.Stored);
    }
}

// The separator replaces ':' as a quoted literal; a ' separator becomes the Qt escape ''. "am/pm"
// becomes "ap" and keeps its case, "nn" becomes minutes, "H" becomes "h", and quoted or stray
// letters become Qt literals. With ap, "h" gives 3; without it, 15. QLocale::c() keeps the output
// independent of the machine locale.
TEST_F(LanguageTest, TimeFormatsOfTheCatalogueBecomeQtFormats) {
    const struct {
        const char* Format;
        QChar Separator;
        const char* Qt;
        const char* At1505;
    } cases[] = {
        {"h:mm am/pm", u':', "h':'mm ap", "3:05 pm"},
        {"hh:mm", u':', "hh':'mm", "15:05"},
        {"H:mm", u'.', "h'.'mm", "15.05"},
        {"hh:nn:ss AM/PM", u':', "hh':'mm':'ss AP", "03:05:09 PM"},
        {"h' Uhr 'mm", u':', "h' Uhr 'mm", "15 Uhr 05"},
        {"h\"h\"mm", u':', "h'h'mm", "15h05"},
        {"t h", u':', "'t' h", "t 15"},
        {"hh:mm:ss.zzz", u':', "hh':'mm':'ss.zzz", "15:05:09.123"},
        {"h:mm", u'\'', "h''mm", "15'05"},
    };
    const QTime time(15, 5, 9, 123);
    for (const auto& c : cases) {
        const QString qt = TimeFormatToQt(QString::fromUtf8(c.Format), c.Separator);
        EXPECT_EQ(qt, QString::fromUtf8(c.Qt)) << c.Format;
        EXPECT_EQ(QLocale::c().toString(time, qt), QString::fromUtf8(c.At1505)) << c.Format;
    }
}

// With no catalogue the probe texts answer untranslated: ',' and '.' and "h:mm am/pm", with the
// time separator supplied by the system.
TEST_F(LanguageTest, FormatSettingsFollowTheBoundCatalogue) {
    const QChar separator = SystemTimeSeparator();
    const TFormatSettings english = MakeFormatSettings();
    EXPECT_EQ(english.ThousandSeparator, u',');
    EXPECT_EQ(english.DecimalSeparator, u'.');
    EXPECT_EQ(english.LongTimeFormat, TimeFormatToQt(QStringLiteral("h:mm am/pm"), separator));
    EXPECT_EQ(QLocale::c().toString(QTime(15, 5), english.LongTimeFormat),
              QStringLiteral("3") + separator + QStringLiteral("05 pm"));

    // The German translations "Tausender: ." and "Dezimal: ," give their last characters as
    // separators. The time format becomes "hh:mm".
    BindCatalogue(Catalogue(QStringLiteral("german.lang")));
    const TFormatSettings german = MakeFormatSettings();
    EXPECT_EQ(german.ThousandSeparator, u'.');
    EXPECT_EQ(german.DecimalSeparator, u',');
    EXPECT_EQ(german.LongTimeFormat, TimeFormatToQt(QStringLiteral("hh:mm"), separator));
}

// English treats 1 and -1 as singular and every other count, 0 included, as plural.
TEST_F(LanguageTest, TextsWithANumberTakeThePluralFormOfTheLanguage) {
    // English without a catalogue: its own rule.
    const std::pair<qint64, const char*> english[] = {{0, "0 minutes"},
                                                      {1, "1 minute"},
                                                      {2, "2 minutes"},
                                                      {-1, "-1 minute"},
                                                      {1001, "1001 minutes"}};
    for (const auto& [n, text] : english)
        EXPECT_EQ(TranslatePlural("%1 minute", "%1 minutes", n).arg(n), text);

    // A catalogue with three forms, and the toolkit's own lookup with a number.
    const QString po =
        PoHeader().chopped(1) + QStringLiteral(R"("Plural-Forms: nplurals=3; )"
                                               R"(plural=n==1 ? 0 : n>=2 && n<=4 ? 1 : 2;\n"

msgid "%1 minute"
msgid_plural "%1 minutes"
msgstr[0] "%1 minuta"
msgstr[1] "%1 minuty"
msgstr[2] "%1 minut"
)");
    BindCatalogue(Catalogue(QStringLiteral("polish.lang"), po));
    const std::pair<qint64, const char*> polish[] = {
        {1, "1 minuta"}, {3, "3 minuty"}, {5, "5 minut"}, {0, "0 minut"}};
    for (const auto& [n, text] : polish) {
        EXPECT_EQ(TranslatePlural("%1 minute", "%1 minutes", n).arg(n), text);
        // Qt's own translate with a count must pick the same form as TranslatePlural.
        EXPECT_EQ(QCoreApplication::translate("Any", "%1 minute", nullptr, int(n)).arg(n), text);
    }
    // A text the catalogue lacks keeps English's forms.
    EXPECT_EQ(TranslatePlural("%1 word", "%1 words", 1).arg(1), "1 word");
    EXPECT_EQ(TranslatePlural("%1 word", "%1 words", 3).arg(3), "3 words");
}

// Separators a number could not be read back with are refused: "850.53"
// shown with the decimal separator "0" would read back as 850053.
TEST_F(LanguageTest, SeparatorsThatAreDigitsSignsOrTheSameAreRefused) {
    // A non-breaking space is accepted. A digit (ASCII or not), a sign, or the same character for
    // both is refused. A refused case puts both separators back to ',' and '.' at once, not just
    // the faulty one.
    const struct {
        const char* Thousands;
        const char* Decimal;
        bool Usable;
    } cases[] = {
        {"Tausender: .", "Dezimal: ,", true},  {"Tausender: \u00a0", "Dezimal: ,", true},
        {"Tausender: .", "Dezimal: 0", false}, {"Tausender: 5", "Dezimal: ,", false},
        {"Tausender: .", "Dezimal: -", false}, {"Tausender: +", "Dezimal: ,", false},
        {"Tausender: .", "Dezimal: .", false}, {"Tausender: \u0663", "Dezimal: ,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Thousands) + " / " + c.Decimal);
        const QString po =
            PoHeader() + QStringLiteral("msgid \"Thousands: ,\"\nmsgstr \"%1\"\n\n"
                                        "msgid \"Decimal: .\"\nmsgstr \"%2\"\n")
                             .arg(QString::fromUtf8(c.Thousands), QString::fromUtf8(c.Decimal));
        const QString path = Catalogue(QStringLiteral("german.lang"), po);
        ASSERT_EQ(BindCatalogue(path).Status, TMoCatalogue::csLoaded);
        // Preset so that a usable case proves MakeFormatSettings empties the problem text.
        QString problem = QStringLiteral("left over");
        const TFormatSettings format = MakeFormatSettings(&problem);
        const QChar thousands = QString::fromUtf8(c.Thousands).back();
        const QChar decimal = QString::fromUtf8(c.Decimal).back();
        if (c.Usable) {
            EXPECT_EQ(format.ThousandSeparator, thousands);
            EXPECT_EQ(format.DecimalSeparator, decimal);
            EXPECT_TRUE(problem.isEmpty());
        } else {
            EXPECT_EQ(format.ThousandSeparator, u',');
            EXPECT_EQ(format.DecimalSeparator, u'.');
            EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
            // The message quotes the decimal separator in every refused case, including those
            // where only the thousands separator is at fault.
            EXPECT_TRUE(problem.contains(QStringLiteral("\"%1\"").arg(decimal)))
                << problem.toStdString();
        }
        // Unbinding here means each case binds its rewritten german.lang fresh, rather than
        // leaning on the changed-file check.
        BindCatalogue(QString());
    }
}

} // namespace
