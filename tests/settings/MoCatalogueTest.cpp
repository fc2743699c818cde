/*
 * Checks that TMoCatalogue reads compiled gettext message catalogues of either byte order and
 * answers plain and plural lookups. It also checks that the catalogue refuses charsets other than
 * UTF-8, and refuses missing, damaged, truncated and oversized files with a message naming the
 * file. Each case compiles a PO text with CompileCatalogue, writes it into the fixture's program
 * folder through Write, and calls Load, or hands the bytes straight to Parse. The damaged cases
 * copy one little-endian compiled sample and patch its header words or table entries in place.
 * TPluralRule is tested on its own with the rules of several languages and with malformed ones.
 */
#include "settings/MoCatalogue.h"

#include "TestUtils.h"

#include <QDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A small catalogue with the kinds of entry msgfmt writes.
QString SamplePo(const QString& charset = QStringLiteral("UTF-8")) {
    // Of the seven entries after the header, the tests expect five to count: the one with an empty
    // msgstr and the fuzzy one give no translation.
    return PoHeader(charset) + QStringLiteral(R"(msgid "Words"
msgstr "Wörter"

msgid "Save changes before closing?"
msgstr "Änderungen vor dem Schließen speichern?"

msgid "Line one\nline two"
msgstr "Zeile eins\nZeile zwei"

msgctxt "QPlatformTheme"
msgid "&Yes"
msgstr "&Ja"

msgid "%n file"
msgid_plural "%n files"
msgstr[0] "%n Datei"
msgstr[1] "%n Dateien"

msgid "Untranslated"
msgstr ""

#, fuzzy
msgid "Fuzzy"
msgstr "Unscharf"
)");
}

class MoCatalogueTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the fixture's folder and gives the full path that
    // Load takes.
    QString Write(const QString& name, const QByteArray& bytes) {
        WriteBytes(Dir.Path(name), bytes);
        return Dir.Path(name);
    }
    // The little-endian sample, compiled once for the damaged-file cases.
    QByteArray Sample() {
        // A function-local static is compiled on the first call and shared by every later test in
        // the run. Each caller gets a copy, so damaging it leaves the sample whole.
        static const QByteArray bytes = CompileCatalogue(SamplePo(), "little");
        return bytes;
    }
    // The temporary program folder every written catalogue lives in. gtest builds a fresh fixture,
    // and so a fresh folder, for each test.
    TProgramFolder Dir;
};

TEST_F(MoCatalogueTest, ReadsCataloguesOfEitherByteOrder) {
    // Both byte orders must give the same answers; SCOPED_TRACE names the order in any failure.
    for (const char* order : {"little", "big"}) {
        SCOPED_TRACE(order);
        const QByteArray bytes = CompileCatalogue(SamplePo(), order);
        // The magic number tells the order: 0x950412de as the file stores it.
        const quint32 stored = qFromLittleEndian<quint32>(bytes.constData());
        EXPECT_EQ(stored, QByteArray(order) == "little" ? 0x950412deu : 0xde120495u);

        TMoCatalogue catalogue;
        // On failure the error message is printed, so the cause shows in the test log.
        ASSERT_EQ(catalogue.Load(Write(QStringLiteral("german.lang"), bytes)),
                  TMoCatalogue::csLoaded)
            << catalogue.ErrorMessage().toStdString();
        EXPECT_TRUE(catalogue.ErrorMessage().isEmpty());
        EXPECT_EQ(catalogue.Lookup("Words"), QStringLiteral("Wörter"));
        EXPECT_EQ(catalogue.Lookup("Save changes before closing?"),
                  QStringLiteral("Änderungen vor dem Schließen speichern?"));
        EXPECT_EQ(catalogue.Lookup("Line one\nline two"), QStringLiteral("Zeile eins\nZeile zwei"));
        // Contexts are ignored; plural entries give their first form.
        EXPECT_EQ(catalogue.Lookup("&Yes"), QStringLiteral("&Ja"));
        EXPECT_EQ(catalogue.Lookup("%n file"), QStringLiteral("%n Datei"));
        // No translation: a null text, so that the caller keeps its own.
        EXPECT_TRUE(catalogue.Lookup("Untranslated").isNull());
        EXPECT_TRUE(catalogue.Lookup("Fuzzy").isNull());
        EXPECT_TRUE(catalogue.Lookup("Not there").isNull());
        EXPECT_TRUE(catalogue.Lookup("").isNull()); // the header is no translation
        // Five: Words, the save question, the two lines, &Yes and the plural entry. The header,
        // the untranslated entry and the fuzzy entry add none.
        EXPECT_EQ(catalogue.Count(), 5);
    }
}

