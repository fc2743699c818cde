#pragma once

#include "QtPrinters.h"
#include "desktop/Questions.h"

#include <QStringList>
#include <deque>
#include <functional>

// Questions answered in advance. Each kind of question takes the next answer
// from its own queue; a question without an answer waiting fails the test and
// gives the negative answer (Cancel, false, Rejected). Every question asked is
// recorded. Installed on construction, removed on destruction.
class TScriptedQuestions : public TQuestions {
public:
    TScriptedQuestions();
    ~TScriptedQuestions() override;

    struct FileAnswer {
        bool Confirm = false;
        QString FileName;
    };

    std::deque<QMessageBox::StandardButton> Buttons;
    std::deque<FileAnswer> SaveFiles;
    std::deque<FileAnswer> OpenFiles;
    std::deque<std::pair<bool, unsigned>> Colors;
    // Handlers for the program's own dialogs: they may fill in the dialog and
    // give its result (QDialog::Accepted or Rejected).
    std::deque<std::function<int(QDialog&)>> Dialogs;

    QStringList Asked;            // texts of the message boxes, in order
    QStringList Titles;           // titles of the boxes that have their own
    QStringList FileTitles;       // titles of the file choosers, in order
    QStringList FileFilters;      // their filters
    QStringList FileNamesOffered; // the names the save chooser started with

    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton AskTitled(const QString& title, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) override;
    bool AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                         const QString& folder, const QString& filter) override;
    bool AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                     const QString& folder, const QString& filter) override;
    bool AskColor(unsigned& color) override;
    int Exec(QDialog& dialog) override;
};
