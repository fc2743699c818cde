#include "settings/MoCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

namespace {

constexpr quint32 Magic = 0x950412de;
constexpr quint32 SwappedMagic = 0xde120495;
constexpr qint64 HeaderSize = 28; // magic, revision, count, two table offsets, hash size/offset

// A range of the file, for the bounds and overlap checks.
struct TRange {
    qint64 Begin;
    qint64 End; // one past the last byte
    bool Overlaps(const TRange& other) const { return Begin < other.End && other.Begin < End; }
};

class TReader {
public:
    TReader(const QByteArray& bytes, bool swapped) : FBytes(bytes), FSwapped(swapped) {}
    // The caller has checked that offset + 4 lies within the bytes.
    quint32 Word(qint64 offset) const {
        const auto* p = reinterpret_cast<const uchar*>(FBytes.constData()) + offset;
        const quint32 little =
            quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        const quint32 big =
            quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
        return FSwapped ? big : little;
    }

private:
    const QByteArray& FBytes;
    bool FSwapped;
};

// The value of "charset=" in the Content-Type line of the header entry.
QByteArray CharsetOf(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith("content-type:"))
            continue;
        const qsizetype at = trimmed.toLower().indexOf("charset=");
        if (at < 0)
            return {};
        QByteArray value = trimmed.mid(at + 8);
        const qsizetype end = value.indexOf(';');
        if (end >= 0)
            value.truncate(end);
        return value.trimmed().toLower();
    }
    return {};
}

bool IsUtf8(const QByteArray& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decode(bytes));
    return !decode.hasError();
}

} // namespace

TMoCatalogue::TStatus TMoCatalogue::Fail(TStatus status, const QString& message) {
    FStatus = status;
    FError = message;
    FTexts.clear();
    return status;
}

TMoCatalogue::TStatus TMoCatalogue::Load(const QString& fileName, const QString& languageCode) {
    FTexts.clear();
    FError.clear();
    const QFileInfo info(fileName);
    if (!info.exists())
        return Fail(csMissing, QString());
    const auto refuse = [&](const QString& reason) {
        return Fail(csInvalid, QStringLiteral("The translation file %1 cannot be used: %2. "
                                              "Translations are turned off.")
                                   .arg(fileName, reason));
    };
    if (!info.isFile())
        return refuse(QStringLiteral("it is not a file"));
    if (info.size() > MaxFileSize)
        return refuse(QStringLiteral("it is too large to be a message catalogue"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    return Parse(bytes, fileName, languageCode);
}

TMoCatalogue::TStatus TMoCatalogue::Parse(const QByteArray& bytes, const QString& fileName,
                                          const QString& languageCode) {
    FTexts.clear();
    FError.clear();
    const auto refuse = [&](const QString& reason) {
        return Fail(csInvalid, QStringLiteral("The translation file %1 cannot be used: %2. "
                                              "Translations are turned off.")
                                   .arg(fileName, reason));
    };
    const qint64 size = bytes.size();
    if (size > MaxFileSize)
        return refuse(QStringLiteral("it is too large to be a message catalogue"));
    if (size < 4)
        return refuse(QStringLiteral("it is not a message catalogue"));
    const quint32 magic = TReader(bytes, false).Word(0);
    if (magic != Magic && magic != SwappedMagic)
        return refuse(QStringLiteral("it is not a message catalogue"));
    if (size < HeaderSize)
        return refuse(QStringLiteral("it is cut short"));
    const TReader read(bytes, magic == SwappedMagic);
    // Only major revisions 0 and 1 exist; a later one may mean another layout.
    if (read.Word(4) >> 16 > 1)
        return refuse(QStringLiteral("its format revision is unknown"));
    const qint64 count = read.Word(8);
    const TRange header{0, HeaderSize};
    // Each entry takes 8 bytes in each table, so a count larger than the
    // file can hold is refused before anything is reserved for it.
    if (count > size / 16)
        return refuse(QStringLiteral("it declares more texts than the file can hold"));
    const TRange originals{read.Word(12), read.Word(12) + count * 8};
    const TRange translations{read.Word(16), read.Word(16) + count * 8};
    if (originals.End > size || translations.End > size)
        return refuse(QStringLiteral("its tables lie outside the file"));
    if (count > 0 && (originals.Overlaps(header) || translations.Overlaps(header) ||
                      originals.Overlaps(translations)))
        return refuse(QStringLiteral("its tables overlap"));

    // A string of the tables: length and offset, then its bytes without the
    // terminating zero, which must be there (a file cut short loses it).
    const auto stringAt = [&](qint64 entry, bool& ok) -> QByteArray {
        const qint64 length = read.Word(entry);
        const TRange range{read.Word(entry + 4), read.Word(entry + 4) + length};
        ok = range.End < size && bytes[range.End] == '\0' && !range.Overlaps(header) &&
             (count == 0 || (!range.Overlaps(originals) && !range.Overlaps(translations)));
        return ok ? QByteArray::fromRawData(bytes.constData() + range.Begin, length) : QByteArray();
    };

    QHash<QByteArray, QString> texts;
    texts.reserve(count);
    QByteArray headerEntry;
    bool hasHeader = false;
    for (qint64 i = 0; i < count; ++i) {
        bool ok1 = false, ok2 = false;
        QByteArray original = stringAt(originals.Begin + i * 8, ok1);
        const QByteArray translation = stringAt(translations.Begin + i * 8, ok2);
        if (!ok1 || !ok2)
            return refuse(QStringLiteral("a text lies outside the file or over its tables"));
        if (original.isEmpty()) {
            headerEntry = translation;
            hasHeader = true;
            continue;
        }
        // A context ("context\x04text") is dropped: lookups ignore contexts.
        const qsizetype contextEnd = original.indexOf('\x04');
        const bool hasContext = contextEnd >= 0;
        if (hasContext)
            original = original.mid(contextEnd + 1);
        // Plural entries are found by their singular form and give its translation.
        const qsizetype pluralAt = original.indexOf('\0');
        if (pluralAt >= 0)
            original.truncate(pluralAt);
        QByteArray singular = translation;
        const qsizetype formEnd = singular.indexOf('\0');
        if (formEnd >= 0)
            singular.truncate(formEnd);
        if (singular.isEmpty())
            continue; // untranslated: the text stays as it is
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(singular);
        if (decode.hasError() || !IsUtf8(original))
            return refuse(QStringLiteral("its texts are not valid UTF-8"));
        // An entry without context wins over one with.
        if (hasContext && texts.contains(original))
            continue;
        texts.insert(QByteArray(original.constData(), original.size()), text);
    }

    const QByteArray charset = hasHeader ? CharsetOf(headerEntry) : QByteArray();
    if (charset != "utf-8" && charset != "utf8")
        return Fail(csNotUtf8,
                    QStringLiteral("The translation for the language code ") + languageCode +
                        QStringLiteral(" (in ") + fileName +
                        QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                                       "Translations are turned off."));
    FTexts = std::move(texts);
    FStatus = csLoaded;
    return FStatus;
}

QString TMoCatalogue::Lookup(const char* text) const {
    if (FTexts.isEmpty() || !text)
        return QString();
    const auto it = FTexts.constFind(QByteArray::fromRawData(text, qsizetype(std::strlen(text))));
    return it == FTexts.constEnd() ? QString() : it.value();
}
