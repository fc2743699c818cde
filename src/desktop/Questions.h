#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

// Every question the program asks the writer goes through here: message boxes,
// the file choosers, the colour chooser and the program's own modal dialogs.
// Tests install a scripted implementation that answers without a modal loop.
class TQuestions {
public:
    virtual ~TQuestions() = default;

    virtual QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
    // The same with a title of its own (the others bear the program's name).
    virtual QMessageBox::StandardButton AskTitled(const QString& title, QMessageBox::Icon icon,
                                                  const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
        (void)title;
        return Ask(icon, text, buttons, defaultButton);
    }
    // fileName is in and out; filter is in the toolkit's form. True when confirmed.
    virtual bool AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                                 const QString& folder, const QString& filter) = 0;
    virtual bool AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                             const QString& folder, const QString& filter) = 0;
    // color is 0x00BBGGRR, in and out.
    virtual bool AskColor(unsigned& color) = 0;
    // Runs one of the program's modal dialogs; gives its result code.
    virtual int Exec(QDialog& dialog) = 0;
};

// The real thing: the toolkit's message boxes and choosers. Keys typed before
// a box, chooser or dialog shows (the writer typing on after Ctrl+S) are
// dropped, never delivered to it; keys pressed once it is up are.
class TQtQuestions : public TQuestions {
public:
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

// The questions in use; the toolkit's unless a test has put others in place.
// Every question asked through it counts as open until it is answered.
TQuestions& Questions();
// How many questions are open at this moment (a question asked while another
// is open, from a timer in its event loop, counts twice). The auto-save waits
// while any is open.
int OpenQuestions();
// Puts questions in place (not owned); nullptr goes back to the toolkit's.
void SetQuestions(TQuestions* questions);

// The window that owns message boxes and choosers (the main window once it exists).
void SetQuestionsParent(QWidget* parent);
QWidget* QuestionsParent();

// Shorthands for the common boxes.
void ShowMessage(const QString& text);
void ShowError(const QString& text);
