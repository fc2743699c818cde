/*
 * Records a file's use in a desktop XBEL recently-used list by splicing text into the list rather
 * than rewriting it as XML, so every other byte stays as it was. RecordRecentUse reads the list,
 * or starts from EmptyList, and Scan walks it with QXmlStreamReader, noting character offsets and
 * prefixes in a TFound. Recorded then edits the text at those offsets, and QSaveFile writes the
 * whole result. TRecentlyUsed runs RecordRecentUse calls on a one-thread pool, so they happen in
 * order and off the caller's thread.
 */
#include "document/RecentlyUsed.h"

#include "base/PostJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

const QString BookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString AppName = QStringLiteral("Dral");
// Shell-quoted, as the desktop's readers unquote it.
const QString AppExec = QStringLiteral("'dral %u'");

// Stands in for a missing or blank list; it declares both prefixes, so Scan finds them and
// Recorded adds no declarations.
const QString EmptyList = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "</xbel>\n");

// Also escapes the apostrophe, so the value can sit in an attribute quoted either way.
QString Escaped(const QString& text) {
    QString out = text.toHtmlEscaped(); // & < > "
    return out.replace(u'\'', QStringLiteral("&apos;"));
}

// What the list holds of the file's bookmark: offsets into its text.
struct TFound {
    qsizetype RootTagEnd = -1;                      // after the root's start tag
    qsizetype RootEndStart = -1;                    // the '<' of the root's end tag; -1: <xbel/>
    QString BookmarkPrefix, MimePrefix;             // declared on the root; empty: none
    // TagStart is the '<' of the bookmark's start tag, TagEnd just past its '>', and End just past
    // its end tag.
    qsizetype TagStart = -1, TagEnd = -1, End = -1; // the bookmark
    bool Found = false;
    // The bookmark's old added value, kept when the bookmark is built anew.
    QString Added;
    qsizetype AppsEndStart = -1; // the '<' of </bookmark:applications>
    // The prefix the existing applications element uses, so the new application element matches
    // it.
    QString AppsPrefix;
    // AppEnd stays -1 until the entry's end tag is read, unless the entry closes itself.
    qsizetype AppStart = -1, AppEnd = -1; // this program's entry
    // The entry's old use count; 0 when absent, unparsable or not positive, so the next count is
    // 1.
    qint64 Count = 0;
};

// For example, prefix "bookmark" and name "applications" give "bookmark:applications"; an empty
// prefix gives the bare name.
QString Qualified(const QString& prefix, const char* name) {
    return prefix.isEmpty() ? QLatin1String(name) : prefix + u':' + QLatin1String(name);
}

QString ApplicationElement(const QString& prefix, const QString& time, qint64 count) {
    return QStringLiteral("<%1 name=\"%2\" exec=\"%3\" modified=\"%4\" count=\"%5\"/>")
        .arg(Qualified(prefix, "application"), Escaped(AppName), Escaped(AppExec), time,
             QString::number(count));
}

QString BookmarkElement(const QString& href, const QString& added, const QString& time,
                        const QString& bookmarkPrefix, const QString& mimePrefix) {
    return QStringLiteral("<bookmark href=\"%1\" added=\"%2\" modified=\"%3\" visited=\"%3\">\n"
                          "    <info>\n"
                          "      <metadata owner=\"http://freedesktop.org\">\n"
                          "        <%4 type=\"text/plain\"/>\n"
                          "        <%5>\n"
                          "          %6\n"
                          "        </%5>\n"
                          "      </metadata>\n"
                          "    </info>\n"
                          "  </bookmark>")
        .arg(Escaped(href), Escaped(added), time, Qualified(mimePrefix, "mime-type"),
             Qualified(bookmarkPrefix, "applications"),
             ApplicationElement(bookmarkPrefix, time, 1));
}

// The start of a tag that ends at `end` (attribute values hold no '<').
qsizetype TagStartBefore(const QString& text, qsizetype end) {
    // `end` lies just past a '>', so the search starts at that '>' and goes back to the tag's '<'.
    return text.lastIndexOf(u'<', end - 1);
}

bool SelfClosing(const QString& text, qsizetype tagEnd) {
    // For "<a/>" ending at offset 4, text[2] is '/'.
    return tagEnd >= 2 && text[tagEnd - 2] == u'/';
}

