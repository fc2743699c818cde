/*
 * Keeps recovery copies of documents as "<key>-<number>.recovery" files in one folder, each
 * holding a one-line JSON header followed by the text in UTF-8. A write takes the next number
 * after the key's highest, writes the file atomically and then removes the key's older copies.
 * Listing reads the names and headers and sorts the copies newest first. RecoveryCopiesToOffer
 * judges each key by its newest copy. TRecoveryWriter runs writes and removals from a queue on its
 * own thread, merging waiting writes of the same key, and its destructor finishes the queue before
 * joining.
 */
#include "shell/RecoveryCopies.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "shell/DocumentFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>

namespace {

const QLatin1String CopySuffix(".recovery");
const QLatin1String FormatMark("dral-recovery");
// The first line is short; anything longer is not one of ours.
constexpr qint64 MaxHeaderBytes = 64 * 1024;

QString Translate(const char* text) {
    return QCoreApplication::translate("RecoveryCopies", text);
}

// Keys are made here from hex digits, letters and "-": a key can name no
// other folder and no other kind of file.
bool IsValidKey(const QString& key) {
    // Keys made here are "doc-" plus 24 hex digits (28 characters) or "untitled-" plus 16 (25
    // characters), well under 64; upper-case letters are refused.
    if (key.isEmpty() || key.size() > 64)
        return false;
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

QString CopyName(const QString& key, int number) {
    // Number 42 of key "doc-ab" gives "doc-ab-000042.recovery"; above 999999 the number only grows
    // wider, and ParseCopyName still reads it.
    return key + u'-' + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) + CopySuffix;
}

// "<key>-<number>.recovery" split; false for any other name.
bool ParseCopyName(const QString& name, QString* key, int* number) {
    if (!name.endsWith(CopySuffix))
        return false;
    const QString stem = name.left(name.size() - CopySuffix.size());
    // The split is at the last dash because keys contain dashes themselves: "untitled-00ff-000003"
    // gives key "untitled-00ff" and number 3.
    const qsizetype dash = stem.lastIndexOf(u'-');
    if (dash <= 0)
        return false;
    bool ok = false;
    // toInt fails on an empty or non-digit tail, and zero is refused because numbering starts at
    // 1.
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
    // The wildcard also matches longer keys that begin with this key and a dash, such as "doc-a-b"
    // for "doc-a", so each name is parsed and its key compared.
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
    // canonicalFilePath is empty for a path that does not exist, so a missing document gives an
    // empty string, which the callers treat as "nothing to spare".
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QString EncodingName(TTextEncoding e) {
    return e == teANSI ? QStringLiteral("ANSI") : QStringLiteral("UTF8");
}
TTextEncoding EncodingFromName(const QString& name) {
    // Any other name, including a missing one, reads as UTF-8; line endings likewise fall back to
    // Unix.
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

QByteArray HeaderLine(const TRecoverySnapshot& s) {
    QJsonObject o;
    o.insert(FormatMark, 1);
    o.insert(QStringLiteral("key"), s.Key);
    o.insert(QStringLiteral("path"), s.DocumentPath);
    o.insert(QStringLiteral("encoding"), EncodingName(s.Encoding));
    o.insert(QStringLiteral("lineEnding"), LineEndingName(s.LineEnding));
    // Stored in UTC with milliseconds, so copies made within the same second can still be ordered
    // by time.
    o.insert(QStringLiteral("time"), s.Time.toUTC().toString(Qt::ISODateWithMs));
    // Compact JSON escapes every line break, so the header is one line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool ReadHeader(const QString& fileName, TRecoveryCopy* copy) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most about MaxHeaderBytes are read, so a first line without a newline within that limit
    // is refused rather than read on.
    const QByteArray line = file.readLine(MaxHeaderBytes);
    if (!line.endsWith('\n'))
        return false;
    // Text that is not a JSON object gives an empty object, which then fails the format check
    // below.
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    // The key in the header must match the key in the file name, so a copy renamed to another key
    // is not listed.
    if (o.value(FormatMark).toInt() != 1 || o.value(QStringLiteral("key")).toString() != copy->Key)
        return false;
    copy->DocumentPath = o.value(QStringLiteral("path")).toString();
    copy->Encoding = EncodingFromName(o.value(QStringLiteral("encoding")).toString());
    copy->LineEnding = LineEndingFromName(o.value(QStringLiteral("lineEnding")).toString());
    copy->Time =
        QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    // A missing or malformed time makes the copy unusable; the other fields fall back to their
    // defaults instead.
    return copy->Time.isValid();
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

QString RecoveryKeyForPath(const QString& documentPath) {
    // cleanPath folds "." and "..", so two spellings of one path share a key; links are not
    // resolved, so a path through a link gets a different key.
    const QString absolute = QDir::cleanPath(QFileInfo(documentPath).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The key is "doc-" followed by the first 24 of the 64 hex digits of the SHA-256 hash of the
    // path in UTF-8.
    return QStringLiteral("doc-") + QString::fromLatin1(hash.left(24));
}

QString NewUntitledRecoveryKey() {
    quint64 value = QRandomGenerator::global()->generate64();
    // Padding to 16 digits keeps the key the same length even when the random value begins with
    // zero digits.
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
        // Permissions are set only on a folder created here; an existing folder keeps its own.
        if (!QDir().mkpath(folder))
            return fail(Translate("The folder \"%1\" cannot be created.").arg(folder));
        // The copies hold the writer's unsaved text: for the writer's eyes only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString document = CanonicalOrEmpty(snapshot.DocumentPath);
    const QList<int> numbers = CopyNumbers(folder, snapshot.Key);
    // Numbers only rise: with copies 3 and 5 present, the next is 6, and gaps are never reused.
    int number = numbers.isEmpty() ? 1 : numbers.last() + 1;
    QString target;
    for (;; ++number) {
        target = folder + u'/' + CopyName(snapshot.Key, number);
        const QFileInfo info(target);
        // A link is never written through: the write would land where it points.
        if (info.isSymLink() && !QFile::remove(target))
            continue;
        // A folder or any other non-file under the name is skipped, never replaced.
        if (info.exists() && !info.isSymLink() && !info.isFile())
            continue;
        // The document itself may lie in the recovery folder under this name.
        if (!document.isEmpty() && QFileInfo(target).canonicalFilePath() == document)
            continue;
        break;
    }

    const QByteArray bytes =
        HeaderLine(snapshot) + EncodeForSaving(snapshot.Text, teUTF8, snapshot.LineEnding);
    QString reason;
    if (!WriteFileAtomically(target, bytes, &reason, QFile::ReadOwner | QFile::WriteOwner))
        return fail(reason);

    // Keeps the newest copies: the one just written and those before it.
    QList<int> all = CopyNumbers(folder, snapshot.Key);
    // Every copy at least RecoveryCopiesKept places older than the new one is removed: with the
    // new copy at index 4 and a count of 3, indices 0 and 1 go; copies numbered above the new one
    // are kept.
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
    // Newest first; equal times are ordered by key, and then by the higher number first.
    std::sort(copies.begin(), copies.end(), [](const TRecoveryCopy& a, const TRecoveryCopy& b) {
        if (a.Time != b.Time)
            return a.Time > b.Time;
        if (a.Key != b.Key)
            return a.Key < b.Key;
        return a.Number > b.Number;
    });
    return copies;
}

QString ReadRecoveryText(const TRecoveryCopy& copy) {
    QFile file(copy.FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDralError(Translate("Cannot read the recovery copy \"%1\". %2")
                             .arg(copy.FileName, file.errorString()));
    // At most MaxHeaderBytes plus twice MaxDocumentBytes are read, and anything past that is cut
    // off.
    const QByteArray bytes = file.read(MaxHeaderBytes + 2 * MaxDocumentBytes);
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        throw EDralError(Translate("Cannot read the recovery copy \"%1\". %2")
                             .arg(copy.FileName, Translate("It is not a recovery copy.")));
    // Everything after the first newline is the text; invalid UTF-8 is replaced with replacement
    // characters rather than refused.
    return QString::fromUtf8(bytes.constData() + end + 1, bytes.size() - end - 1);
}

void RemoveRecoveryCopies(const QString& folder, const QString& key, const QString& keepPath) {
    // A key that fails the check removes nothing.
    if (!IsValidKey(key))
        return;
    const QString keep = CanonicalOrEmpty(keepPath);
    for (const int n : CopyNumbers(folder, key))
        RemoveCopy(folder + u'/' + CopyName(key, n), keep);
}

QList<TRecoveryCopy> RecoveryCopiesToOffer(const QString& folder, QStringList* stale) {
    QList<TRecoveryCopy> offers;
    QSet<QString> seen;
    for (const TRecoveryCopy& copy : ListRecoveryCopies(folder)) {
        // The list is sorted newest first, so the first copy met for each key is its newest, and
        // that copy decides for the key.
        if (seen.contains(copy.Key))
            continue; // an older copy of a document already judged
        seen.insert(copy.Key);
        const QFileInfo document(copy.DocumentPath);
        // A copy is offered when it has no document to compare with or is newer than the document;
        // otherwise its key goes to stale, if stale is given.
        if (copy.DocumentPath.isEmpty() || !document.exists() ||
            copy.Time > document.lastModified())
            offers.append(copy);
        else if (stale)
            stale->append(copy.Key);
    }
    return offers;
}

// ------------------------------------------------------------------ Writer

TRecoveryWriter::TRecoveryWriter(QString folder, TResult onResult)
    : FFolder(std::move(folder)), FOnResult(std::move(onResult)), FThread([this] { Run(); }) {}

TRecoveryWriter::~TRecoveryWriter() {
    {
        std::lock_guard lock(FMutex);
        // FStopping is set under the lock, so Run cannot miss the wake-up between checking its
        // condition and starting to wait.
        FStopping = true;
    }
    FWake.notify_all();
    // join waits until Run has done every queued job, so destruction can block until all pending
    // writes are finished.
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
    // Returns only when the queue is empty and no job is running; jobs added by other threads
    // during the wait extend it.
    FIdle.wait(lock, [this] { return FJobs.empty() && !FBusy; });
}

void TRecoveryWriter::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        // The lock is released while waiting and held again once stopping is asked or a job is
        // queued.
        FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
        if (FJobs.empty())
            break; // stopping, and everything asked has been done
        TJob job = std::move(FJobs.front());
        FJobs.pop_front();
        FBusy = true;
        // The job runs unlocked, so Write and Remove can queue more jobs in the meantime.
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
        // FIdle is signalled only when nothing is left, so WaitIdle wakes once rather than after
        // every job.
        if (FJobs.empty())
            FIdle.notify_all();
    }
}
