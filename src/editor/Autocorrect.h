#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QStringList>

// The matching behind autocorrection and quick texts, without the editor.

// Feeds one typed character to the autocorrection buffer. Gives the index of
// the first entry whose FromText now equals the buffer (the buffer is then
// emptied), or -1: the buffer is kept while it begins some entry and emptied,
// the new character included, when none.
int FeedAutocorrect(QString& buffer, char32_t typed, const QList<TAutocorrectionEntry>& entries);

// The first quick text that begins with the prefix (letters a-z compared
// without regard to case), or -1. The prefix is trimmed of white space and
// control characters first; an empty prefix matches nothing.
int FindQuickText(const QString& prefix, const QStringList& quickTexts);
// The prefix as FindQuickText trims it.
QString TrimQuickTextPrefix(const QString& prefix);

// The prefix for completing a quick text from the word at the caret: its last
// characters back to the first tab, LF, CR or space.
QString QuickTextPrefixOfWord(const QString& word);
