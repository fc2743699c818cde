/*
 * Tests the recording of a file's use in the desktop's recently-used list, an XBEL file.
 * BookmarkOf reads a written list back with QXmlStreamReader and gathers one file's dates, MIME
 * type and per-application attributes, and OthersList is a list as other programs leave it, used
 * to check that their entries keep their bytes. The tests cover where the list lives, a new list,
 * a second use, this program added beside another's entry, lists that cannot be read, the
 * background recorder, and, when built with GLib, reading the result with GLib's bookmark reader.
 */
#include "document/RecentlyUsed.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef DRAL_TEST_WITH_GLIB
#include <glib.h>
#endif

namespace {

// First has 250 ms, which the list writes as .250; Later has none and is written as .000, so both
// times have the same length.
const QDateTime First = QDateTime(QDate(2026, 3, 1), QTime(9, 15, 30, 250), Qt::UTC);
const QDateTime Later = QDateTime(QDate(2026, 3, 2), QTime(18, 0, 0), Qt::UTC);

// The href form of a path: percent-encoded, so a space is %20 and # is %23.
QString Uri(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// What the list says of one file, read as any reader of the format would.
struct TBookmark {
    bool Found = false;
    QString Added, Modified, Visited, MimeType;
    QMap<QString, QXmlStreamAttributes> Applications;
};

// Reads the whole list; inside is set by a bookmark whose href is the path's URI and cleared at
// any bookmark end tag, so mime-type and application elements count only within it. The bookmark
// element must have no namespace, while mime-type and application are matched by local name under
// any prefix. Applications are keyed by name, so a repeated name keeps its last attributes.
TBookmark BookmarkOf(const QByteArray& list, const QString& path) {
    QXmlStreamReader xml(list);
    TBookmark b;
    bool inside = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == u"bookmark" && xml.namespaceUri().isEmpty()) {
                inside = xml.attributes().value("href") == Uri(path);
                if (inside) {
                    b.Found = true;
                    b.Added = xml.attributes().value("added").toString();
                    b.Modified = xml.attributes().value("modified").toString();
                    b.Visited = xml.attributes().value("visited").toString();
                }
            } else if (inside && xml.name() == u"mime-type") {
                b.MimeType = xml.attributes().value("type").toString();
            } else if (inside && xml.name() == u"application") {
                b.Applications[xml.attributes().value("name").toString()] = xml.attributes();
            }
        } else if (xml.isEndElement() && xml.name() == u"bookmark") {
            inside = false;
        }
    }
    // A list that is not well-formed XML fails the test here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return b;
}

// A list as the desktop's programs leave it: two entries of other programs,
// one with names outside ASCII, and a comment.
const QByteArray OthersList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "  <!-- kept as it is -->\n"
    "  <bookmark href=\"file:///home/w/Caf%C3%A9%20%F0%9F%8E%B2.odt\" "
    "added=\"2025-01-01T10:00:00.000001Z\" "
    "modified=\"2025-01-02T10:00:00.000001Z\" visited=\"2025-01-02T10:00:00.000001Z\">\n"
    "    <title>Café 🎲 &amp; more</title>\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"LibreOffice\" exec=\"&apos;soffice %u&apos;\" "
    "modified=\"2025-01-02T10:00:00Z\" count=\"3\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "  <bookmark href=\"file:///home/w/b.png\" added=\"2025-02-01T10:00:00Z\" "
    "modified=\"2025-02-01T10:00:00Z\" visited=\"2025-02-01T10:00:00Z\">\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"image/png\"/>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"Image Viewer\" exec=\"&apos;eog %u&apos;\" "
    "modified=\"2025-02-01T10:00:00Z\" count=\"1\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

class RecentlyUsed : public ::testing::Test {
protected:
    // Under a data folder that some tests make first; for a new list, RecordRecentUse makes it
    // itself.
    QString List() const { return Dir.Path("data/recently-used.xbel"); }
    TProgramFolder Dir;
};

} // namespace