// Reads the list; false when it is not a well-formed bookmark list.
bool Scan(const QString& text, const QString& filePath, TFound& found) {
    QXmlStreamReader xml(text);
    int depth = 0;
    int bookmarkDepth = -1; // depth of the file's bookmark while inside it
    int appsDepth = -1;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            // After a start element is read, the offset is just past its start tag's '>'.
            const qsizetype end = xml.characterOffset();
            if (depth == 1) {
                // The root must be an unqualified xbel, which is why Recorded can insert
                // declarations five characters in.
                if (xml.name() != u"xbel" || !xml.namespaceUri().isEmpty())
                    return false;
                found.RootTagEnd = end;
                // Only declarations on the root count, and the first prefix found for each
                // namespace wins.
                for (const QXmlStreamNamespaceDeclaration& ns : xml.namespaceDeclarations()) {
                    if (ns.namespaceUri() == BookmarkNs && found.BookmarkPrefix.isEmpty())
                        found.BookmarkPrefix = ns.prefix().toString();
                    if (ns.namespaceUri() == MimeNs && found.MimePrefix.isEmpty())
                        found.MimePrefix = ns.prefix().toString();
                }
            } else if (depth == 2 && !found.Found && xml.name() == u"bookmark" &&
                       xml.namespaceUri().isEmpty()) {
                const QUrl url(xml.attributes().value(QStringLiteral("href")).toString());
                // Only the first matching bookmark directly under the root is used; filePath is
                // absolute, as RecordRecentUse passes it.
                if (url.isLocalFile() && url.toLocalFile() == filePath) {
                    found.Found = true;
                    bookmarkDepth = depth;
                    found.TagStart = TagStartBefore(text, end);
                    found.TagEnd = end;
                    found.Added = xml.attributes().value(QStringLiteral("added")).toString();
                }
            } else if (bookmarkDepth > 0 && xml.namespaceUri() == BookmarkNs) {
                // A self-closing applications element has no end tag to insert before, so
                // AppsEndStart stays -1 and Recorded rebuilds the bookmark.
                if (xml.name() == u"applications" && appsDepth < 0 && !SelfClosing(text, end)) {
                    appsDepth = depth;
                    found.AppsPrefix = xml.prefix().toString();
                } else if (xml.name() == u"application" && depth == appsDepth + 1 &&
                           found.AppStart < 0 &&
                           xml.attributes().value(QStringLiteral("name")) == AppName) {
                    found.AppStart = TagStartBefore(text, end);
                    // A self-closing entry ends with its start tag; otherwise AppEnd is set when
                    // its end tag is read.
                    found.AppEnd = SelfClosing(text, end) ? end : -1;
                    bool ok = false;
                    const qint64 count =
                        xml.attributes().value(QStringLiteral("count")).toLongLong(&ok);
                    found.Count = ok && count > 0 ? count : 0;
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            // A self-closing element ends where it began, after its "/>".
            const qsizetype end = xml.characterOffset();
            // Whether the element has an end tag of its own rather than ending in "/>".
            const bool own = !SelfClosing(text, end);
            if (depth == 1 && own)
                found.RootEndStart = TagStartBefore(text, end);
            if (depth == bookmarkDepth) {
                found.End = end;
                bookmarkDepth = -1;
            }
            // Depth is still the ending element's depth here, since it drops only at the end of
            // this case.
            if (found.AppStart >= 0 && found.AppEnd < 0 && appsDepth > 0 && depth == appsDepth + 1)
                found.AppEnd = end;
            if (depth == appsDepth) {
                found.AppsEndStart = TagStartBefore(text, end);
                appsDepth = -1;
            }
            --depth;
            break;
        }
        default:
            break;
        }
    }
    // False also when no root element was read.
    return !xml.hasError() && found.RootTagEnd >= 0;
}

// The start of the white space before `position`, back to the line's end.
qsizetype BlankStart(const QString& text, qsizetype position) {
    // For "x  \n  </a>" with position at '<', it steps back to just past 'x', so inserted text
    // goes before the whitespace that indents the end tag.
    while (position > 0 && (text[position - 1] == u' ' || text[position - 1] == u'\t' ||
                            text[position - 1] == u'\n' || text[position - 1] == u'\r'))
        --position;
    return position;
}

