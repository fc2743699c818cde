#pragma once

#include "QtPrinters.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Reads or writes a whole file; failures fail the test.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// A fresh program folder for one test, removed afterwards.
class TProgramFolder {
public:
    TProgramFolder();
    // Full path of a file in the folder.
    QString Path(const QString& name) const;
    // Copies the built program into the folder under the given name; gives its path.
    QString CopyProgram(const QString& name = QStringLiteral("dral")) const;
    const QString& Folder() const { return FFolder; }

private:
    QTemporaryDir FDir;
    QString FFolder;
};

// The environment for starting the built program in tests: offscreen, silent,
// with its own runtime and configuration folders inside the given folder.
QProcessEnvironment ProgramEnvironment(const QString& folder);
