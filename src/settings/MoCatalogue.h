#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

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
    qsizetype Count() const { return FTexts.size(); }
    bool IsEmpty() const { return FTexts.isEmpty(); }

    // Files larger than this are refused rather than read into memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

private:
    TStatus Fail(TStatus status, const QString& message);
    TStatus FStatus = csMissing;
    QString FError;
    QHash<QByteArray, QString> FTexts; // UTF-8 identifier -> translation
};
