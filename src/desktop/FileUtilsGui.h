#pragma once

#include <QString>

// The helpers of FileUtils that need the desktop: choosers and shell.

// Starts a program, or opens a document with the desktop's handler, detached
// from this process. parameters are split at blanks; folder may be empty.
bool ShellRun(const QString& fileName, const QString& parameters = QString(),
              const QString& folder = QString());
// Opens a file or an address with the desktop's handler.
bool ShellOpen(const QString& fileOrAddress);

// The file choosers. fileName is in and out; an empty defaultExt means "txt",
// an empty fileTypes the program's text-file list ("Description|pattern|...").
// True when the user confirmed a file, whose full path is then in fileName.
// The Save chooser adds the default extension to a name without one, then asks
// before replacing an existing file of that final name; No goes back to the
// chooser.
bool AskSaveFileName(const QString& title, QString& fileName, const QString& defaultExt = {},
                     const QString& startFolder = {}, const QString& fileTypes = {});
bool AskOpenFile(const QString& title, QString& fileName, const QString& defaultExt = {},
                 const QString& startFolder = {}, const QString& fileTypes = {});
// The colour chooser; color is 0x00BBGGRR, in and out.
bool AskColor(unsigned& color);
