/*
 * Links the program's file choosers and desktop launching to the toolkit. The choosers go through
 * Questions(), which runs the dialogs, and give back absolute paths, and "Description|pattern"
 * type lists become Qt filters through FileTypesToFilter. ShellRun starts an executable file as a
 * detached process and hands anything else to the desktop's handler.
 */
#include "desktop/FileUtilsGui.h"

#include "base/FileUtils.h"
#include "desktop/Questions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

QString DefaultFileTypes() {
    return QCoreApplication::translate("FileUtils", "Text files (*.txt)|*.txt|All files (*.*)|*.*");
}

} // namespace

bool ShellRun(const QString& fileName, const QString& parameters, const QString& folder) {
    const QFileInfo info(fileName);
    // Only an existing executable regular file is started; folders, other files and addresses go
    // to the desktop handler.
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(),
                                       parameters.split(u' ', Qt::SkipEmptyParts), folder);
    }
    // A relative name is resolved against folder, and AssumeLocalFile reads the input as a file
    // path even where it could be an address.
    return QDesktopServices::openUrl(QUrl::fromUserInput(fileName, folder, QUrl::AssumeLocalFile));
}

bool ShellOpen(const QString& fileOrAddress) {
    return QDesktopServices::openUrl(
        QUrl::fromUserInput(fileOrAddress, QString(), QUrl::AssumeLocalFile));
}

bool AskSaveFileName(const QString& title, QString& fileName, const QString& defaultExt,
                     const QString& startFolder, const QString& fileTypes) {
    const QString suffix = defaultExt.isEmpty() ? QStringLiteral("txt") : defaultExt;
    const QString filter = FileTypesToFilter(fileTypes.isEmpty() ? DefaultFileTypes() : fileTypes);
    QString name = fileName;
    // Repeats until the user cancels, which gives false, or picks a name that is new, is a folder
    // or is confirmed for replacement.
    for (;;) {
        if (!Questions().AskSaveFileName(title, name, suffix, startFolder, filter))
            return false;
        // A typed name without an extension gets the default one.
        if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.'))
            name += u'.' + suffix;
        // Made absolute before the existence check, so the question and the name given back refer
        // to the same file.
        name = QFileInfo(name).absoluteFilePath();
        // The question about replacing a file is asked here, about the final
        // name; the chooser's own is off (it may come before the extension).
        const QFileInfo target(name);
        if (!target.exists() || target.isDir() ||
            Questions().Ask(
                QMessageBox::Warning,
                QCoreApplication::translate(
                    "FileUtils", "The file \"%1\" already exists. Do you want to replace it?")
                    .arg(name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            break;
        // No: back to the chooser, with the name given.
    }
    fileName = name;
    return true;
}

bool AskOpenFile(const QString& title, QString& fileName, const QString& defaultExt,
                 const QString& startFolder, const QString& fileTypes) {
    QString name;
    if (!Questions().AskOpenFile(
            title, name, defaultExt.isEmpty() ? QStringLiteral("txt") : defaultExt, startFolder,
            FileTypesToFilter(fileTypes.isEmpty() ? DefaultFileTypes() : fileTypes)))
        return false;
    // Absolute, as in the save chooser; on cancel fileName stays unchanged, since the chooser
    // fills a local.
    fileName = QFileInfo(name).absoluteFilePath();
    return true;
}

bool AskColor(unsigned& color) {
    return Questions().AskColor(color);
}
