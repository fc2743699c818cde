/*
 * Builds the note list in one pass over the text: each line that starts with the marker yields its
 * trimmed remainder and a TMark of caret positions.
 */
#include "aids/Marks.h"

namespace {

// Spaces, tabs and other control characters are all of code 32 or less.
bool IsTrimmed(QChar c) {
    return c.unicode() <= 32;
}

} // namespace

void ExtractMarks(const QString& text, const QString& marker, TNoteList& list) {
    list.clear();
    if (marker.isEmpty())
        return;
    const QStringView all(text);
    const qsizetype size = all.size();
    // Walk the lines once; caret positions count CR LF as one position, so the
    // line breaks of two characters seen so far are subtracted from indexes.
    qsizetype lineStart = 0;
    qsizetype doubleBreaks = 0;
    while (lineStart <= size) {
        qsizetype lineEnd = all.indexOf(u'\r', lineStart);
        if (lineEnd < 0)
            lineEnd = size;
        const QStringView line = all.sliced(lineStart, lineEnd - lineStart);
        if (line.startsWith(marker)) {
            qsizetype first = marker.size();
            qsizetype last = line.size();
            while (first < last && IsTrimmed(line.at(first)))
                ++first;
            while (last > first && IsTrimmed(line.at(last - 1)))
                --last;
            // Example: in "x\r\n..y" the second line starts at index 3, after one CR LF, so its
            // caret position is 2.
            const int position = int(lineStart - doubleBreaks);
            const int endPosition = int(lineEnd - doubleBreaks);
            list.append(TNote{line.sliced(first, last - first).toString(),
                              TMark(position, endPosition + 2)});
        }
        if (lineEnd == size)
            break;
        lineStart = lineEnd + 1;
        // An LF right after the CR belongs to the same break; counting it keeps later positions in
        // caret terms.
        if (lineStart < size && all.at(lineStart) == u'\n') {
            ++lineStart;
            ++doubleBreaks;
        }
    }
}
