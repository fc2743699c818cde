#pragma once

#include <QString>

// Where the program finds and keeps the files it has beside itself.
//
// A portable copy (run from the build folder or an unpacked archive) keeps
// everything beside the program: configuration, catalogues, dictionaries,
// replacement sounds. An installed copy reads its data from
// "<prefix>/share/dral/" and keeps what the user adds or the program writes in
// the user's configuration folder, since the program's folder is shared by
// every user (and writable to root, who must not scatter files in /usr/bin).

// True for an installed copy: the program sits in a folder named "bin" with
// "../share/dral/" beside it, or in a folder that cannot be written.
// programFolder may end with "/" or not.
bool IsInstalledCopy(const QString& programFolder);

// "<prefix>/share/dral/" beside a program folder "<prefix>/bin/" (ends with "/").
QString InstalledDataFolder(const QString& programFolder);

// The user's configuration folder of Dral: $XDG_CONFIG_HOME/dral/, or
// ~/.config/dral/ when the variable is unset or not an absolute path (ends with "/").
QString UserConfigFolder();

// The folder of the files a user puts beside the program and of those the
// program writes there: the program folder of a portable copy, else
// UserConfigFolder(). Ends with "/".
QString UserFilesFolder(const QString& programFolder);
