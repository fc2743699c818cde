#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

void ShiftModified(const QString& path, int seconds) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TProgramFolder::TProgramFolder() {
    EXPECT_TRUE(FDir.isValid());
    // Resolve links (/tmp may be one) so paths compare as the program sees them.
    FFolder = QDir(FDir.path()).canonicalPath();
}

QString TProgramFolder::Path(const QString& name) const {
    return FFolder + u'/' + name;
}

QString TProgramFolder::CopyProgram(const QString& name) const {
    const QString target = Path(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(DRAL_BINARY), target)) << target.toStdString();
    return target;
}

QProcessEnvironment ProgramEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QDir(folder).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    return env;
}

QByteArray SpecifiedDefaultConfigBytes() {
    return ReadBytes(QStringLiteral(DRAL_TEST_DATA "/default-dral.ini"));
}

QByteArray DefaultConfigBytes() {
    return SpecifiedDefaultConfigBytes() +
           "[Spelling]\r\nIgnoreWordsInCapitals=True\r\nSpellAsYouType=True\r\n"
           "UnderlineColor=78B900\r\n\r\n"
           "[Typewriter]\r\nTypingLine=0\r\nTypingLineChosen=50\r\n\r\n"
           "[History]\r\nDailyGoal=0\r\nDailyGoalUnits=Words\r\nGoalInfo=True\r\n\r\n"
           "[Focus]\r\nFocusMode=False\r\nFocusUnit=Paragraph\r\nFocusDimPercent=35\r\n\r\n"
           "[Find]\r\nRegularExpression=False\r\nWrapAround=False\r\nWholeDocument=False\r\n"
           "\r\n";
}

QByteArray CompileCatalogue(const QString& poText, const char* endianness) {
    return CompileCatalogueBytes(poText.toUtf8(), endianness);
}

QByteArray CompileCatalogueBytes(const QByteArray& poBytes, const char* endianness) {
    QTemporaryDir dir;
    const QString po = dir.filePath(QStringLiteral("t.po"));
    const QString mo = dir.filePath(QStringLiteral("t.mo"));
    WriteBytes(po, poBytes);
    QProcess msgfmt;
    msgfmt.start(QStringLiteral(DRAL_MSGFMT),
                 {QStringLiteral("--endianness=") + QLatin1String(endianness), QStringLiteral("-o"),
                  mo, po});
    if (!msgfmt.waitForFinished(30000) || msgfmt.exitCode() != 0) {
        ADD_FAILURE() << "msgfmt failed: " << msgfmt.readAllStandardError().toStdString();
        return {};
    }
    return ReadBytes(mo);
}

QString PoHeader(const QString& charset) {
    return QStringLiteral("msgid \"\"\nmsgstr \"\"\n"
                          "\"MIME-Version: 1.0\\n\"\n"
                          "\"Content-Type: text/plain; charset=%1\\n\"\n"
                          "\"Content-Transfer-Encoding: 8bit\\n\"\n\n")
        .arg(charset);
}

QString BuiltCatalogue(const QString& language) {
    return QStringLiteral(DRAL_CATALOGUE_DIR "/") + language + QStringLiteral(".lang");
}

std::unique_ptr<TMount> TMount::SmallDisk(const QString& folder, const QString& size) {
    QDir().mkpath(folder);
    if (Run({"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}))
        return std::unique_ptr<TMount>(new TMount(folder));
    return nullptr;
}

std::unique_ptr<TMount> TMount::ReadOnly(const QString& folder) {
    if (!Run({"--bind", folder, folder}))
        return nullptr;
    auto mount = std::unique_ptr<TMount>(new TMount(folder));
    if (!Run({"-o", "remount,bind,ro", folder}))
        return nullptr;
    return mount;
}

TMount::~TMount() {
    QProcess::execute("umount", {FFolder});
}

bool TMount::Run(const QStringList& arguments) {
    QProcess mount;
    mount.start("mount", arguments);
    return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
           mount.exitCode() == 0;
}
