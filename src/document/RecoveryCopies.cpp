#include "document/RecoveryCopies.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "document/DiskState.h"
#include "document/DocumentFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

const QLatin1String CopySuffix(".recovery");
const QLatin1String FormatMark("dral-recovery");
// The checksum of a copy's text: BLAKE2b-256, several times faster than
// SHA-256 here, and a 10 MB text is summed at every copy.
constexpr auto ChecksumAlgorithm = QCryptographicHash::Blake2b_256;
// The first line is short; anything longer is not one of ours.
constexpr qint64 MaxHeaderBytes = 64 * 1024;

QString Translate(const char* text) {
    return QCoreApplication::translate("RecoveryCopies", text);
}

// Keys are made here from hex digits, letters and "-": a key can name no
// other folder and no other kind of file.
bool IsValidKey(const QString& key) {
    if (key.isEmpty() || key.size() > 64)
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

QString CopyName(const QString& key, int number) {
    return key + u'-' + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) + CopySuffix;
}

// "<key>-<number>.recovery" split; false for any other name.
bool ParseCopyName(const QString& name, QString* key, int* number) {
    if (!name.endsWith(CopySuffix))
        return false;
    const QString stem = name.left(name.size() - CopySuffix.size());
    const qsizetype dash = stem.lastIndexOf(u'-');
    if (dash <= 0)
        return false;
    bool ok = false;
    const int n = stem.mid(dash + 1).toInt(&ok);
    if (!ok || n <= 0 || !IsValidKey(stem.left(dash)))
        return false;
    *key = stem.left(dash);
    *number = n;
    return true;
}

