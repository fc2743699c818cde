#pragma once

#include "base/FileUtils.h"
#include "document/DocumentFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

// The rest of a large document file read and decoded on a thread of its
// own, while the window already shows its first part (read and decoded on
// the spot): the whole text, the bytes' size and hash, and what `inspect`
// finds in the text (it runs on that thread too). No widgets.
class TFileDecoding : public QObject {
    Q_OBJECT
public:
    struct TResult {
        // Why the rest could not be read (the file is no text, or a read
        // failed): nothing else is set then.
        QString Error;
        TDecodedDocument Document;
        qint64 ContentSize = -1;
        QByteArray ContentHash;
        QString Inspected;
    };
    using TInspect = std::function<QString(const TDecodedDocument& document)>;

    // start: the file as ReadDocumentStart left it, open for the rest. The
    // thread begins with Start (or Wait).
    TFileDecoding(TFileRead start, const QString& fileName, TInspect inspect,
                  QObject* parent = nullptr);
    // Waits for the thread, if it began: it holds the file.
    ~TFileDecoding() override;

    // Begins reading and decoding the rest on the thread; again, nothing.
    void Start();
    bool Started() const { return FStarted; }
    // The result, once the thread is done (begun and waited for here, if
    // need be).
    TResult& Wait();

signals:
    // The result is ready; sent on the thread of this object.
    void Finished();

private:
    TFileRead FStart;
    QString FFileName;
    TInspect FInspect;
    bool FStarted = false;
    TResult FResult;
    std::thread FThread;
};

// Files from this size on are decoded aside; smaller ones take a few
// milliseconds at once.
constexpr qsizetype DecodeAsideFromBytes = 1024 * 1024;
// Bytes read past the first part's least size to find the line end it
// stops at.
constexpr qsizetype FirstPartSearchBytes = 64 * 1024;

// The least bytes that hold firstChars characters (a CR LF counting as
// one), and what to read at once to find a line end after them.
constexpr qint64 FirstPartLeastBytes(qsizetype firstChars) {
    // A character takes at most 3 bytes in UTF-8 (a pair of surrogates 4),
    // a CR LF 2.
    return 3 * qint64(firstChars > 0 ? firstChars : 0);
}
// Where a file of fileSize bytes, whose first bytes are read, is cut when
// at least firstChars characters must show at once: right after the first
// line end past FirstPartLeastBytes (never between a CR and its LF), or 0
// when the file is not long enough past that for a thread to be worth it
// or no line end is found in the bytes read (it is then decoded whole, at once).
qsizetype FirstPartBytes(const QByteArray& first, qint64 fileSize, qsizetype firstChars);