TEST_F(RecentlyUsed, PathFollowsXdgDataHome) {
    // Saved and put back, as every test runs in the same process.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(RecentlyUsedPath(), "/somewhere/data/recently-used.xbel");
    qputenv("XDG_DATA_HOME", "relative/data"); // not a base folder: ignored
    EXPECT_EQ(RecentlyUsedPath(), QDir::homePath() + "/.local/share/recently-used.xbel");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RecentlyUsedPath(), QDir::homePath() + "/.local/share/recently-used.xbel");
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(RecentlyUsed, ANewListHoldsTheFileAsDesktopProgramsRecordIt) {
    const QString doc = Dir.Path("My Novel #1.txt");
    // An empty string back means success; a failure comes back as a message.
    ASSERT_EQ(RecordRecentUse(List(), doc, First), QString());
    const QByteArray list = ReadBytes(List());
    const TBookmark b = BookmarkOf(list, doc);
    ASSERT_TRUE(b.Found) << list.toStdString();
    EXPECT_TRUE(Uri(doc).contains("My%20Novel%20%231.txt"));
    // A new entry gets the same added, modified and visited time, in UTC with a Z.
    EXPECT_EQ(b.Added, "2026-03-01T09:15:30.250Z");
    EXPECT_EQ(b.Modified, b.Added);
    EXPECT_EQ(b.Visited, b.Added);
    EXPECT_EQ(b.MimeType, "text/plain");
    ASSERT_TRUE(b.Applications.contains("Dral"));
    EXPECT_EQ(b.Applications["Dral"].value("exec").toString(), "'dral %u'");
    EXPECT_EQ(b.Applications["Dral"].value("count").toString(), "1");
    EXPECT_EQ(b.Applications["Dral"].value("modified").toString(), b.Added);
    // Which files the writer works on is theirs alone.
    EXPECT_EQ(QFileInfo(List()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(RecentlyUsed, OtherProgramsEntriesStayByteForByte) {
    QDir().mkpath(Dir.Path("data"));
    WriteBytes(List(), OthersList);
    const QString doc = Dir.Path("story.txt");
    ASSERT_EQ(RecordRecentUse(List(), doc, First), QString());
    const QByteArray once = ReadBytes(List());
    // Everything before the end of the list as it was, the new entry, the end.
    const QByteArray head = OthersList.left(OthersList.lastIndexOf("\n</xbel>"));
    EXPECT_TRUE(once.startsWith(head)) << once.toStdString();
    EXPECT_TRUE(once.endsWith("  </bookmark>\n</xbel>\n")) << once.toStdString();
    EXPECT_TRUE(BookmarkOf(once, doc).Found);

    // Used again: the same entry, its times and count moved on, nothing else.
    ASSERT_EQ(RecordRecentUse(List(), doc, Later), QString());
    const QByteArray twice = ReadBytes(List());
    EXPECT_TRUE(twice.startsWith(head));
    // Once only: the second use updates the entry instead of adding another.
    EXPECT_EQ(twice.count("story.txt"), 1);
    const TBookmark b = BookmarkOf(twice, doc);
    EXPECT_EQ(b.Added, "2026-03-01T09:15:30.250Z");
    EXPECT_EQ(b.Modified, "2026-03-02T18:00:00.000Z");
    EXPECT_EQ(b.Visited, b.Modified);
    EXPECT_EQ(b.Applications["Dral"].value("count").toString(), "2");
    EXPECT_EQ(b.Applications["Dral"].value("modified").toString(), b.Modified);
    EXPECT_EQ(twice.size(), once.size()); // same-length times, count 1 to 2
}

TEST_F(RecentlyUsed, AFileAnotherProgramUsedGetsThisProgramBesideIt) {
    const QString doc = "/home/w/b.png";
    QDir().mkpath(Dir.Path("data"));
    WriteBytes(List(), OthersList);
    ASSERT_EQ(RecordRecentUse(List(), doc, Later), QString());
    const QByteArray list = ReadBytes(List());
    const TBookmark b = BookmarkOf(list, doc);
    // The added time stays the other program's; modified moves to Later.
    EXPECT_EQ(b.Added, "2025-02-01T10:00:00Z");
    EXPECT_EQ(b.Modified, "2026-03-02T18:00:00.000Z");
    EXPECT_EQ(b.MimeType, "image/png"); // what the other program knew stays
    // QMap keys come sorted, so Dral comes before Image Viewer.
    EXPECT_EQ(b.Applications.keys(), QStringList({"Dral", "Image Viewer"}));
    EXPECT_EQ(b.Applications["Image Viewer"].value("count").toString(), "1");
    // The other program's application element keeps its exact bytes.
    EXPECT_TRUE(list.contains("<bookmark:application name=\"Image Viewer\" "
                              "exec=\"&apos;eog %u&apos;\" modified=\"2025-02-01T10:00:00Z\" "
                              "count=\"1\"/>"));
    // The other bookmark is untouched.
    const qsizetype first = OthersList.indexOf("<bookmark ");
    // 11 is the length of </bookmark>, so the span is the whole first bookmark.
    const qsizetype firstEnd = OthersList.indexOf("</bookmark>") + 11;
    EXPECT_TRUE(list.contains(OthersList.mid(first, firstEnd - first)));
}

TEST_F(RecentlyUsed, ListsThatCannotBeReadAreLeftUntouched) {
    const QString doc = Dir.Path("story.txt");
    QDir().mkpath(Dir.Path("data"));
    const QByteArray cases[] = {
        OthersList.left(OthersList.size() - 20),                // cut short
        QByteArray(OthersList).replace("Café", "Caf\xE9"),      // not UTF-8
        "<?xml version=\"1.0\"?>\n<html><body/></html>\n",      // not a list
        QByteArray(OthersList).replace("</title>", "</titel>"), // tags crossed
        "<xbel version=\"1.0\">&undefined;</xbel>",             // bad entity
    };
    for (const QByteArray& bytes : cases) {
        WriteBytes(List(), bytes);
        // The modification time is moved back first, so any rewrite, even of equal bytes, would
        // show as a new time.
        ShiftModified(List(), -100);
        const QDateTime before = QFileInfo(List()).lastModified();
        // Each case returns a message and leaves both the bytes and the time as they were.
        EXPECT_NE(RecordRecentUse(List(), doc, First), QString()) << bytes.toStdString();
        EXPECT_EQ(ReadBytes(List()), bytes);
        EXPECT_EQ(QFileInfo(List()).lastModified(), before);
    }
    if (geteuid() != 0) { // the superuser reads anything
        WriteBytes(List(), OthersList);
        // Write-only: the list cannot be read, so it must not be written either.
        QFile::setPermissions(List(), QFileDevice::WriteOwner);
        EXPECT_NE(RecordRecentUse(List(), doc, First), QString());
        QFile::setPermissions(List(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadBytes(List()), OthersList);
    }
    // An empty file is an empty list.
    WriteBytes(List(), "");
    EXPECT_EQ(RecordRecentUse(List(), doc, First), QString());
    EXPECT_TRUE(BookmarkOf(ReadBytes(List()), doc).Found);
}

TEST_F(RecentlyUsed, RecordsInTheBackgroundInOrder) {
    // Five records, for doc0, doc1, doc0, doc1, doc0, give counts 3 and 2, which needs each record
    // to see what the one before it wrote; WaitForDone waits for all of them.
    TRecentlyUsed recent(List());
    for (int i = 0; i < 5; ++i)
        recent.Record(Dir.Path(QStringLiteral("doc%1.txt").arg(i % 2)));
    recent.WaitForDone();
    const QByteArray list = ReadBytes(List());
    EXPECT_EQ(BookmarkOf(list, Dir.Path("doc0.txt")).Applications["Dral"].value("count").toString(),
              "3");
    EXPECT_EQ(BookmarkOf(list, Dir.Path("doc1.txt")).Applications["Dral"].value("count").toString(),
              "2");
    TRecentlyUsed none{QString()}; // no list: nothing recorded, nothing fails
    none.Record(Dir.Path("doc0.txt"));
    none.WaitForDone();
}

#ifdef DRAL_TEST_WITH_GLIB
// The desktop's own reader finds what was recorded, in a list it wrote itself.
TEST_F(RecentlyUsed, TheDesktopsReaderReadsTheList) {
    QDir().mkpath(Dir.Path("data"));
    GError* error = nullptr;
    // GLib writes a list of its own first, with one entry for another editor.
    GBookmarkFile* theirs = g_bookmark_file_new();
    g_bookmark_file_add_application(theirs, "file:///home/w/other.txt", "Text Editor",
                                    "gnome-text-editor %u");
    g_bookmark_file_set_mime_type(theirs, "file:///home/w/other.txt", "text/plain");
    ASSERT_TRUE(g_bookmark_file_to_file(theirs, List().toLocal8Bit().constData(), &error));
    g_bookmark_file_free(theirs);
    const QByteArray written = ReadBytes(List());

    const QString doc = Dir.Path("Straße.txt");
    ASSERT_EQ(RecordRecentUse(List(), doc, First), QString());
    ASSERT_EQ(RecordRecentUse(List(), doc, Later), QString());
    // This program is added beside the editor on GLib's entry.
    ASSERT_EQ(RecordRecentUse(List(), "/home/w/other.txt", Later), QString());

    GBookmarkFile* list = g_bookmark_file_new();
    ASSERT_TRUE(g_bookmark_file_load_from_file(list, List().toLocal8Bit().constData(), &error))
        << (error ? error->message : "");
    const QByteArray uri = Uri(doc).toUtf8();
    ASSERT_TRUE(g_bookmark_file_has_item(list, uri.constData()));
    gchar* mime = g_bookmark_file_get_mime_type(list, uri.constData(), nullptr);
    EXPECT_STREQ(mime, "text/plain");
    g_free(mime);
    gchar* exec = nullptr;
    guint count = 0;
    ASSERT_TRUE(g_bookmark_file_get_application_info(list, uri.constData(), "Dral", &exec, &count,
                                                     nullptr, &error));
    EXPECT_EQ(count, 2u);
    // The reader expands %u to the file's URI.
    EXPECT_EQ(QString::fromUtf8(exec), "dral " + Uri(doc));
    g_free(exec);
    EXPECT_EQ(g_bookmark_file_get_modified_date_time(list, uri.constData(), nullptr) != nullptr,
              true);
    EXPECT_TRUE(
        g_bookmark_file_has_application(list, "file:///home/w/other.txt", "Text Editor", nullptr));
    EXPECT_TRUE(g_bookmark_file_has_application(list, "file:///home/w/other.txt", "Dral", nullptr));
    g_bookmark_file_free(list);
    // What GLib wrote before its first bookmark is kept unchanged.
    EXPECT_TRUE(ReadBytes(List()).startsWith(written.left(written.indexOf("<bookmark "))));
}
#endif
