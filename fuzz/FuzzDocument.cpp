// The document decoder: any bytes decode without a crash, and a document
// whose line ends are all alike saves back to the very same bytes.
#include "FuzzSupport.h"
#include "document/DocumentFile.h"

namespace {

// The editor's read text: CR LF after each paragraph of the decoded text.
QString ReadTextOf(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(u'\r', u'\n');
    result.replace(u'\n', QStringLiteral("\r\n"));
    return result;
}

bool LineEndsAlike(const QByteArray& bytes, TTextLineEnding ending) {
    switch (ending) {
    case tleDOS:
        return bytes.count("\r\n") == bytes.count('\r') && bytes.count('\r') == bytes.count('\n');
    case tleMac:
        return !bytes.contains('\n');
    default:
        return !bytes.contains('\r');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Bytes(data, size);
    const TDecodedDocument doc = DecodeDocument(bytes);
    const TTextLineEnding ending = DetectLineEnding(bytes);
    FUZZ_CHECK(doc.LineEnding == ending);

    bool lost = false;
    const QByteArray saved = EncodeForSaving(ReadTextOf(doc.Text), doc.Encoding, ending, &lost);
    // A byte-order mark is an encoding mark: dropped on reading, never written.
    const QByteArray withoutMark =
        bytes.startsWith("\xEF\xBB\xBF") && doc.Encoding == teUTF8 ? bytes.mid(3) : bytes;
    if (LineEndsAlike(bytes, ending)) {
        FUZZ_CHECK(!lost);
        FUZZ_CHECK(saved == withoutMark);
    }
    return 0;
}
