#include "document/FileDecoding.h"

#include "base/PostJob.h"
#include "base/Windows1252.h"
#include "document/DiskState.h"

#include <cstring>

TFileDecoding::TFileDecoding(QByteArray bytes, TInspect inspect, QObject* parent)
    : QObject(parent) {
    // The lock of PostJob orders the thread's start after this object is
    // made, as a pool's would.
    std::lock_guard lock(PostJobDetail::Lock);
    FThread = std::thread([this, bytes = std::move(bytes), inspect = std::move(inspect)] {
        { std::lock_guard seen(PostJobDetail::Lock); }
        FResult.ContentHash = HashContent(bytes);
        FResult.Document = DecodeDocument(bytes);
        if (inspect)
            FResult.Inspected = inspect(FResult.Document);
        PostJob(this, [this] { emit Finished(); });
    });
}

TFileDecoding::~TFileDecoding() {
    if (FThread.joinable())
        FThread.join();
}

TFileDecoding::TResult& TFileDecoding::Wait() {
    if (FThread.joinable())
        FThread.join();
    return FResult;
}

qsizetype FirstPartBytes(const QByteArray& bytes, qsizetype firstChars) {
    if (bytes.size() < DecodeAsideFromBytes)
        return 0;
    // A character takes at most 3 bytes in UTF-8 (a pair of surrogates 4),
    // a CR LF 2.
    const qsizetype from = 3 * std::max<qsizetype>(firstChars, 0);
    if (from >= bytes.size() / 2)
        return 0; // most of it would be decoded at once anyway
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    for (const char* at = begin + from; at < end; ++at) {
        if (*at == '\n')
            return at + 1 - begin;
        if (*at == '\r')
            return (at + 1 < end && at[1] == '\n' ? at + 2 : at + 1) - begin;
    }
    return 0;
}

TDecodedDocument DecodeFirstPart(const QByteArray& bytes, qsizetype partBytes) {
    TDecodedDocument part;
    part.LineEnding = DetectLineEnding(bytes);
    const QByteArray first = bytes.first(std::clamp<qsizetype>(partBytes, 0, bytes.size()));
    // As DecodeDocument decides for the whole: a part that is not UTF-8 is
    // ANSI, and so is the whole then.
    if (std::optional<QString> text = DecodeStrictUtf8(first);
        text && (!text->isEmpty() || first.startsWith("\xEF\xBB\xBF"))) {
        part.Encoding = teUTF8;
        part.Text = std::move(*text);
        return part;
    }
    part.Encoding = teANSI;
    part.Text = DecodeWindows1252(first);
    return part;
}
