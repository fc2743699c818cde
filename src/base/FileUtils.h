#pragma once

#include <QFileDevice>
#include <QString>
#include <optional>

// Small helpers for files and strings, without windows. No state.
// The desktop half (choosers, shell, keyboard) is in shell/FileUtilsGui.h.

// Returns once ms milliseconds have passed, serving the application's pending
// events meanwhile.
void WaitProcessing(unsigned ms);

// True when text begins with prefix (exact, case-sensitive); an empty prefix gives true.
bool StartsWith(const QString& text, const QString& prefix);
// The text without its first n characters.
QString DropFirst(const QString& text, int n);
// The text without its last n characters.
QString DropLast(const QString& text, int n);

// Deletes a file. With retry, keeps trying (making the file writable, waiting
// 10 ms while serving events) until it is gone or maxWaitMs have passed.
// True when the file is gone.
bool DeleteFileForced(const QString& fileName, bool retry, int maxWaitMs = 10000);
// Copies a file, keeping its permissions (the run bit among them). With
// failIfExists an existing target makes it fail; otherwise the target is
// replaced in one step, so that it is never left half-written.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists);

// Writes a whole file in one step: the bytes go to a temporary file beside it,
// which replaces the file only once everything is on disk, so a full disk or a
// crash never leaves a half-written file. False, with the system's reason in
// *error, when it cannot.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Replaces accented Latin letters by plain ones (Página gives Pagina).
QString FoldAccents(const QString& text);

// Creates a new, empty, uniquely named file with the prefix "~" in the
// system's folder for temporary files and gives its full name. Throws
// EDralError with the system's reason when it cannot.
QString MakeTempFileName();
// Writes the bytes of the resource ":/type/name" to fileName. On any failure
// nothing is left behind and nothing is reported.
void SaveResourceToFile(const QString& resourceName, const QString& resourceType,
                        const QString& fileName);

// The file-type list of the choosers converted to the toolkit's filter form:
// "Text files (*.txt)|*.txt|All files (*.*)|*.*" gives
// "Text files (*.txt);;All files (*)".
QString FileTypesToFilter(const QString& fileTypes);
