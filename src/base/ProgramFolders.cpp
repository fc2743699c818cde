/*
 * Decides where a copy of the program reads its data and keeps user files: a portable copy uses
 * its own folder, an installed one the XDG configuration folder. Every folder returned ends with a
 * slash.
 */
#include "base/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString InstalledDataFolder(const QString& programFolder) {
    // cleanPath folds the "..": "/usr/bin" becomes "/usr/bin/../share/dral" and then
    // "/usr/share/dral/".
    return QDir::cleanPath(WithSlash(programFolder) + QStringLiteral("../share/dral")) + u'/';
}

bool IsInstalledCopy(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    // A missing or read-only program folder counts as installed, so user files then go to
    // UserConfigFolder().
    if (!folder.isDir() || !folder.isWritable())
        return true;
    return QDir(programFolder).dirName() == QStringLiteral("bin") &&
           QFileInfo(InstalledDataFolder(programFolder)).isDir();
}

QString UserConfigFolder() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                             ? QDir::cleanPath(xdg)
                             : QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(home) + QStringLiteral("dral/");
}

QString UserFilesFolder(const QString& programFolder) {
    return IsInstalledCopy(programFolder) ? UserConfigFolder() : WithSlash(programFolder);
}
