#include "statistics/ParagraphCounter.h"
#include "CountsPrinter.h"
#include "TestUtils.h"
#include "statistics/Statistics.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What CountText is given for these paragraphs: the editor's text, trimmed.
TTextCounts WholeTextCounts(const QStringList& paragraphs) {
    const QString text = paragraphs.join("\r\n") + "\r\n";
    return ScanText(TrimForCount(text));
}

class TListParagraphs : public TParagraphText {
public:
    int ParagraphCount() const override { return int(List.size()); }
    QString ParagraphText(int index) const override { return List.at(index); }
    QStringList List;
};

// A document the way the editor holds it: paragraphs separated by one
// position each (U+2029 here), so that an index into Text is a position.
struct TModelDocument {
    static constexpr QChar Separator = QChar(0x2029);
    QString Text;
    TListParagraphs Paragraphs;
    void Sync() { Paragraphs.List = Text.split(Separator); }
};

// Pieces of text chosen so that notes, blank and empty paragraphs, long
// lines, line breaks inside paragraphs, control characters and surrogate
// pairs all meet often.
QString RandomPiece(QRandomGenerator& random) {
    static const QString pieces[] = {
        "a",
        "b",
        " ",
        "\t",
        "..",
        "  ..",
        ".",
        u"\u2014"_qs,
        "\r",
        "\n",
        "\x01",
        // paragraph ends, often
        u"\u2029"_qs,
        u"\u2029"_qs,
        u"\u2029"_qs,
        u"\U0001F600"_qs,
        QString(30, u'w'),
        "word word ",
        u"ab cd\tef\u2014gh ij kl mn op "_qs,
    };
    return pieces[random.bounded(int(std::size(pieces)))];
}

