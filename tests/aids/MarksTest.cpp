/*
 * Tests ExtractMarks, which reads the lines that open with a marker (here "..") and collects each
 * line's trimmed text with its mark. Notes runs it on a list that already holds an entry and
 * flattens the result into TFound values, so each case compares plain data and gtest can print it
 * through PrintTo. Position counts a CR LF as one caret position, while a CR alone counts as one
 * character anyway.
 */
#include "aids/Marks.h"

#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace {

struct TFound {
    QString Text;
    int Position;
    int LineEnd;
    bool operator==(const TFound&) const = default;
};

void PrintTo(const TFound& f, std::ostream* os) {
    *os << "{\"" << f.Text.toStdString() << "\", " << f.Position << ", " << f.LineEnd << "}";
}

std::vector<TFound> Notes(const QString& text) {
    TNoteList list;
    // No expected list contains this entry, so every case also checks that the list is emptied
    // rather than appended to.
    list.append(TNote{QStringLiteral("stale"), TMark(99, 99)}); // cleared first
    ExtractMarks(text, QStringLiteral(".."), list);
    std::vector<TFound> found;
    for (const TNote& note : list)
        found.push_back({note.Text, note.Mark.Position, note.Mark.LineEnd});
    return found;
}

struct TCase {
    const char* Name;
    QString Text;
    std::vector<TFound> Expected;
};

} // namespace

TEST(ExtractMarks, FindsTheNotesOfATable) {
    // In every row the expected LineEnd is Position plus the marked line's length plus 2:
    // "..first" gives 0 + 7 + 2 = 9, and "..last" at caret 15 (string index 17 less two CR LF)
    // gives 15 + 6 + 2 = 23.
    const std::vector<TCase> cases = {
        {"first line and last line without a break",
         "..first\r\nmiddle\r\n..last",
         {{"first", 0, 9}, {"last", 15, 23}}},
        {"consecutive lines, CR LF", "a\r\n..one\r\n..two\r\nb", {{"one", 2, 9}, {"two", 8, 15}}},
        {"consecutive lines, CR alone", "a\r..one\r..two\rb", {{"one", 2, 9}, {"two", 8, 15}}},
        {"marker alone gives an empty note", "..\r\n..  \t ", {{"", 0, 4}, {"", 3, 11}}},
        {"three full stops and a word", "...word", {{".word", 0, 9}}},
        {"spaces before the marker: no note", " ..indented\r\n\t..tab", {}},
        {"spaces and controls around the text are trimmed",
         "..  \tsome text \t\x01 ",
         {{"some text", 0, 20}}},
        {"a single full stop is no marker", ".one\r\n.\r\n", {}},
        {"the marker inside a line is no note", "text ..not\r\n", {}},
        {"a trailing line break adds nothing", "..x\r\n", {{"x", 0, 5}}},
        {"empty text", "", {}},
        {"non-ASCII text keeps its characters",
         "..caf\u00e9 \u2014 na\u00efve\r\n",
         {{"caf\u00e9 \u2014 na\u00efve", 0, 16}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Notes(c.Text), c.Expected) << c.Name;
}

TEST(ExtractMarks, PositionsAreCaretPositionsAfterManyLineBreaks) {
    // Each CR LF is one caret position: the tenth line starts at 9 * 3.
    QString text;
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral("ab\r\n");
    text += QStringLiteral("..ten");
    const auto found = Notes(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Position, 27);
    // The marker sits at string index 36 (nine lines of four characters); taking one off per CR LF
    // gives 27, which ties Position to the caret rather than to the string.
    EXPECT_EQ(found[0].Position, text.indexOf(QStringLiteral("..")) - 9);
}