// The numbers of the key's copies in the folder, ascending.
QList<int> CopyNumbers(const QString& folder, const QString& key) {
    QList<int> numbers;
    const QStringList names =
        QDir(folder).entryList({key + QStringLiteral("-*") + CopySuffix},
                               QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QString k;
        int n = 0;
        if (ParseCopyName(name, &k, &n) && k == key)
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString CanonicalOrEmpty(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QString EncodingName(TTextEncoding e) {
    return e == teANSI ? QStringLiteral("ANSI") : QStringLiteral("UTF8");
}
TTextEncoding EncodingFromName(const QString& name) {
    return name == QLatin1String("ANSI") ? teANSI : teUTF8;
}
QString LineEndingName(TTextLineEnding e) {
    switch (e) {
    case tleDOS:
        return QStringLiteral("DOS");
    case tleMac:
        return QStringLiteral("Mac");
    default:
        return QStringLiteral("Unix");
    }
}
TTextLineEnding LineEndingFromName(const QString& name) {
    if (name == QLatin1String("DOS"))
        return tleDOS;
    if (name == QLatin1String("Mac"))
        return tleMac;
    return tleUnix;
}

QByteArray HeaderLine(const TRecoverySnapshot& s, const QByteArray& body) {
    QJsonObject o;
    o.insert(FormatMark, 1);
    o.insert(QStringLiteral("key"), s.Key);
    o.insert(QStringLiteral("path"), s.DocumentPath);
    o.insert(QStringLiteral("encoding"), EncodingName(s.Encoding));
    o.insert(QStringLiteral("lineEnding"), LineEndingName(s.LineEnding));
    o.insert(QStringLiteral("time"), s.Time.toUTC().toString(Qt::ISODateWithMs));
    // What tells a whole copy from one cut short by a crash or a full disk.
    o.insert(QStringLiteral("length"), double(body.size()));
    o.insert(QStringLiteral("blake2b"),
             QString::fromLatin1(QCryptographicHash::hash(body, ChecksumAlgorithm).toHex()));
    // Compact JSON escapes every line break, so the header is one line.
    QByteArray line = QJsonDocument(o).toJson(QJsonDocument::Compact);
    // The toolkit's reader drops a raw U+FEFF even inside a string (a path
    // may hold one); escaped, it is kept. Raw, it can only stand in a string.
    line.replace("\xEF\xBB\xBF", "\\ufeff");
    return line + '\n';
}

bool ReadHeader(const QString& fileName, TRecoveryCopy* copy) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readLine(MaxHeaderBytes);
    return line.endsWith('\n') && ParseRecoveryHeader(line, copy);
}

// How many bytes at the end of the text begin a UTF-8 sequence that is cut
// off (0 when the text ends with a whole character).
qsizetype CutSequenceBytes(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// Paragraph ends count as ends, whichever bytes wrote them.
QString WithLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Removes the copy unless it is the file kept.
void RemoveCopy(const QString& fileName, const QString& keepCanonical) {
    const QFileInfo info(fileName);
    // A link is removed itself; what it points to is never touched.
    if (!info.isSymLink() && !keepCanonical.isEmpty() && info.canonicalFilePath() == keepCanonical)
        return;
    QFile::remove(fileName);
}

} // namespace

QString RecoveryFolderFor(const QString& configFilePath) {
    return QFileInfo(configFilePath).absolutePath() + QStringLiteral("/recovery");
}

QString RecoveryKeyForPath(const QString& documentPath, const QString& session) {
    const QString absolute = QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString key = QStringLiteral("doc-") + QString::fromLatin1(hash.left(24));
    return session.isEmpty() ? key : key + u'-' + session;
}

QString NewRecoverySession() {
    const quint32 value = QRandomGenerator::global()->generate();
    return QString::number(value, 16).rightJustified(8, u'0');
}

QByteArray RecoveryCopyBytes(const TRecoverySnapshot& snapshot) {
    const QByteArray body = EncodeForSaving(snapshot.Text, teUTF8, snapshot.LineEnding);
    return HeaderLine(snapshot, body) + body;
}

bool ParseRecoveryHeader(const QByteArray& line, TRecoveryCopy* copy) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return false;
    const QJsonObject o = json.object();
    const QString key = o.value(QStringLiteral("key")).toString();
    if (o.value(FormatMark).toInt() != 1 || !IsValidKey(key) ||
        (!copy->Key.isEmpty() && key != copy->Key))
        return false;
    copy->Key = key;
    copy->DocumentPath = o.value(QStringLiteral("path")).toString();
    copy->Encoding = EncodingFromName(o.value(QStringLiteral("encoding")).toString());
    copy->LineEnding = LineEndingFromName(o.value(QStringLiteral("lineEnding")).toString());
    copy->Time =
        QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    copy->Length = -1;
    copy->Checksum.clear();
    // Copies of older builds carry neither; a copy that carries them carries both.
    if (o.contains(QStringLiteral("length")) || o.contains(QStringLiteral("blake2b"))) {
        const double length = o.value(QStringLiteral("length")).toDouble(-1);
        const QByteArray checksum =
            QByteArray::fromHex(o.value(QStringLiteral("blake2b")).toString().toLatin1());
        if (!(length >= 0 && length <= 9.0e15) || length != std::floor(length) ||
            checksum.size() != 32)
            return false;
        copy->Length = qint64(length);
        copy->Checksum = checksum;
    }
    return copy->Time.isValid();
}

TRecoveredText DecodeRecoveryText(const TRecoveryCopy& copy, const QByteArray& body) {
    TRecoveredText result;
    if (copy.Length >= 0) {
        result.Complete = body.size() == copy.Length &&
                          QCryptographicHash::hash(body, ChecksumAlgorithm) == copy.Checksum;
    }
    // A copy cut short may end inside a character: the part is left out
    // rather than shown as a replacement character.
    const qsizetype cut = CutSequenceBytes(body);
    // A U+FEFF at the start belongs to the text: the document's own mark was
    // dropped when it was read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    result.Text = decoder.decode(QByteArrayView(body).first(body.size() - cut));
    if (cut > 0 || decoder.hasError())
        result.Complete = false;
    return result;
}

QString NewUntitledRecoveryKey() {
    quint64 value = QRandomGenerator::global()->generate64();
    return QStringLiteral("untitled-") + QString::number(value, 16).rightJustified(16, u'0');
}

bool WriteRecoveryCopy(const QString& folder, const TRecoverySnapshot& snapshot, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!IsValidKey(snapshot.Key))
        return fail(Translate("The document has no valid recovery key."));
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        if (!QDir().mkpath(folder))
            return fail(Translate("The folder \"%1\" cannot be created.").arg(folder));
        // The copies hold the writer's unsaved text: for the writer's eyes only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString document = CanonicalOrEmpty(snapshot.DocumentPath);
    const QList<int> numbers = CopyNumbers(folder, snapshot.Key);
    int number = numbers.isEmpty() ? 1 : numbers.last() + 1;
    QString target;
    for (;; ++number) {
        target = folder + u'/' + CopyName(snapshot.Key, number);
        const QFileInfo info(target);
        // A link is never written through: the write would land where it points.
        if (info.isSymLink() && !QFile::remove(target))
            continue;
        if (info.exists() && !info.isSymLink() && !info.isFile())
            continue;
        // The document itself may lie in the recovery folder under this name.
        if (!document.isEmpty() && QFileInfo(target).canonicalFilePath() == document)
            continue;
        break;
    }

    const QByteArray bytes = RecoveryCopyBytes(snapshot);
    QString reason;
    if (!WriteFileAtomically(target, bytes, &reason, QFile::ReadOwner | QFile::WriteOwner))
        return fail(reason);

    // Keeps the newest copies: the one just written and those before it.
    QList<int> all = CopyNumbers(folder, snapshot.Key);
    const qsizetype newest = all.indexOf(number);
    for (qsizetype i = 0; i + RecoveryCopiesKept <= newest; ++i)
        RemoveCopy(folder + u'/' + CopyName(snapshot.Key, all[i]), document);
    return true;
}