TEST_F(MoCatalogueTest, RefusesACatalogueThatIsNotUtf8) {
    const struct {
        const char* Name;
        QString Po;
    } cases[] = {
        {"latin1", SamplePo(QStringLiteral("ISO-8859-1"))},
        {"no charset", QStringLiteral("msgid \"\"\nmsgstr \"MIME-Version: 1.0\\n\"\n\n"
                                      "msgid \"Words\"\nmsgstr \"Woerter\"\n")},
        {"no header", QStringLiteral("msgid \"Words\"\nmsgstr \"Woerter\"\n")},
    };
    // Texts really in another charset (one Hebrew letter of ISO-8859-8, one
    // Latin-1 letter) are no broken UTF-8: the header's charset is told.
    const QList<QByteArray> foreign = {
        PoHeader(QStringLiteral("ISO-8859-8")).toUtf8() + "msgid \"Words\"\nmsgstr \"\xe0\"\n",
        PoHeader(QStringLiteral("ISO-8859-1")).toUtf8() + "msgid \"Words\"\nmsgstr \"W\xf6rter\"\n",
    };
    // Each entry pairs a trace name with compiled bytes. The first three come from PO text; the
    // two foreign ones hold raw bytes that are not UTF-8 and go through CompileCatalogueBytes.
    QList<std::pair<QString, QByteArray>> compiled;
    for (const auto& c : cases)
        compiled.push_back({QString::fromLatin1(c.Name), CompileCatalogue(c.Po)});
    for (const QByteArray& po : foreign)
        compiled.push_back({QString::fromLatin1(po.mid(po.indexOf("charset=") + 8, 10)),
                            CompileCatalogueBytes(po)});
    for (const auto& [name, bytes] : compiled) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(bytes.isEmpty());
        const QString path = Write(QStringLiteral("german.lang"), bytes);
        TMoCatalogue catalogue;
        // The language code passed to Load appears in the message together with the file's path.
        EXPECT_EQ(catalogue.Load(path, QStringLiteral("en")), TMoCatalogue::csNotUtf8);
        EXPECT_EQ(catalogue.ErrorMessage(),
                  QStringLiteral("The translation for the language code en (in ") + path +
                      QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                                     "Translations are turned off."));
        // A refused catalogue keeps no translations at all, not even the entries that were valid.
        EXPECT_TRUE(catalogue.Lookup("Words").isNull());
        EXPECT_TRUE(catalogue.IsEmpty());
    }
}

TEST_F(MoCatalogueTest, AMissingFileMeansNoTranslationsAndNoMessage) {
    TMoCatalogue catalogue;
    // Unlike every refusal, csMissing leaves ErrorMessage empty, so a caller can tell an absent
    // file from a broken one.
    EXPECT_EQ(catalogue.Load(Dir.Path(QStringLiteral("english.lang"))), TMoCatalogue::csMissing);
    EXPECT_TRUE(catalogue.ErrorMessage().isEmpty());
    EXPECT_TRUE(catalogue.IsEmpty());
}

