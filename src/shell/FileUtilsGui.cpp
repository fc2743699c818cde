/*
 * GUI file helpers. They start programs or open files through the desktop, ask for file names and
 * colours through Questions() and return absolute paths, and report whether Ctrl or Shift is down.
 * Tests can replace the real key state.
 */
#include "shell/FileUtilsGui.h"

#include "base/FileUtils.h"
#include "shell/Questions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace {
// When set, this replaces the real modifier query; nullopt goes back to the keyboard.
std::optional<Qt::KeyboardModifiers> keyStateForTesting;

QString DefaultFileTypes() {
    return QCoreApplication::translate("FileUtils", "Text files (*.txt)|*.txt|All files (*.*)|*.*");
}

Qt::KeyboardModifiers KeyState() {
    return keyStateForTesting ? *keyStateForTesting : QGuiApplication::queryKeyboardModifiers();
}
} // namespace

bool ShellRun(const QString& fileName, const QString& parameters, const QString& folder,
              int showMode) {
    Q_UNUSED(showMode); // windows of started programs are always shown normally here
    const QFileInfo info(fileName);
    // An executable regular file is started detached, with its parameters split at spaces and
    // empty parts dropped, so "a  b" gives two arguments. Anything else is opened through the
    // desktop, with relative names taken against folder.
    if (info.isFile() && info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(),
                                       parameters.split(u' ', Qt::SkipEmptyParts), folder);
    }
    return QDesktopServices::openUrl(QUrl::fromUserInput(fileName, folder, QUrl::AssumeLocalFile));
}

bool ShellOpen(const QString& fileOrAddress) {
    return QDesktopServices::openUrl(
        QUrl::fromUserInput(fileOrAddress, QString(), QUrl::AssumeLocalFile));
}

bool AskSaveFileName(const QString& title, QString& fileName, const QString& defaultExt,
                     const QString& startFolder, const QString& fileTypes) {
    // An empty defaultExt means "txt".
    const QString suffix = defaultExt.isEmpty() ? QStringLiteral("txt") : defaultExt;
    QString name = fileName;
    if (!Questions().AskSaveFileName(
            title, name, suffix, startFolder,
            FileTypesToFilter(fileTypes.isEmpty() ? DefaultFileTypes() : fileTypes)))
        return false;
    // A typed name without an extension gets the default one.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.'))
        name += u'.' + suffix;
    // A relative name is made absolute against the current directory.
    fileName = QFileInfo(name).absoluteFilePath();
    return true;
}

bool AskOpenFile(const QString& title, QString& fileName, const QString& defaultExt,
                 const QString& startFolder, const QString& fileTypes) {
    QString name;
    if (!Questions().AskOpenFile(
            title, name, defaultExt.isEmpty() ? QStringLiteral("txt") : defaultExt, startFolder,
            FileTypesToFilter(fileTypes.isEmpty() ? DefaultFileTypes() : fileTypes)))
        return false;
    // fileName changes only when the writer accepts the dialog.
    fileName = QFileInfo(name).absoluteFilePath();
    return true;
}

bool AskColor(unsigned& color) {
    return Questions().AskColor(color);
}

bool IsCtrlDown() {
    return KeyState() & Qt::ControlModifier;
}

bool IsShiftDown() {
    return KeyState() & Qt::ShiftModifier;
}

void SetKeyStateForTesting(std::optional<Qt::KeyboardModifiers> modifiers) {
    keyStateForTesting = modifiers;
}
