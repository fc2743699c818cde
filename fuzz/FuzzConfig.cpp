// The configuration file: any file reads without a crash, and the settings
// model reads it and writes it back so that a second round changes nothing.
#include "FuzzSupport.h"
#include "base/Errors.h"
#include "settings/Settings.h"
#include "settings/SuperIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every input is written and read back several times, and the settings are
// saved with a flush to the disk each time: on a disk those flushes, not the
// code under test, take most of the time. A folder in memory (tmpfs) gives
// the same files and calls without waiting for the disk.
QString WorkFolderTemplate() {
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString base =
        memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + QStringLiteral("/dral-fuzz-config-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir(WorkFolderTemplate());
    static const bool ready = [] {
        InitConfigStore(dir.filePath(QStringLiteral("dral")));
        return true;
    }();
    (void)ready;
    const QString path = ConfigFilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(Bytes(data, size));
    }

    // The store's typed reads, on every section a settings file has.
    {
        TSuperIniFile ini(path);
        TFontValue font;
        for (const char* section : {"Theme", "Layout", "Defaults", "AutoSave", "Misc", "Statistics",
                                    "RecentFiles", "Alarms", "Status"}) {
            ini.Section = QString::fromLatin1(section);
            ini.ReadText(QStringLiteral("Language"), {});
            ini.ReadInt(QStringLiteral("WidthExact"), 900);
            ini.ReadFlag(QStringLiteral("InfoVisible"), true);
            ini.ReadColor(QStringLiteral("MainBackgroundColor"), 0);
            ini.ReadFloat(QStringLiteral("LineSpacing"), 1.1);
            ini.ReadEnum(QStringLiteral("WidthStyle"), WidthStyleType(), {}, 0);
            ini.ReadFont(font, QStringLiteral("MainFont"),
                         QStringLiteral("Courier New:12:[]:D0A000"));
            ini.ReadPath(QStringLiteral("EditingFilename"), {});
        }
    }

    try {
        TSettings first;
        first.Load(); // reads, then writes the file again
        const QByteArray written = ReadAll(path);
        TSettings second;
        second.Load();
        FUZZ_CHECK(ReadAll(path) == written);
    } catch (const EDralError&) {
        // A file that cannot be written is reported to the user; not a fault here.
    }
    return 0;
}
