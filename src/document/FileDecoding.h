#pragma once

#include "document/DocumentFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

// A large document file decoded on a thread of its own, while the window
// already shows its first part (decoded on the spot from the same bytes):
// the whole text, the hash of the bytes, and what `inspect` finds in the
// text (it runs on that thread too). No widgets.
class TFileDecoding : public QObject {
    Q_OBJECT
public:
    struct TResult {
        TDecodedDocument Document;
        QByteArray ContentHash;
        QString Inspected;
    };
    using TInspect = std::function<QString(const TDecodedDocument& document)>;

    TFileDecoding(QByteArray bytes, TInspect inspect, QObject* parent = nullptr);
    // Waits for the thread: it holds the bytes.
    ~TFileDecoding() override;

    // The result, once the thread is done (waited for here, if need be).
    TResult& Wait();

signals:
    // The result is ready; sent on the thread of this object.
    void Finished();

private:
    TResult FResult;
    std::thread FThread;
};

// Files from this size on are decoded aside; smaller ones take a few
// milliseconds at once.
constexpr qsizetype DecodeAsideFromBytes = 1024 * 1024;

// Where a file of these bytes is cut when at least firstChars characters
// (a CR LF counting as one) must show at once: right after a line end (never
// between a CR and its LF), or 0 when the file is not long enough past that
// for a thread to be worth it (it is then decoded whole, at once).
qsizetype FirstPartBytes(const QByteArray& bytes, qsizetype firstChars);
// The first part decoded as the whole file will be, as far as it can tell:
// ANSI when the part is not UTF-8 (then the whole is not either), else
// UTF-8 until the rest says otherwise. The line ending is the whole file's.
TDecodedDocument DecodeFirstPart(const QByteArray& bytes, qsizetype partBytes);
