#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

QByteArray DefaultConfigBytes() {
    return ReadBytes(QStringLiteral(DRAL_TEST_DATA "/default-dral.ini"));
}