QList<TRecoveryCopy> ListRecoveryCopies(const QString& folder) {
    QList<TRecoveryCopy> copies;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + CopySuffix},
                                                     QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        TRecoveryCopy copy;
        if (!ParseCopyName(name, &copy.Key, &copy.Number))
            continue;
        copy.FileName = folder + u'/' + name;
        if (ReadHeader(copy.FileName, &copy))
            copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const TRecoveryCopy& a, const TRecoveryCopy& b) {
        if (a.Time != b.Time)
            return a.Time > b.Time;
        if (a.Key != b.Key)
            return a.Key < b.Key;
        return a.Number > b.Number;
    });
    return copies;
}

TRecoveredText ReadRecoveryCopy(const TRecoveryCopy& copy) {
    QFile file(copy.FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDralError(Translate("Cannot read the recovery copy \"%1\". %2")
                             .arg(copy.FileName, file.errorString()));
    const QByteArray bytes = file.read(MaxHeaderBytes + 2 * MaxDocumentBytes);
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        throw EDralError(Translate("Cannot read the recovery copy \"%1\". %2")
                             .arg(copy.FileName, Translate("It is not a recovery copy.")));
    return DecodeRecoveryText(copy, bytes.mid(end + 1));
}

QString ReadRecoveryText(const TRecoveryCopy& copy) {
    return ReadRecoveryCopy(copy).Text;
}

void RemoveRecoveryCopies(const QString& folder, const QString& key, const QString& keepPath) {
    if (!IsValidKey(key))
        return;
    const QString keep = CanonicalOrEmpty(keepPath);
    for (const int n : CopyNumbers(folder, key))
        RemoveCopy(folder + u'/' + CopyName(key, n), keep);
}

QList<TRecoveryOffer> RecoveryCopiesToOffer(const QString& folder, QStringList* same) {
    QList<TRecoveryOffer> offers;
    QSet<QString> seen;
    for (const TRecoveryCopy& copy : ListRecoveryCopies(folder)) {
        if (seen.contains(copy.Key))
            continue; // an older copy of a document already judged
        seen.insert(copy.Key);
        TRecoveryOffer offer;
        offer.Copy = copy;
        try {
            offer.Text = ReadRecoveryCopy(copy);
        } catch (const EDralError&) {
            continue; // unreadable now: left alone for a later start
        }
        if (copy.DocumentPath.isEmpty()) {
            offer.Kind = TRecoveryOffer::Untitled;
        } else {
            // By its bytes: a name that is not UTF-8 is beyond QFileInfo.
            const bool exists = FileNameExists(copy.DocumentPath);
            QByteArray bytes;
            bool read = false;
            if (exists) {
                try {
                    bytes = ReadDocumentFile(copy.DocumentPath);
                    read = true;
                } catch (const EDralError&) {
                }
            }
            if (!read) {
                offer.Kind = exists ? TRecoveryOffer::FileUnreadable : TRecoveryOffer::FileGone;
            } else if (offer.Text.Complete && WithLineFeeds(DecodeDocument(bytes).Text) ==
                                                  WithLineFeeds(offer.Text.Text)) {
                // The file holds this very text: nothing to recover.
                if (same)
                    same->append(copy.Key);
                continue;
            } else {
                const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
                    StatDiskFile(copy.DocumentPath).ModifiedNs / 1000000);
                offer.Kind =
                    copy.Time > modified ? TRecoveryOffer::CopyNewer : TRecoveryOffer::FileNewer;
            }
        }
        offers.append(std::move(offer));
    }
    return offers;
}

