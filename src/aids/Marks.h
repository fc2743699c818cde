#pragma once

#include <QList>
#include <QString>

// Notes to self: lines of the text that begin with a marker (".." in the
// program). They are ordinary text; the list is built anew when it is wanted.

// Where a note stands.
class TMark {
public:
    TMark(int position, int lineEnd) : Position(position), LineEnd(lineEnd) {}

    // Caret position of the line start (one position per line break).
    int Position;
    // The line's end in caret positions, plus 2.
    int LineEnd;
};

struct TNote {
    QString Text; // the rest of the line after the marker, trimmed
    TMark Mark;
};

using TNoteList = QList<TNote>;

// Fills list with the notes of text in document order: every line that begins
// with marker exactly at its start. Lines end with CR LF or CR. A note's text
// is the rest of its line with characters of code 32 or less trimmed from both
// ends; it may be empty.
void ExtractMarks(const QString& text, const QString& marker, TNoteList& list);
