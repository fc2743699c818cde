/*
 * Converts between text and Windows-1252 bytes through a 32-entry table for bytes 80..9F, every
 * other byte standing for the code point of its own number. Encoding searches that table
 * backwards, and a separate function tells whether bytes are valid UTF-8.
 */
#include "base/Windows1252.h"

#include <QStringDecoder>

namespace {
// Bytes 80..9F; the others map to the code point of the same number.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives the byte for a UTF-16 unit, or -1 when the code page has none, by a linear scan of the 32
// table entries: U+20AC gives 0x80.
int ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (HighTable[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    // One character per byte, so the sizes match and every slot is written.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        const unsigned char u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? HighTable[u - 0x80] : char16_t(u));
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text, bool* lost) {
    // At most one byte per UTF-16 unit, because a surrogate pair yields a single "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool anyLost = false;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int b = ByteOf(c);
        if (b < 0) {
            anyLost = true;
            b = '?';
            // A character outside the basic plane is one substitute, not two.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        bytes[n++] = char(b);
    }
    // n is smaller than text.size() when surrogate pairs were folded into one "?" each.
    bytes.truncate(n);
    if (lost)
        *lost = anyLost;
    return bytes;
}

bool FitsWindows1252(const QString& text) {
    for (const QChar c : text)
        if (ByteOf(c.unicode()) < 0)
            return false;
    return true;
}

std::optional<QString> DecodeStrictUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error, not state kept for more
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
