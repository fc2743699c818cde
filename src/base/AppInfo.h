#pragma once

#include <QString>

// What the program knows of its own file: path, folder, name and version.
class TAppInfo {
public:
    // programPath: full path of the running program file; fullVersion: "1.0.2.0".
    TAppInfo(const QString& programPath, const QString& fullVersion);

    QString ProgramPath;
    QString ProgramFolder; // ends with "/"
    QString ProgramFileName;
    QString ShortVersion; // the full version without its last dot-separated part
};

// The full version without its last dot-separated part ("1.0.2.0" gives "1.0.2").
QString ShortVersionOf(const QString& fullVersion);

// The one instance for the run; created first at start, destroyed last.
const TAppInfo& AppInfo();
void InitAppInfo(const QString& programPath, const QString& fullVersion);
void DoneAppInfo();

// An updated copy of the program is started as "__patched_" + the program's
// file name. Started that way, the copy puts itself in place of the program and
// gives the path to start once it has ended; otherwise it gives the empty text.
extern const QString PatchedPrefix;
QString ReplaceProgramFile(const TAppInfo& info);
// Deletes a leftover "__patched_" copy beside the program, retrying while the
// copy that is still ending holds on to its file, for at most maxWaitMs.
// True when no copy is left.
bool DeleteLeftoverCopy(const TAppInfo& info, int maxWaitMs = 10000);
