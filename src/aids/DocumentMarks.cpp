/*
 * Finds the notes of a document held in an editor, one paragraph at a time. A paragraph is read
 * only when its first characters, checked one by one in the document, equal the marker.
 * ExtractMarks then works on that paragraph alone, and each position it gives is shifted by the
 * paragraph's start.
 */
#include "aids/DocumentMarks.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

bool BeginsWith(const QTextDocument& document, const QTextBlock& block, const QString& marker) {
    // block.length() counts the paragraph separator, so one less is the text's length; a shorter
    // paragraph cannot hold the marker.
    if (block.length() - 1 < marker.size())
        return false;
    const int start = block.position();
    for (qsizetype i = 0; i < marker.size(); ++i)
        if (document.characterAt(start + int(i)) != marker.at(i))
            return false;
    return true;
}

} // namespace

void ExtractDocumentMarks(const QTextDocument& document, const QString& marker, TNoteList& list) {
    list.clear();
    if (marker.isEmpty())
        return;
    TNoteList line;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!BeginsWith(document, block, marker))
            continue;
        // The paragraph alone is a text of one line starting at position 0.
        ExtractMarks(block.text(), marker, line);
        const int start = block.position();
        for (const TNote& note : line)
            list.append(
                TNote{note.Text, TMark(start + note.Mark.Position, start + note.Mark.LineEnd)});
    }
}
