// Recovery copies: any first line and text parse and decode without a crash,
// and what they claim holds; a copy written from any text reads back whole,
// and the same copy cut short reads as incomplete, giving only a part of the
// text, never a character made up of a cut one.
#include "FuzzSupport.h"
#include "document/RecoveryCopies.h"

#include <QDateTime>

namespace {

void CheckFoundOnDisk(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return;
    TRecoveryCopy copy;
    if (!ParseRecoveryHeader(bytes.left(end + 1), &copy))
        return;
    FUZZ_CHECK(!copy.Key.isEmpty() && copy.Time.isValid());
    FUZZ_CHECK((copy.Length < 0) == copy.Checksum.isEmpty());
    const QByteArray body = bytes.mid(end + 1);
    const TRecoveredText read = DecodeRecoveryText(copy, body);
    // Whole means the very bytes written, as text.
    if (read.Complete)
        FUZZ_CHECK(read.Text.toUtf8() == body);
    if (copy.Length >= 0 && body.size() != copy.Length)
        FUZZ_CHECK(!read.Complete);
}

void CheckWritten(const QString& text, TTextLineEnding lineEnding, size_t cutAt) {
    TRecoverySnapshot snapshot;
    snapshot.Key = QStringLiteral("doc-a");
    snapshot.DocumentPath = text.left(40);
    snapshot.LineEnding = lineEnding;
    snapshot.Time = QDateTime(QDate(2030, 5, 1), QTime(9, 30, 15, 250), Qt::UTC);
    snapshot.Text = text;
    const QByteArray bytes = RecoveryCopyBytes(snapshot);
    const qsizetype end = bytes.indexOf('\n');
    FUZZ_CHECK(end > 0);
    TRecoveryCopy copy;
    FUZZ_CHECK(ParseRecoveryHeader(bytes.left(end + 1), &copy));
    FUZZ_CHECK(copy.Key == snapshot.Key && copy.LineEnding == lineEnding &&
               copy.Time == snapshot.Time);
    if (snapshot.DocumentPath.isValidUtf16())
        FUZZ_CHECK(copy.DocumentPath == snapshot.DocumentPath);
    const QByteArray body = bytes.mid(end + 1);
    const TRecoveredText whole = DecodeRecoveryText(copy, body);
    FUZZ_CHECK(whole.Complete);
    FUZZ_CHECK(whole.Text.toUtf8() == body);
    if (body.isEmpty())
        return;
    const QByteArray cut = body.left(qsizetype(cutAt % size_t(body.size())));
    const TRecoveredText part = DecodeRecoveryText(copy, cut);
    FUZZ_CHECK(!part.Complete);
    FUZZ_CHECK(body.startsWith(part.Text.toUtf8()));
    FUZZ_CHECK(cut.size() - part.Text.toUtf8().size() <= 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckFoundOnDisk(Bytes(data, size));
    if (size > 0) {
        const auto lineEnding = TTextLineEnding(data[0] % 3);
        CheckWritten(Utf16(data + 1, size - 1), lineEnding, size * 7919);
    }
    return 0;
}
