#include "aids/HunSpell.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <hunspell/hunspell.h>
#include <iconv.h>

namespace {

QString Translate(const char* text) {
    return QCoreApplication::translate("HunSpell", text);
}

bool IsUtf8Name(const QByteArray& name) {
    const QByteArray n = name.trimmed().toUpper();
    return n == "UTF-8" || n == "UTF8";
}

// Hunspell's names of character sets that the system's converter spells otherwise.
QByteArray SystemCharsetName(const QByteArray& name) {
    const QByteArray n = name.trimmed();
    if (n.compare("microsoft-cp1251", Qt::CaseInsensitive) == 0)
        return "CP1251";
    if (n.compare("TIS620-2533", Qt::CaseInsensitive) == 0)
        return "TIS-620";
    return n;
}

// UTF-8 into a buffer that is reused from word to word, so that checking a
// word allocates nothing. A lone surrogate becomes U+FFFD.
void EncodeUtf8(QStringView text, QByteArray& out) {
    out.resize(text.size() * 3);
    char* p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.truncate(p - out.constData()); // keeps the capacity for the next word
}

// One direction of a character-set conversion.
class TConverter {
public:
    TConverter() = default;
    TConverter(const QByteArray& to, const QByteArray& from)
        : FHandle(iconv_open(to.constData(), from.constData())) {}
    ~TConverter() {
        if (Valid())
            iconv_close(FHandle);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    bool Valid() const { return FHandle != iconv_t(-1); }

    // False when a character has no form in the target set.
    bool Convert(const QByteArray& in, QByteArray& out) const {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 4 + 8);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(FHandle, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) ||
            iconv(FHandle, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            return false;
        out.truncate(out.size() - qsizetype(outLeft));
        return true;
    }

private:
    iconv_t FHandle = iconv_t(-1);
};

// The tables of an affix file announce their number of lines ("REP 3", "SFX A
// Y 12"), and the library reserves room for that many at once: a count no
// file could back ("REP 2147483647") would end in a failed allocation with no
// file named. Each entry takes a line of its own, so a count above the number
// of lines of the file is refused before the library sees it.
void CheckAffixCounts(const QString& affPath, const QByteArray& bytes) {
    static const QByteArray counted[] = {
        "REP",   "MAP", "PHONE", "BREAK",        "ICONV",
        "OCONV", "AF",  "AM",    "COMPOUNDRULE", "CHECKCOMPOUNDPATTERN"};
    const qsizetype lines = bytes.count('\n') + 1;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(start, end - start).simplified();
        start = end + 1;
        const QList<QByteArray> fields = line.split(' ');
        QByteArray count;
        if (fields.size() >= 2 &&
            std::find(std::begin(counted), std::end(counted), fields[0]) != std::end(counted))
            count = fields[1];
        else if (fields.size() == 4 && (fields[0] == "PFX" || fields[0] == "SFX") &&
                 (fields[2] == "Y" || fields[2] == "N"))
            count = fields[3];
        if (count.isEmpty() || count[0] < '0' || count[0] > '9')
            continue; // not a table's count (or nothing the library reserves for)
        bool ok = false;
        const qint64 n = count.toLongLong(&ok);
        if (!ok || n > lines)
            throw EDralError(
                Translate("The dictionary file \"%1\" is damaged: its %2 table "
                          "announces %3 lines, more than the file has.")
                    .arg(affPath, QString::fromLatin1(fields[0]), QString::fromLatin1(count)));
    }
}

} // namespace

struct TSpeller::TPrivate {
    Hunhandle* Handle = nullptr;
    bool Utf8 = true;
    // For dictionaries in another character set than UTF-8.
    std::unique_ptr<TConverter> ToDictionary;
    std::unique_ptr<TConverter> FromDictionary;

    ~TPrivate() {
        if (Handle)
            Hunspell_destroy(Handle);
    }

    // The speller is used by one thread: one buffer serves every call.
    mutable QByteArray Buffer;

