#pragma once

#include "aids/Marks.h"

class QTextDocument;

// The notes of a document held in an editor, as ExtractMarks finds them in
// its text (one line per paragraph, positions in caret positions), without
// reading the whole text: only paragraphs that begin with the marker are read.
void ExtractDocumentMarks(const QTextDocument& document, const QString& marker, TNoteList& list);