// Damaged files: each is refused with a message naming it, never read past
// its end, and leaves no translations behind.
TEST_F(MoCatalogueTest, RefusesDamagedFilesWithAMessageNamingThem) {
    const QByteArray good = Sample();
    // A catalogue header is seven 32-bit words, 28 bytes: magic, revision, count, the offsets of
    // the two string tables, and the hash table's size and offset. The cases below patch words
    // within and after it.
    ASSERT_GE(good.size(), 28);
    // word(offset, value) builds a damage that overwrites the 32-bit word at offset with value, in
    // the sample's little-endian order.
    const auto word = [&](int offset, quint32 value) {
        return [offset, value](QByteArray& b) { qToLittleEndian(value, b.data() + offset); };
    };
    // These are the sample's offsets of the original and translation tables. Each table entry is 8
    // bytes, a length then an offset, so originals + 8 is the second entry's length and
    // translations + 12 is the second entry's offset.
    const quint32 originals = qFromLittleEndian<quint32>(good.constData() + 12);
    const quint32 translations = qFromLittleEndian<quint32>(good.constData() + 16);
    // Worked reasons for some cases. A huge count of 0xFFFFFFFF needs 8 bytes per text in each
    // table. A count of size/16 needs 16 bytes per text, the whole file before the header is
    // counted. An offset of 0xFFFFFFF0 plus even two 8-byte entries passes 2^32. An offset of 4
    // lies inside the 28 header bytes.
    const struct {
        const char* Name;
        // Damage edits a copy of the good bytes in place; Reason is a fragment the error message
        // must contain.
        std::function<void(QByteArray&)> Damage;
        const char* Reason;
    } cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }, "not a message catalogue"},
        {"text file", [](QByteArray& b) { b = "Words=Wörter\n"; }, "not a message catalogue"},
        {"wrong magic", word(0, 0x12345678), "not a message catalogue"},
        {"header cut short", [](QByteArray& b) { b.truncate(20); }, "cut short"},
        {"unknown revision", word(4, 0x00020000), "revision"},
        {"huge count", word(8, 0xFFFFFFFF), "more texts than the file can hold"},
        {"count past the tables", word(8, quint32(good.size() / 16)), "tables"},
        {"originals past the end", word(12, quint32(good.size())), "outside the file"},
        {"translations far away", word(16, 0xFFFFFFF0), "outside the file"},
        {"tables overlap", word(16, originals), "overlap"},
        {"table over the header", word(12, 4), "overlap"},
        {"string length past the end", word(int(originals) + 8, 0x7FFFFFFF), "outside the file"},
        {"string offset past the end", word(int(translations) + 12, 0xFFFFFFFF),
         "outside the file"},
        {"string in the header", word(int(translations) + 12, 8), "over its tables"},
        {"string over a table", word(int(translations) + 12, originals), "over its tables"},
        {"bad UTF-8",
         [&](QByteArray& b) {
             // Finds the first stored copy of that text.
             const qsizetype at = b.indexOf("W\xc3\xb6rter");
             // Overwrites the byte after its W with 0xff, a byte that never occurs in UTF-8.
             b[at + 1] = char(0xff);
         },
         "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so one damage never carries into the next.
        QByteArray bytes = good;
        c.Damage(bytes);
        const QString path = Write(QStringLiteral("damaged.lang"), bytes);
        TMoCatalogue catalogue;
        EXPECT_EQ(catalogue.Load(path), TMoCatalogue::csInvalid);
        EXPECT_TRUE(catalogue.ErrorMessage().contains(path))
            << catalogue.ErrorMessage().toStdString();
        // Only a fragment of the message is matched, so the wording around the reason may change.
        EXPECT_TRUE(catalogue.ErrorMessage().contains(QLatin1String(c.Reason)))
            << catalogue.ErrorMessage().toStdString();
        EXPECT_TRUE(catalogue.IsEmpty());
        EXPECT_TRUE(catalogue.Lookup("Words").isNull());
    }
}

TEST_F(MoCatalogueTest, EveryTruncationIsRefused) {
    const QByteArray good = Sample();
    // Every length from 0 bytes to one short of the whole file must be refused; none may be
    // accepted as a shorter catalogue.
    for (qsizetype length = 0; length < good.size(); ++length) {
        TMoCatalogue catalogue;
        EXPECT_EQ(catalogue.Parse(good.left(length), QStringLiteral("cut.lang")),
                  TMoCatalogue::csInvalid)
            << "cut to " << length << " of " << good.size() << " bytes";
    }
}

TEST_F(MoCatalogueTest, SurvivesEveryFlippedByte) {
    // Whatever one broken byte does, reading stays within the file and a
    // catalogue that is accepted still answers lookups.
    const QByteArray good = Sample();
    for (qsizetype at = 0; at < good.size(); ++at) {
        // 0xff inverts the whole byte, 0x80 only its top bit and 0x01 only its lowest, so each
        // byte is tried three ways: 3 × size parses in all.
        for (const char mask : {char(0xff), char(0x80), char(0x01)}) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ mask);
            TMoCatalogue catalogue;
            const auto status = catalogue.Parse(bytes, QStringLiteral("flipped.lang"));
            // An accepted catalogue must still answer a lookup, and any refusal must carry a
            // message.
            if (status == TMoCatalogue::csLoaded)
                (void)catalogue.Lookup("Words");
            else
                EXPECT_FALSE(catalogue.ErrorMessage().isEmpty()) << "byte " << at;
        }
    }
}