    bool Encode(QStringView word, QByteArray& out) const {
        // Dictionaries hold composed letters: "a" and a combining diaeresis
        // reach the library as one "ä". Below U+0300 every text is composed
        // already, so most words are handed on as they are.
        QString composed;
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.unicode() >= 0x300; })) {
            composed = word.toString().normalized(QString::NormalizationForm_C);
            word = composed;
        }
        if (Utf8) {
            EncodeUtf8(word, out);
            return true;
        }
        return ToDictionary->Convert(word.toUtf8(), out);
    }

    QString Decode(const char* text) const {
        if (Utf8)
            return QString::fromUtf8(text);
        QByteArray out;
        if (!FromDictionary->Convert(QByteArray(text), out))
            return QString();
        return QString::fromUtf8(out);
    }
};

void CheckDictionaryFiles(const QString& affPath, const QString& dicPath) {
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly))
        throw EDralError(Translate("The dictionary file \"%1\" cannot be read: %2.")
                             .arg(affPath, aff.errorString()));
    CheckAffixCounts(affPath, aff.readAll());
    QFile dic(dicPath);
    if (!dic.open(QIODevice::ReadOnly))
        throw EDralError(Translate("The dictionary file \"%1\" cannot be read: %2.")
                             .arg(dicPath, dic.errorString()));
    // The library needs the number of words on the first line; without it the
    // word list is dropped and every word would be rejected.
    QByteArray first = dic.readLine(256).trimmed();
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    bool ok = false;
    const long count =
        first.left(first.indexOf(' ') < 0 ? first.size() : first.indexOf(' ')).toLong(&ok);
    if (!ok || count <= 0)
        throw EDralError(Translate("The dictionary file \"%1\" is not a Hunspell word list: its "
                                   "first line must give the number of words.")
                             .arg(dicPath));
}

TSpeller::TSpeller(const QString& affPath, const QString& dicPath) : d(new TPrivate) {
    CheckDictionaryFiles(affPath, dicPath);
    try {
        d->Handle = Hunspell_create(QFile::encodeName(affPath).constData(),
                                    QFile::encodeName(dicPath).constData());
    } catch (const std::exception&) {
        // Whatever else in the files the library cannot take: the dictionary
        // is named, as for every other broken one.
        d->Handle = nullptr;
    }
    if (!d->Handle)
        throw EDralError(Translate("The dictionary \"%1\" cannot be loaded.").arg(affPath));
    const QByteArray encoding = Hunspell_get_dic_encoding(d->Handle);
    FEncoding = QString::fromLatin1(encoding);
    d->Utf8 = IsUtf8Name(encoding);
    if (!d->Utf8) {
        const QByteArray name = SystemCharsetName(encoding);
        d->ToDictionary = std::make_unique<TConverter>(name, "UTF-8");
        d->FromDictionary = std::make_unique<TConverter>("UTF-8", name);
        if (!d->ToDictionary->Valid() || !d->FromDictionary->Valid())
            throw EDralError(Translate("The dictionary \"%1\" uses the character set \"%2\", "
                                       "which this system cannot convert.")
                                 .arg(affPath, FEncoding));
    }
}

TSpeller::~TSpeller() = default;

bool TSpeller::Spell(QStringView word) const {
    if (!d->Encode(word, d->Buffer))
        return false;
    return Hunspell_spell(d->Handle, d->Buffer.constData()) != 0;
}

QStringList TSpeller::Suggest(QStringView word) const {
    QByteArray bytes;
    if (!d->Encode(word, bytes))
        return {};
    char** list = nullptr;
    const int n = Hunspell_suggest(d->Handle, &list, bytes.constData());
    QStringList result;
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString s = d->Decode(list[i]);
        if (!s.isEmpty())
            result << s;
    }
    if (list)
        Hunspell_free_list(d->Handle, &list, n);
    return result;
}

void TSpeller::Add(QStringView word) {
    QByteArray bytes;
    if (!word.isEmpty() && d->Encode(word, bytes))
        Hunspell_add(d->Handle, bytes.constData());
}
