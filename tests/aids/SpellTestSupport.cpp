/*
 * Writes a minimal Hunspell dictionary pair for tests: an affix file declaring the character set,
 * and a word list headed by its word count, one word per line.
 */
#include "SpellTestSupport.h"

#include "TestUtils.h"

#include <QDir>

const QString SystemHunspellFolder = QStringLiteral("/usr/share/hunspell/");

void WriteDictionary(const QString& folder, const QString& name, const QByteArray& charset,
                     const QList<QByteArray>& words) {
    QDir().mkpath(folder);
    WriteBytes(folder + u'/' + name + QStringLiteral(".aff"), "SET " + charset + "\nTRY abc\n");
    QByteArray dic = QByteArray::number(words.size()) + '\n';
    for (const QByteArray& w : words)
        dic += w + '\n';
    WriteBytes(folder + u'/' + name + QStringLiteral(".dic"), dic);
}