QString RandomText(QRandomGenerator& random, int maxPieces) {
    QString text;
    const int n = int(random.bounded(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        text += RandomPiece(random);
    return text;
}

// A random edit of the model, told to the counter as the editor would tell it.
void RandomEdit(QRandomGenerator& random, TModelDocument& doc, TParagraphCounter& counter) {
    const int length = int(doc.Text.size());
    const int position = int(random.bounded(length + 1));
    int removed = 0;
    switch (random.bounded(4)) {
    case 0:
        break;
    case 1:
        removed = int(random.bounded(std::min(3, length - position) + 1));
        break;
    default:
        removed = int(random.bounded(length - position + 1));
    }
    const QString added = random.bounded(3) == 0 ? QString() : RandomText(random, 12);
    // The paragraphs the edit touched: the one holding its start, and as many
    // more as it removed and added paragraph ends.
    const int first = int(QStringView(doc.Text).left(position).count(TModelDocument::Separator));
    const int removedCount =
        1 + int(QStringView(doc.Text).mid(position, removed).count(TModelDocument::Separator));
    const int addedCount = 1 + int(added.count(TModelDocument::Separator));
    doc.Text.replace(position, removed, added);
    doc.Sync();
    counter.ReplaceParagraphs(first, removedCount, addedCount, doc.Paragraphs);
}

} // namespace

TEST(ParagraphCounter, AddsUpPerParagraphLikeTheWholeText) {
    // Cases where something stays open across a paragraph end or the end of
    // the text, or where trimming decides.
    const QStringList cases[] = {
        {},
        {""},
        {"", "  ", "\t"},
        {"abc", "..note", "xyz"},
        {"abc", "..one", "..two"},
        {"..note", "abc"},
        {"..note"},
        {"abc\n..note", "def"},
        {"abc\n..note", "..more", "def"},
        {"abc\n..note", "..more"},
        {" \x01..x", "y"},
        {"", "", " ..note", "abc  ", "", "   "},
        {QString(61, u'x') + "y", "  ", QString(122, u'z')},
        {"one two", "", "three"},
        {"a b", "c"},
        {"   ", "abc", "   "},
        {"abc\r", "\rdef", "\n"},
    };
    for (const QStringList& paragraphs : cases) {
        TListParagraphs doc;
        doc.List = paragraphs;
        TParagraphCounter counter;
        counter.Reset(doc);
        EXPECT_EQ(counter.Totals(doc), WholeTextCounts(paragraphs))
            << paragraphs.join('|').toStdString();
    }
    // The note example as paragraphs gives the whole text's counts.
    TListParagraphs doc;
    doc.List = QStringList{"abc", "..note", "xyz"};
    TParagraphCounter counter;
    counter.Reset(doc);
    EXPECT_EQ(counter.Totals(doc), (TTextCounts{2, 2, 2, 14, 14}));
}

TEST(ParagraphCounter, RandomEditsKeepTheTotalsOfTheWholeText) {
    // A small chunk size makes edits cross and rebuild chunks all the time.
    for (int chunkSize : {2, 5, 512}) {
        QRandomGenerator random(1000 + chunkSize);
        for (int document = 0; document < 40; ++document) {
            TModelDocument doc;
            doc.Text = RandomText(random, 60);
            doc.Sync();
            TParagraphCounter counter(chunkSize);
            counter.Reset(doc.Paragraphs);
            for (int edit = 0; edit < 150; ++edit) {
                const QString before = doc.Text;
                RandomEdit(random, doc, counter);
                ASSERT_EQ(counter.ParagraphCount(), doc.Paragraphs.List.size());
                ASSERT_EQ(counter.PositionCount(), doc.Text.size() + 1);
                ASSERT_EQ(counter.Totals(doc.Paragraphs), WholeTextCounts(doc.Paragraphs.List))
                    << "chunk size " << chunkSize << ", from\n"
                    << before.toStdString() << "\nto\n"
                    << doc.Text.toStdString();
            }
            EXPECT_EQ(counter.Fallbacks(), 0);
        }
    }
}

TEST(ParagraphCounter, ReplacesParagraphRangesInLargeDocuments) {
    // Thousands of paragraphs, replaced by ranges of any size.
    QRandomGenerator random(77);
    TListParagraphs doc;
    for (int i = 0; i < 3000; ++i)
        doc.List << RandomText(random, 8).remove(QChar(0x2029));
    TParagraphCounter counter(64);
    counter.Reset(doc);
    for (int edit = 0; edit < 300; ++edit) {
        const int first = int(random.bounded(int(doc.List.size()) + 1));
        const int removed =
            int(random.bounded(int(doc.List.size()) - first + 1) / (1 + random.bounded(50)));
        const int added = int(random.bounded(edit % 10 == 0 ? 400 : 4));
        doc.List.remove(first, removed);
        for (int i = 0; i < added; ++i)
            doc.List.insert(first, RandomText(random, 8).remove(QChar(0x2029)));
        counter.ReplaceParagraphs(first, removed, added, doc);
        ASSERT_EQ(counter.ParagraphCount(), doc.List.size());
        ASSERT_EQ(counter.Totals(doc), WholeTextCounts(doc.List)) << "edit " << edit;
    }
    EXPECT_EQ(counter.Fallbacks(), 0);
}

TEST(ParagraphCounter, RecountsEverythingWhenANotificationDoesNotFit) {
    TModelDocument doc;
    doc.Text = QString("one two") + TModelDocument::Separator + "three";
    doc.Sync();
    TParagraphCounter counter;
    counter.Reset(doc.Paragraphs);
    // The text changed by more than the notification says.
    doc.Text = QString("one") + TModelDocument::Separator + "four five six" +
               TModelDocument::Separator + "seven";
    doc.Sync();
    counter.ReplaceParagraphs(0, 1, 1, doc.Paragraphs);
    EXPECT_EQ(counter.Fallbacks(), 1);
    EXPECT_EQ(counter.Totals(doc.Paragraphs), WholeTextCounts(doc.Paragraphs.List));
    // A change past the end, and totals asked of a document of another size.
    counter.ReplaceParagraphs(1000, 0, 5, doc.Paragraphs);
    EXPECT_EQ(counter.Fallbacks(), 2);
    doc.Paragraphs.List << "eight";
    EXPECT_EQ(counter.Totals(doc.Paragraphs), WholeTextCounts(doc.Paragraphs.List));
    EXPECT_EQ(counter.Fallbacks(), 3);
}
