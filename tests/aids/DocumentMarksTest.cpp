/*
 * Checks that ExtractDocumentMarks, reading a QTextDocument directly, finds the same notes at the
 * same positions and line ends as ExtractMarks run on the text the editor would read from it. The
 * texts cover marks at a text's start and end, consecutive marks, blank and whitespace-only marks,
 * indented marks, marks after empty lines, an empty text and non-ASCII letters.
 */
#include "aids/DocumentMarks.h"

#include "QtPrinters.h"
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// The document's text as the editor reads it: CR LF after each paragraph but the last.
QString ReadText(const QTextDocument& document) {
    // toRawText keeps the Unicode paragraph separator between blocks, which is then turned into
    // the editor's CR LF.
    QString text = document.toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    return text;
}

} // namespace

TEST(ExtractDocumentMarks, FindsWhatExtractMarksFindsInTheText) {
    const QStringList documents = {
        "..first\nmiddle\n..last",
        "a\n..one\n..two\nb",
        "..\n..  \t \n...word\n",
        " ..indented\n\t..tab\n.\n..",
        "text ..not\n\n\n..after empty lines \t",
        "",
        "..caf\u00e9 \u2014 na\u00efve",
    };
    qsizetype found = 0;
    for (const QString& plain : documents) {
        QTextDocument document;
        QTextCursor(&document).insertText(plain);
        TNoteList fromText;
        ExtractMarks(ReadText(document), QStringLiteral(".."), fromText);
        TNoteList fromDocument;
        // A stale note placed first: the size check fails unless ExtractDocumentMarks replaces the
        // list rather than adding to it.
        fromDocument.append(TNote{QStringLiteral("stale"), TMark(1, 2)});
        ExtractDocumentMarks(document, QStringLiteral(".."), fromDocument);
        ASSERT_EQ(fromDocument.size(), fromText.size()) << plain.toStdString();
        for (qsizetype i = 0; i < fromText.size(); ++i) {
            EXPECT_EQ(fromDocument[i].Text, fromText[i].Text) << plain.toStdString();
            EXPECT_EQ(fromDocument[i].Mark.Position, fromText[i].Mark.Position);
            EXPECT_EQ(fromDocument[i].Mark.LineEnd, fromText[i].Mark.LineEnd);
        }
        found += fromText.size();
    }
    // A total over all texts, so that the two extractors cannot agree merely by both finding
    // nothing.
    EXPECT_EQ(found, 10);
}