TEST_F(MoCatalogueTest, RefusesAFolderAndAnOversizedFile) {
    // A folder bearing a catalogue's name must be refused rather than read.
    QDir(Dir.Folder()).mkdir(QStringLiteral("folder.lang"));
    TMoCatalogue catalogue;
    EXPECT_EQ(catalogue.Load(Dir.Path(QStringLiteral("folder.lang"))), TMoCatalogue::csInvalid);
    EXPECT_TRUE(catalogue.ErrorMessage().contains(QStringLiteral("not a file")));

    QFile big(Dir.Path(QStringLiteral("big.lang")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over MaxFileSize is enough to be refused as too large.
    ASSERT_TRUE(big.resize(TMoCatalogue::MaxFileSize + 1)); // sparse: costs no disk
    big.close();
    EXPECT_EQ(catalogue.Load(big.fileName()), TMoCatalogue::csInvalid);
    EXPECT_TRUE(catalogue.ErrorMessage().contains(QStringLiteral("too large")));
}

TEST_F(MoCatalogueTest, ALaterLoadReplacesTheTranslations) {
    TMoCatalogue catalogue;
    // A good load followed by a failed parse: the failure clears what the first load brought, so
    // Words has no translation.
    ASSERT_EQ(catalogue.Parse(Sample(), QStringLiteral("a.lang")), TMoCatalogue::csLoaded);
    EXPECT_EQ(catalogue.Parse(QByteArray("junk"), QStringLiteral("b.lang")),
              TMoCatalogue::csInvalid);
    EXPECT_TRUE(catalogue.Lookup("Words").isNull());
}

// Plural rules of real languages, and the form each gives.
TEST(PluralRule, GivesTheFormOfEachLanguagesRule) {
    const struct {
        const char* Rule;
        std::vector<std::pair<quint64, int>> Forms; // n, form
    } cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
        {"nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},
        {"plural=n>1; nplurals=2;", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
        {" nplurals = 3 ; plural = n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
         "(n%100<10 || n%100>=20) ? 1 : 2;",
         {{1, 0}, {21, 0}, {11, 2}, {2, 1}, {24, 1}, {12, 2}, {5, 2}, {0, 2}, {111, 2}}},
        {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5;",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {110, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}}},
        {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{1, 0}, {3, 1}, {5, 2}}},
        // ! and the arithmetic of the grammar; a form past nplurals gives form 0.
        {"nplurals=2; plural=!(n - 1) ? 0 : (n * 2 + 1) / 3 <= 3 ? 1 : 7;",
         {{1, 0}, {2, 1}, {4, 1}, {5, 1}, {6, 0}}},
        // A division by zero gives 0 rather than a crash.
        {"nplurals=2; plural=n / (n - n) + n % 0;", {{0, 0}, {5, 0}}},
    };
    // The three-form rule traced: n=21 has n%10==1 and n%100==21, so form 0. n=11 fails n%100!=11,
    // and 1 is outside 2..4, so form 2. n=24 gives 4 and 24, so form 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rule);
        TPluralRule rule;
        QString reason;
        // The six-form rule traced: n=110 has n%100 of 10, within 3..10, so form 3. n=100 has 0,
        // which fits no test, so form 5.
        ASSERT_TRUE(rule.Parse(c.Rule, &reason)) << reason.toStdString();
        // The rule with ! traced: n=1 makes !(0) true, form 0. n=5 gives 11/3 = 3 ≤ 3, form 1. n=6
        // gives 13/3 = 4, so 7, which lies past nplurals=2 and becomes form 0. Division by zero
        // yields 0 for both operators.
        for (const auto& [n, form] : c.Forms)
            EXPECT_EQ(rule.FormFor(n), form) << "n = " << n;
    }
    // English's rule without any header.
    const TPluralRule english;
    EXPECT_EQ(english.Count(), 2);
    EXPECT_EQ(english.FormFor(1), 0);
    EXPECT_EQ(english.FormFor(0), 1);
    EXPECT_EQ(english.FormFor(2), 1);
}

TEST(PluralRule, RefusesMalformedRulesWithAReason) {
    // Nesting 200 deep, 300 negations in a row and a sum of 601 terms must each be refused with a
    // reason, so the parser bounds depth and length.
    const QByteArray deep = QByteArray(200, '(') + 'n' + QByteArray(200, ')');
    const QByteArray nots = "nplurals=2; plural=" + QByteArray(300, '!') + "n;";
    // replace turns each of the 600 plus signs into +n, giving n+n+…+n.
    const QByteArray chain = "nplurals=2; plural=n" + QByteArray(600, '+').replace("+", "+n") + ";";
    const QByteArray cases[] = {
        "",
        "plural=n != 1;",
        "nplurals=2;",
        "nplurals=; plural=n != 1;",
        "nplurals=0; plural=0;",
        "nplurals=1000; plural=0;",
        "nplurals=2; plural=;",
        "nplurals=2; plural=(n != 1;",
        "nplurals=2; plural=n != 1);",
        "nplurals=2; plural=n ! 1;",
        "nplurals=2; plural=n = 1;",
        "nplurals=2; plural=n | 1;",
        "nplurals=2; plural=x;",
        "nplurals=2; plural=n ? 1;",
        "nplurals=2; plural=99999999999999999999999;",
        "nplurals=2; plural=" + deep + ";",
        nots,
        chain,
    };
    for (const QByteArray& text : cases) {
        // The trace is cut to 60 characters because the long cases run past a thousand.
        SCOPED_TRACE(text.left(60).toStdString());
        TPluralRule rule;
        QString reason;
        // The cases cover an empty text, a missing nplurals or plural, 0 or 1000 forms, unbalanced
        // parentheses, a lone !, = or |, an unknown name, ? without :, and a number beyond 64
        // bits.
        EXPECT_FALSE(rule.Parse(text, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(rule.FormFor(1), 0); // English's rule stays
        EXPECT_EQ(rule.FormFor(3), 1);
    }
}

TEST_F(MoCatalogueTest, PluralEntriesGiveTheFormOfTheCataloguesRule) {
    // The header's last character is dropped so that the quoted Plural-Forms line is read as part
    // of the header. The rule is the three-form one traced above.
    const QString po =
        PoHeader().chopped(1) +
        QStringLiteral(R"("Plural-Forms: nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : )"
                       R"(n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2;\n"

msgid "%1 minute"
msgid_plural "%1 minutes"
msgstr[0] "%1 minuta"
msgstr[1] "%1 minuty"
msgstr[2] "%1 minut"

msgid "%1 word"
msgid_plural "%1 words"
msgstr[0] "%1 slovo"
msgstr[1] ""
msgstr[2] "%1 slov"

msgid "Words"
msgstr "Slova"
)");
    TMoCatalogue catalogue;
    ASSERT_EQ(catalogue.Load(Write(QStringLiteral("ru.lang"), CompileCatalogue(po))),
              TMoCatalogue::csLoaded)
        << catalogue.ErrorMessage().toStdString();
    // Traced through the rule: 22 gives 22%10=2 and 22%100=22, form 1. 0, 5 and 11 fall to form 2,
    // and 21 to form 0.
    const std::pair<quint64, const char*> minutes[] = {
        {1, "%1 minuta"},  {2, "%1 minuty"},  {5, "%1 minut"}, {11, "%1 minut"},
        {21, "%1 minuta"}, {22, "%1 minuty"}, {0, "%1 minut"},
    };
    for (const auto& [n, text] : minutes)
        EXPECT_EQ(catalogue.LookupPlural("%1 minute", n), QString::fromUtf8(text)) << n;
    // An empty form falls back on the first; a text without plural has one form.
    EXPECT_EQ(catalogue.LookupPlural("%1 word", 3), QStringLiteral("%1 slovo"));
    EXPECT_EQ(catalogue.LookupPlural("Words", 5), QStringLiteral("Slova"));
    // A text absent from the catalogue gives a null string here too.
    EXPECT_TRUE(catalogue.LookupPlural("%1 page", 5).isNull());
    // Lookup, having no count, gives the first form.
    EXPECT_EQ(catalogue.Lookup("%1 minute"), QStringLiteral("%1 minuta"));

    // A rule that cannot be read refuses the catalogue, naming it and the rule.
    const QString broken = QString(po).replace("n%100>=20) ?", "n%100>=20 ?");
    ASSERT_NE(broken, po);
    const QString path = Write(QStringLiteral("broken.lang"), CompileCatalogue(broken));
    EXPECT_EQ(catalogue.Load(path), TMoCatalogue::csInvalid);
    EXPECT_TRUE(catalogue.ErrorMessage().contains(path)) << catalogue.ErrorMessage().toStdString();
    EXPECT_TRUE(catalogue.ErrorMessage().contains("Plural-Forms"))
        << catalogue.ErrorMessage().toStdString();
    // The failed load also discards the translations the first load brought.
    EXPECT_TRUE(catalogue.LookupPlural("%1 minute", 1).isNull());
}

} // namespace
