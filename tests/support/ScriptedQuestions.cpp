#include "ScriptedQuestions.h"

#include <QDialog>
#include <gtest/gtest.h>

TScriptedQuestions::TScriptedQuestions() {
    SetQuestions(this);
}

TScriptedQuestions::~TScriptedQuestions() {
    SetQuestions(nullptr);
}

QMessageBox::StandardButton TScriptedQuestions::Ask(QMessageBox::Icon, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton) {
    Asked << text;
    if (Buttons.empty()) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    const auto answer = Buttons.front();
    Buttons.pop_front();
    return answer;
}

QMessageBox::StandardButton
TScriptedQuestions::AskTitled(const QString& title, QMessageBox::Icon icon, const QString& text,
                              QMessageBox::StandardButtons buttons,
                              QMessageBox::StandardButton defaultButton) {
    Titles << title;
    return Ask(icon, text, buttons, defaultButton);
}

bool TScriptedQuestions::AskSaveFileName(const QString& title, QString& fileName, const QString&,
                                         const QString&, const QString& filter) {
    FileTitles << title;
    FileFilters << filter;
    FileNamesOffered << fileName;
    if (SaveFiles.empty()) {
        ADD_FAILURE() << "unexpected save chooser: " << title.toStdString();
        return false;
    }
    const FileAnswer answer = SaveFiles.front();
    SaveFiles.pop_front();
    if (answer.Confirm)
        fileName = answer.FileName;
    return answer.Confirm;
}

bool TScriptedQuestions::AskOpenFile(const QString& title, QString& fileName, const QString&,
                                     const QString&, const QString& filter) {
    FileTitles << title;
    FileFilters << filter;
    if (OpenFiles.empty()) {
        ADD_FAILURE() << "unexpected open chooser: " << title.toStdString();
        return false;
    }
    const FileAnswer answer = OpenFiles.front();
    OpenFiles.pop_front();
    if (answer.Confirm)
        fileName = answer.FileName;
    return answer.Confirm;
}

bool TScriptedQuestions::AskColor(unsigned& color) {
    if (Colors.empty()) {
        ADD_FAILURE() << "unexpected colour chooser";
        return false;
    }
    const auto answer = Colors.front();
    Colors.pop_front();
    if (answer.first)
        color = answer.second;
    return answer.first;
}

int TScriptedQuestions::Exec(QDialog& dialog) {
    if (Dialogs.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.metaObject()->className();
        return QDialog::Rejected;
    }
    auto handler = std::move(Dialogs.front());
    Dialogs.pop_front();
    return handler(dialog);
}
