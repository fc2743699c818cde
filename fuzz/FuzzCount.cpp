// The counter: any text counts without a crash, and the per-paragraph counts
// add up to what one scan of the whole text gives.
#include "FuzzSupport.h"
#include "statistics/ParagraphCounter.h"
#include "statistics/Statistics.h"

#include <QStringList>

namespace {

class TListParagraphs : public TParagraphText {
public:
    int ParagraphCount() const override { return int(List.size()); }
    QString ParagraphText(int index) const override { return List.at(index); }
    QStringList List;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = Utf16(data, size);
    // Paragraphs as the editor holds them: split at its paragraph separator.
    TListParagraphs paragraphs;
    paragraphs.List = text.split(QChar(0x2029));
    // Line breaks inside a paragraph stay (a soft break); the read text puts
    // CR LF between paragraphs.
    const QString readText = paragraphs.List.join(QStringLiteral("\r\n"));

    TParagraphCounter counter(4);
    counter.Reset(paragraphs);
    FUZZ_CHECK(counter.Totals(paragraphs) == ScanText(TrimForCount(readText)));

    // One edit: the middle paragraph replaced by two.
    if (paragraphs.List.size() >= 3) {
        const int middle = int(paragraphs.List.size() / 2);
        paragraphs.List.replace(middle, QStringLiteral("x .."));
        paragraphs.List.insert(middle + 1, QStringLiteral(" y"));
        counter.ReplaceParagraphs(middle, 1, 2, paragraphs);
        FUZZ_CHECK(counter.Totals(paragraphs) ==
                   ScanText(TrimForCount(paragraphs.List.join(QStringLiteral("\r\n")))));
        FUZZ_CHECK(counter.Fallbacks() == 0);
    }
    return 0;
}