// The start tag with the attribute set to the value (added before the end
// when it is not there).
QString WithAttribute(QString tag, const QString& name, const QString& value) {
    // The leading \s stops "modified" from matching inside a longer attribute name; the value may
    // be quoted either way and is replaced double-quoted.
    const QRegularExpression attribute(QStringLiteral("(\\s%1\\s*=\\s*)(\"[^\"]*\"|'[^']*')")
                                           .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = attribute.match(tag);
    if (match.hasMatch())
        return tag.replace(match.capturedStart(2), match.capturedLength(2), u'"' + value + u'"');
    // Adds the attribute before "/>" or before ">"; the value is not escaped, as only time stamps
    // are passed.
    const qsizetype close = tag.endsWith(QStringLiteral("/>")) ? tag.size() - 2 : tag.size() - 1;
    return tag.insert(close, QStringLiteral(" %1=\"%2\"").arg(name, value));
}

QString Recorded(const QString& text, const TFound& found, const QString& href,
                 const QString& time) {
    QString out = text;
    // The in-place path needs the bookmark's end and an applications element with its own end tag.
    if (found.Found && found.AppsEndStart >= 0 && found.End >= 0) {
        // Edits from the end backwards, so that the offsets before stay true.
        if (found.AppStart >= 0 && found.AppEnd >= 0) {
            // The entry lies after the start tag, so it is edited first and TagStart and TagEnd
            // still hold.
            out.replace(found.AppStart, found.AppEnd - found.AppStart,
                        ApplicationElement(found.AppsPrefix, time, found.Count + 1));
        } else {
            out.insert(BlankStart(out, found.AppsEndStart),
                       QStringLiteral("\n          ") +
                           ApplicationElement(found.AppsPrefix, time, 1));
        }
        QString tag = out.mid(found.TagStart, found.TagEnd - found.TagStart);
        tag = WithAttribute(WithAttribute(tag, QStringLiteral("modified"), time),
                            QStringLiteral("visited"), time);
        out.replace(found.TagStart, found.TagEnd - found.TagStart, tag);
        return out;
    }
    // A new bookmark, or one without a place for applications made anew
    // (keeping when it was added). Prefixes the root does not declare are
    // declared there.
    QString bookmarkPrefix = found.BookmarkPrefix;
    QString mimePrefix = found.MimePrefix;
    QString declarations;
    if (bookmarkPrefix.isEmpty()) {
        bookmarkPrefix = QStringLiteral("bookmark");
        declarations += QStringLiteral(" xmlns:bookmark=\"%1\"").arg(BookmarkNs);
    }
    if (mimePrefix.isEmpty()) {
        mimePrefix = QStringLiteral("mime");
        declarations += QStringLiteral(" xmlns:mime=\"%1\"").arg(MimeNs);
    }
    const QString bookmark =
        BookmarkElement(href, found.Found && !found.Added.isEmpty() ? found.Added : time, time,
                        bookmarkPrefix, mimePrefix);
    if (found.Found && found.End >= 0) {
        // A bookmark lacking a usable applications element is replaced whole.
        out.replace(found.TagStart, found.End - found.TagStart, bookmark);
    } else if (found.RootEndStart >= 0) {
        out.insert(BlankStart(out, found.RootEndStart), QStringLiteral("\n  ") + bookmark);
    } else { // <xbel .../>: opened up
        // RootTagEnd - 2 is the '/' of the root's "/>".
        const qsizetype slash = found.RootTagEnd - 2;
        out.replace(slash, 2, QStringLiteral(">\n  ") + bookmark + QStringLiteral("\n</xbel>"));
    }
    if (!declarations.isEmpty()) {
        // The root start tag precedes every earlier edit, so RootTagEnd still lies after it and
        // the search finds the root's '<'.
        const qsizetype rootStart = TagStartBefore(out, found.RootTagEnd);
        out.insert(rootStart + 5, declarations); // after "<xbel"
    }
    return out;
}

} // namespace

QString RecentlyUsedPath() {
    QString folder = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + QStringLiteral("/.local/share");
    return folder + QStringLiteral("/recently-used.xbel");
}

QString RecordRecentUse(const QString& listPath, const QString& filePath, const QDateTime& time) {
    // Made absolute so Scan can compare it with the local path of each href.
    const QString path = QFileInfo(filePath).absoluteFilePath();
    QString text;
    QFile file(listPath);
    // Taken before writing, so that only a list this call creates gets owner-only permissions.
    const bool exists = QFileInfo(listPath).exists();
    if (exists) {
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return file.errorString();
        file.close();
        // Stateless decoding flags any invalid byte, and the list is then left alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError())
            return QStringLiteral("not UTF-8");
        // An empty file is an empty list (some programs make it so).
        if (text.trimmed().isEmpty())
            text = EmptyList;
    } else {
        text = EmptyList;
    }
    TFound found;
    if (!Scan(text, path, found))
        return QStringLiteral("not a well-formed bookmark list");
    // A percent-encoded file URL, which is ASCII, so Latin-1 conversion loses nothing.
    const QString href = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    const QString stamp = time.toUTC().toString(Qt::ISODateWithMs);
    const QByteArray out = Recorded(text, found, href, stamp).toUtf8();

    // The result is not checked; if the folder cannot be made, opening the save file fails and
    // gives the reason.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    QSaveFile save(listPath);
    if (!save.open(QIODevice::WriteOnly))
        return save.errorString();
    // Which files the writer works on is theirs alone.
    if (!exists)
        save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The list is replaced only when the whole text was written and commit succeeds.
    if (save.write(out) != out.size() || !save.commit())
        return save.errorString();
    // An empty text means the use was recorded.
    return {};
}

TRecentlyUsed::TRecentlyUsed(QString listPath) : FListPath(std::move(listPath)) {
    // A single thread takes the queued records one by one, so a later use never lands before an
    // earlier one.
    FPool.setMaxThreadCount(1); // one at a time, in order
    // An idle thread ends after 2000 ms and is started again for the next record.
    FPool.setExpiryTimeout(2000);
}

TRecentlyUsed::~TRecentlyUsed() {
    // Records already queued are finished before the pool goes away.
    FPool.waitForDone();
}

void TRecentlyUsed::Record(const QString& filePath) {
    if (FListPath.isEmpty() || filePath.isEmpty())
        return;
    // Taken here, so the stamp is the moment of use and not the moment the job runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The lambda holds copies of the path, file and time; RecordRecentUse's reason is dropped, so
    // failures are silent.
    StartJob(FPool, [list = FListPath, file = filePath, now] { RecordRecentUse(list, file, now); });
}

void TRecentlyUsed::WaitForDone() {
    // Returns only when the queue is empty and no record is running.
    FPool.waitForDone();
}
