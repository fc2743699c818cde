// The note extractor: any text gives notes in document order whose places lie
// inside the text.
#include "FuzzSupport.h"
#include "aids/Marks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = Utf16(data, size);
    TNoteList notes;
    ExtractMarks(text, QStringLiteral(".."), notes);
    int previous = -1;
    for (const TNote& note : notes) {
        FUZZ_CHECK(note.Mark.Position > previous);
        FUZZ_CHECK(note.Mark.Position >= 0 && note.Mark.Position <= text.size());
        FUZZ_CHECK(note.Mark.LineEnd >= note.Mark.Position);
        previous = note.Mark.Position;
    }
    return 0;
}
