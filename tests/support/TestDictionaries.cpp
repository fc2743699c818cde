#include "TestDictionaries.h"

#include "aids/SpellDictionaries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// bootstrap installs en_US there; every other dictionary of the machine stays out.
const QString RealSystemFolder = QStringLiteral("/usr/share/hunspell/");

} // namespace

QString TestSystemDictionaryFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = QDir(dir.path()).canonicalPath() + QStringLiteral("/hunspell/");
        QDir().mkpath(path);
        for (const char* file : {"en_US.aff", "en_US.dic"}) {
            if (!QFile::copy(RealSystemFolder + QLatin1String(file), path + QLatin1String(file)))
                ADD_FAILURE() << "cannot copy the system's " << file << " to "
                              << path.toStdString();
        }
        return path;
    }();
    return folder;
}

void UseTestSystemDictionaries() {
    SetSystemDictionaryFoldersForTesting(QStringList{TestSystemDictionaryFolder()});
}
