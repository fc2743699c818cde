#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The Plural-Forms rule of a catalogue: "nplurals=N; plural=EXPR;", where EXPR
// is the C-like expression of n that gives the index of the form to use
// (n, numbers, ?:, ||, &&, ==, !=, <, >, <=, >=, +, -, *, /, %, !, parentheses).
class TPluralRule {
public:
    // English's rule: one form for 1, the other for every other number.
    TPluralRule();
    // Reads the value of a Plural-Forms header line; false, with the reason,
    // when it is malformed (the rule is then left as it was).
    bool Parse(const QByteArray& value, QString* reason = nullptr);
    int Count() const { return FCount; }
    // The form for n; a result outside 0 .. Count()-1 gives form 0, and a
    // division by zero gives 0.
    int FormFor(quint64 n) const;

    // Longer rules are refused: real ones are a few dozen characters.
    static constexpr int MaxLength = 1000;
    static constexpr int MaxForms = 100;

private:
    struct TNode {
        // 'n', '#' (a number), '?' (A ? B : C), '~' (!A), or a binary operator:
        // '|' ||, '&' &&, '=' ==, '!' !=, '<', '>', 'l' <=, 'g' >=, + - * / %.
        char Op;
        quint64 Value = 0;          // of a number
        int A = -1, B = -1, C = -1; // operands
    };
    quint64 Evaluate(int node, quint64 n) const;
    std::vector<TNode> FNodes;
    int FRoot = -1;
    int FCount = 2;
};

// A GNU gettext binary message catalogue (".mo"), read whole into memory and
// checked before use: a damaged file is refused with a message, never read
// past its end. Either byte order is read; the header must declare UTF-8.
class TMoCatalogue {
public:
    enum TStatus {
        csLoaded,  // translations available
        csMissing, // no file: no translations, and nothing to tell
        csNotUtf8, // the header does not declare charset=utf-8
        csInvalid, // unreadable, not a catalogue, or damaged
    };

    // Reads a catalogue file. languageCode only goes into the message.
    TStatus Load(const QString& fileName, const QString& languageCode = QStringLiteral("en"));
    // The same from bytes already read; fileName names the file in the message.
    TStatus Parse(const QByteArray& bytes, const QString& fileName,
                  const QString& languageCode = QStringLiteral("en"));

    TStatus Status() const { return FStatus; }
    // Why the catalogue was refused (empty when loaded or missing).
    const QString& ErrorMessage() const { return FError; }
    // The translation of a message identifier given in UTF-8; a null text when
    // the catalogue has none.
    QString Lookup(const char* text) const;
    QString Lookup(const QString& text) const { return Lookup(text.toUtf8().constData()); }
    // The translation of a text with a number in it: the form the catalogue's
    // plural rule gives for n (ngettext's lookup, found by the singular
    // identifier); a null text when the catalogue has none.
    QString LookupPlural(const char* singular, quint64 n) const;
    const TPluralRule& PluralRule() const { return FPlural; }
    qsizetype Count() const { return FTexts.size(); }
    bool IsEmpty() const { return FTexts.isEmpty(); }

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    TStatus Fail(TStatus status, const QString& message);
    TStatus FStatus = csMissing;
    QString FError;
    QHash<QByteArray, QStringList> FTexts; // UTF-8 identifier -> its forms (one unless plural)
    TPluralRule FPlural;
};
