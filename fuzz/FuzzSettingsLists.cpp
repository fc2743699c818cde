// The list values of the configuration (autocorrections, quick texts): any
// text decodes without a crash, and after one round of writing and reading a
// list stays as it is. (The first round may change it: the file's lines are
// trimmed, so the last entry loses trailing blanks; characters 1 to 3 are the
// decoder's own item and escape marks, which no list can hold; a text ending
// in a backslash escapes the separator after it.)
#include "FuzzSupport.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString value = QString::fromUtf8(Bytes(data, size));
    DecodeAutocorrections(value);
    DecodeQuickTexts(value);
    for (const QChar c : value)
        if ((c.unicode() >= 1 && c.unicode() <= 3) || c == u'\\')
            return 0; // decoded without a crash; the round trip does not hold for these

    const QList<TAutocorrectionEntry> entries =
        DecodeAutocorrections(EncodeAutocorrections(DecodeAutocorrections(value)));
    FUZZ_CHECK(DecodeAutocorrections(EncodeAutocorrections(entries)) == entries);

    const QStringList texts = DecodeQuickTexts(EncodeQuickTexts(DecodeQuickTexts(value)));
    FUZZ_CHECK(DecodeQuickTexts(EncodeQuickTexts(texts)) == texts);
    return 0;
}
