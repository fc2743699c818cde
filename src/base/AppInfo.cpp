/*
 * Keeps one process-wide record of the program's own path, folder, file name and short version,
 * made by InitAppInfo and dropped by DoneAppInfo; AppInfo asserts that it exists. The self-update
 * steps read it: a copy started under the patched prefix copies its own file over the unprefixed
 * name and returns that path, and the program deletes any prefixed copy left beside it.
 */
#include "base/AppInfo.h"

#include "base/FileUtils.h"

#include <QFileInfo>
#include <memory>

const QString PatchedPrefix = QStringLiteral("__patched_");

namespace {
std::unique_ptr<TAppInfo> appInfo;
}

TAppInfo::TAppInfo(const QString& programPath, const QString& fullVersion) {
    const QFileInfo info(programPath);
    ProgramPath = info.absoluteFilePath();
    ProgramFolder = info.absolutePath();
    // The trailing slash lets the update steps below join a folder and a name by plain
    // concatenation.
    if (!ProgramFolder.endsWith(u'/'))
        ProgramFolder += u'/';
    ProgramFileName = info.fileName();
    ShortVersion = ShortVersionOf(fullVersion);
}

QString ShortVersionOf(const QString& fullVersion) {
    const qsizetype dot = fullVersion.lastIndexOf(u'.');
    // A version without any dot is returned whole, so "2" gives "2".
    return dot < 0 ? fullVersion : fullVersion.left(dot);
}

const TAppInfo& AppInfo() {
    Q_ASSERT(appInfo);
    return *appInfo;
}

void InitAppInfo(const QString& programPath, const QString& fullVersion) {
    appInfo = std::make_unique<TAppInfo>(programPath, fullVersion);
}

void DoneAppInfo() {
    appInfo.reset();
}

QString ReplaceProgramFile(const TAppInfo& info) {
    if (!StartsWith(info.ProgramFileName, PatchedPrefix))
        return QString();
    const QString target =
        info.ProgramFolder + DropFirst(info.ProgramFileName, PatchedPrefix.size());
    CopyFileTo(info.ProgramPath, target, false); // a failed copy is not reported
    return target;
}

bool DeleteLeftoverCopy(const TAppInfo& info, int maxWaitMs) {
    // Named after this program's own file: "/opt/x/dral" looks for "/opt/x/__patched_dral".
    const QString leftover = info.ProgramFolder + PatchedPrefix + info.ProgramFileName;
    if (!QFileInfo::exists(leftover))
        return true;
    return DeleteFileForced(leftover, true, maxWaitMs);
}