// ------------------------------------------------------------------ Writer

TRecoveryWriter::TRecoveryWriter(QString folder, TResult onResult)
    : FFolder(std::move(folder)), FOnResult(std::move(onResult)), FThread([this] { Run(); }) {}

TRecoveryWriter::~TRecoveryWriter() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TRecoveryWriter::Write(TRecoverySnapshot snapshot) {
    {
        std::lock_guard lock(FMutex);
        // The last job of this key, if it is a write still waiting, is replaced.
        auto it = std::find_if(FJobs.rbegin(), FJobs.rend(),
                               [&](const TJob& job) { return job.Snapshot.Key == snapshot.Key; });
        if (it != FJobs.rend() && !it->IsRemoval) {
            it->Snapshot = std::move(snapshot);
        } else {
            TJob job;
            job.Snapshot = std::move(snapshot);
            FJobs.push_back(std::move(job));
        }
    }
    FWake.notify_one();
}

void TRecoveryWriter::Remove(const QString& key, const QString& keepPath) {
    {
        std::lock_guard lock(FMutex);
        // Writes of the key still waiting are no longer wanted.
        FJobs.erase(std::remove_if(
                        FJobs.begin(), FJobs.end(),
                        [&](const TJob& job) { return !job.IsRemoval && job.Snapshot.Key == key; }),
                    FJobs.end());
        TJob job;
        job.IsRemoval = true;
        job.Snapshot.Key = key;
        job.KeepPath = keepPath;
        FJobs.push_back(std::move(job));
    }
    FWake.notify_one();
}

void TRecoveryWriter::WaitIdle() {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return FJobs.empty() && !FBusy; });
}

void TRecoveryWriter::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
        if (FJobs.empty())
            break; // stopping, and everything asked has been done
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        FBusy = true;
        lock.unlock();
        if (job.IsRemoval) {
            RemoveRecoveryCopies(FFolder, job.Snapshot.Key, job.KeepPath);
        } else {
            QString error;
            const bool written = WriteRecoveryCopy(FFolder, job.Snapshot, &error);
            if (FOnResult)
                FOnResult(written ? QString() : error);
        }
        job = TJob(); // the text is freed outside the lock
        lock.lock();
        FBusy = false;
        if (FJobs.empty())
            FIdle.notify_all();
    }
}
