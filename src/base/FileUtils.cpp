#include "base/FileUtils.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

void WaitProcessing(unsigned ms) {
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
    } while (!deadline.hasExpired());
}

bool StartsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix);
}

QString DropFirst(const QString& text, int n) {
    return n <= 0 ? text : text.mid(n);
}

QString DropLast(const QString& text, int n) {
    return n <= 0 ? text : text.left(text.size() - n);
}

bool DeleteFileForced(const QString& fileName, bool retry, int maxWaitMs) {
    if (QFile::remove(fileName) || !QFileInfo::exists(fileName))
        return true;
    if (!retry)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < maxWaitMs) {
        QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
        WaitProcessing(10);
        if (QFile::remove(fileName) || !QFileInfo::exists(fileName))
            return true;
    }
    return false;
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    // Unbuffered and written to the end: buffered, Qt 6.4 takes a short write
    // (a full disk) for success, and commit() does not see a failed flush of
    // its buffer, so it would put a cut-off file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return fail(file.errorString());
        done += written;
    }
    if (permissions && !file.setPermissions(*permissions))
        return fail(file.errorString());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool CopyFileTo(const QString& source, const QString& target, bool failIfExists) {
    if (failIfExists && QFileInfo::exists(target))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    // Renamed over the target: a running program file can be replaced this
    // way, and a failed copy leaves the old target whole.
    return WriteFileAtomically(target, bytes, nullptr, in.permissions());
}

QString FoldAccents(const QString& text) {
    static const struct {
        char16_t from;
        char16_t to;
    } table[] = {
        {u'ç', u'c'}, {u'Ç', u'C'}, {u'á', u'a'}, {u'à', u'a'}, {u'â', u'a'}, {u'ã', u'a'},
        {u'ä', u'a'}, {u'ª', u'a'}, {u'Á', u'A'}, {u'À', u'A'}, {u'Â', u'A'}, {u'Ã', u'A'},
        {u'Ä', u'A'}, {u'ë', u'e'}, {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'}, {u'Ë', u'E'},
        {u'É', u'E'}, {u'È', u'E'}, {u'Ê', u'E'}, {u'í', u'i'}, {u'ï', u'i'}, {u'î', u'i'},
        {u'ì', u'i'}, {u'Í', u'I'}, {u'Ï', u'I'}, {u'Ì', u'I'}, {u'Î', u'I'}, {u'ö', u'o'},
        {u'ó', u'o'}, {u'ò', u'o'}, {u'ô', u'o'}, {u'õ', u'o'}, {u'º', u'o'}, {u'Ö', u'O'},
        {u'Ó', u'O'}, {u'Ò', u'O'}, {u'Ô', u'O'}, {u'Õ', u'O'}, {u'ü', u'u'}, {u'ú', u'u'},
        {u'ù', u'u'}, {u'û', u'u'}, {u'Ü', u'U'}, {u'Ú', u'U'}, {u'Ù', u'U'}, {u'Û', u'U'},
    };
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u < 0xAA)
            continue;
        for (const auto& entry : table) {
            if (entry.from == u) {
                c = QChar(entry.to);
                break;
            }
        }
    }
    return result;
}

QString MakeTempFileName() {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/~XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw EDralError(file.errorString());
    return QFileInfo(file.fileName()).absoluteFilePath();
}

void SaveResourceToFile(const QString& resourceName, const QString& resourceType,
                        const QString& fileName) {
    QFile resource(QStringLiteral(":/%1/%2").arg(resourceType, resourceName));
    QFile out(fileName);
    bool ok = resource.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = resource.readAll();
        ok = out.write(bytes) == bytes.size() && out.flush();
        out.close();
    }
    if (!ok)
        QFile::remove(fileName);
}

QString FileTypesToFilter(const QString& fileTypes) {
    const QStringList parts = fileTypes.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const qsizetype paren = description.lastIndexOf(u'(');
        if (paren > 0 && description.endsWith(u')'))
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*.*" would only match names with a dot here.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}
