/*
 * Reads and decodes the rest of a large file on its own thread, and finds where a file's first
 * part ends. Start launches the thread once and moves the partial read into it. The thread fills
 * FResult, then posts Finished back to this object's thread. Wait and the destructor join the
 * thread, so FResult is read only after it is done.
 */
#include "document/FileDecoding.h"

#include "base/Errors.h"
#include "base/PostJob.h"
#include "document/DiskState.h"

TFileDecoding::TFileDecoding(TFileRead start, const QString& fileName, TInspect inspect,
                             QObject* parent)
    : QObject(parent), FStart(std::move(start)), FFileName(fileName), FInspect(std::move(inspect)) {
}

TFileDecoding::~TFileDecoding() {
    if (FThread.joinable())
        FThread.join();
}

void TFileDecoding::Start() {
    // A second call finds FStarted already true and returns, so at most one thread is ever made.
    if (std::exchange(FStarted, true))
        return;
    FThread = std::thread([this, read = std::move(FStart), fileName = FFileName,
                           inspect = std::move(FInspect)]() mutable {
        try {
            ReadDocumentRest(read, fileName);
            read.Rest.reset(); // the file is closed
            FResult.ContentSize = read.Bytes.size();
            FResult.ContentHash = HashContent(read.Bytes);
            FResult.Document = DecodeDocument(read.Bytes);
            read.Bytes = QByteArray();
            if (inspect)
                FResult.Inspected = inspect(FResult.Document);
        } catch (const EDralError& e) {
            // A failure clears any partial result, so only Error is set.
            FResult = TResult();
            FResult.Error = e.Message();
        }
        PostJob(this, [this] { emit Finished(); });
    });
}

TFileDecoding::TResult& TFileDecoding::Wait() {
    Start();
    if (FThread.joinable())
        FThread.join();
    return FResult;
}

qsizetype FirstPartBytes(const QByteArray& first, qint64 fileSize, qsizetype firstChars) {
    if (fileSize < DecodeAsideFromBytes)
        return 0;
    const qint64 from = FirstPartLeastBytes(firstChars);
    // Example: firstChars 400000 gives from 1200000, which is at least half of a 2000000-byte
    // file, so 0 is returned.
    if (from >= fileSize / 2)
        return 0; // most of it would be decoded at once anyway
    const char* const begin = first.constData();
    const char* const end = begin + first.size();
    for (const char* at = begin + std::min<qint64>(from, first.size()); at < end; ++at) {
        if (*at == '\n')
            return at + 1 - begin;
        // A CR as the last byte read is passed over, since its LF may be unread.
        if (*at == '\r' && at + 1 < end)
            return (at[1] == '\n' ? at + 2 : at + 1) - begin;
    }
    return 0;
}
