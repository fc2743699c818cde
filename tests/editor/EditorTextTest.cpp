/*
 * Checks how file text is held in the editor and the warning shown when saving would not give the
 * file back unchanged. TextForEditor is expected to turn each CR LF, CR and LF into LF, and the
 * noncharacters U+FDD0 and U+FDD1 into U+FFFD. UnkeptTextWarning counts those same changes against
 * the file's line ending.
 */
#include "editor/EditorText.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

TEST(EditorText, ParagraphEndsBecomeLineFeedsAndFrameMarksTheReplacementCharacter) {
    const struct {
        QString text;
        QString held;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"\r\r\n\n", "\n\n\n"},
        {QString::fromUtf16(u"\uFDD0x\uFDD1\r"), QString::fromUtf16(u"\uFFFDx\uFFFD\n")},
        // U+2029 stays: the document itself takes it as a paragraph end.
        {QString::fromUtf16(u"a\u2029b\u2028c"), QString::fromUtf16(u"a\u2029b\u2028c")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextForEditor(c.text), c.held) << c.text.toStdString();
}

TEST(EditorText, WarningCountsEachChangeAgainstTheFilesLineEnding) {
    const QString header =
        "The editor cannot keep all of this file as it is. Saving it will change:\n";
    const struct {
        QString text;
        TTextLineEnding ending;
        QString changes; // empty: no warning
    } cases[] = {
        {"a\nb\n", tleUnix, ""},
        {"a\r\nb", tleDOS, ""},
        {"a\rb\r", tleMac, ""},
        {"", tleUnix, ""},
        // Every ending not of the file's kind is counted once; CR LF is one.
        {"a\r\nb\nc\rd\r\n", tleDOS,
         "- line endings other than the file's DOS (CR LF): 2, written as DOS (CR LF)"},
        {"a\r\nb\nc\rd\r\n", tleMac,
         "- line endings other than the file's Mac (CR): 3, written as Mac (CR)"},
        {"a\r\nb\nc\rd\r\n", tleUnix,
         "- line endings other than the file's Unix (LF): 3, written as Unix (LF)"},
        {QString::fromUtf16(u"\u2029\uFDD1\uFDD1\uFDD0\u2029\u2029"), tleUnix,
         "- U+2029 paragraph separator: 3, written as a line ending, Unix (LF)\n"
         "- U+FDD0: 1, written as U+FFFD\n"
         "- U+FDD1: 2, written as U+FFFD"},
    };
    // A warning is the header followed by one line per kind of change, joined by line feeds with
    // none at the end. U+2029 is counted as a line ending written in the file's style, and each
    // noncharacter is listed on its own line.
    for (const auto& c : cases) {
        const QString warning = UnkeptTextWarning(c.text, c.ending);
        EXPECT_EQ(warning, c.changes.isEmpty() ? QString() : header + c.changes)
            << c.text.toStdString();
    }
}
