#pragma once

// The speller: one Hunspell dictionary (an affix file and a word list) behind
// an interface of Unicode words. Words are converted to the dictionary's own
// character set on the way in and back on the way out.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

class TSpeller {
public:
    // Checks both files before the speller is made: the library would
    // otherwise give a speller that rejects every word. Throws EDralError
    // naming the file when one cannot be read, when the word list does not
    // begin with its word count, or when the dictionary's character set is
    // unknown to the system.
    TSpeller(const QString& affPath, const QString& dicPath);
    ~TSpeller();
    TSpeller(const TSpeller&) = delete;
    TSpeller& operator=(const TSpeller&) = delete;

    // True when the dictionary accepts the word. A word with characters the
    // dictionary's character set lacks cannot be in it.
    bool Spell(QStringView word) const;
    // The suggestions for a word, in the library's order.
    QStringList Suggest(QStringView word) const;
    // The speller accepts the word from now on (without affix forms).
    void Add(QStringView word);
    // The character set the dictionary declares ("UTF-8", "ISO8859-1", ...).
    const QString& Encoding() const { return FEncoding; }

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
    QString FEncoding;
};

// The checks TSpeller makes before it loads a dictionary; throws the same errors.
void CheckDictionaryFiles(const QString& affPath, const QString& dicPath);
