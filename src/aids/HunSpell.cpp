#include "aids/HunSpell.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QFile>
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
    d->Handle = Hunspell_create(QFile::encodeName(affPath).constData(),
                                QFile::encodeName(dicPath).constData());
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
