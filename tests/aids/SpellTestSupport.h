#pragma once

// Small Hunspell dictionaries written for a test, beside the real en_US.

#include <QByteArray>
#include <QString>

// The system's en_US dictionary (installed by scripts/bootstrap).
extern const QString SystemHunspellFolder;

// Writes name.aff and name.dic into folder: an affix file that declares the
// character set and a word list of the words (already in that character set).
void WriteDictionary(const QString& folder, const QString& name, const QByteArray& charset,
                     const QList<QByteArray>& words);
