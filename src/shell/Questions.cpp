/*
 * Routes every dialog the program shows through one TQuestions object. Questions() hands out a
 * counting wrapper that forwards each call to the object set by SetQuestions, or to the built-in
 * Qt questions when none is set. While any call runs, OpenQuestions() stays above zero. The Qt
 * questions show message boxes, file choosers and the colour dialog over the widget given to
 * SetQuestionsParent, and run other dialogs modally with exec.
 */
#include "shell/Questions.h"

#include "settings/FontColor.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace {
TQtQuestions qtQuestions;
TQuestions* current = nullptr;
// A QPointer becomes null once its widget is destroyed, so later dialogs then open without a
// parent instead of over a deleted window.
QPointer<QWidget> parentWidget;
// Nested questions add up: a question asked from inside another raises the count to 2 until the
// inner one returns.
int openQuestions = 0;

// Counts a question as open while it runs.
class TOpenQuestion {
public:
    TOpenQuestion() { ++openQuestions; }
    // The destructor runs on a normal return and on an exception alike, so the count drops either
    // way.
    ~TOpenQuestion() { --openQuestions; }
    TOpenQuestion(const TOpenQuestion&) = delete;
    TOpenQuestion& operator=(const TOpenQuestion&) = delete;
};

// What Questions() gives: passes every question on to the questions in use
// and keeps it counted while it is open.
class TCountingQuestions final : public TQuestions {
public:
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override {
        const TOpenQuestion open;
        return Target().Ask(icon, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton AskTitled(const QString& title, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton) override {
        const TOpenQuestion open;
        return Target().AskTitled(title, icon, text, buttons, defaultButton);
    }
    bool AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                         const QString& folder, const QString& filter) override {
        const TOpenQuestion open;
        return Target().AskSaveFileName(title, fileName, suffix, folder, filter);
    }
    bool AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                     const QString& folder, const QString& filter) override {
        const TOpenQuestion open;
        return Target().AskOpenFile(title, fileName, suffix, folder, filter);
    }
    bool AskColor(unsigned& color) override {
        const TOpenQuestion open;
        return Target().AskColor(color);
    }
    int Exec(QDialog& dialog) override {
        const TOpenQuestion open;
        return Target().Exec(dialog);
    }

private:
    // Looked up on every call, so a SetQuestions call takes effect from the next question on.
    static TQuestions& Target() { return current ? *current : qtQuestions; }
};
TCountingQuestions countingQuestions;

bool RunFileDialog(QFileDialog::AcceptMode mode, const QString& title, QString& fileName,
                   const QString& suffix, const QString& folder, const QString& filter) {
    QFileDialog dialog(parentWidget, title, folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix(suffix);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setFileMode(QFileDialog::AnyFile);
        // The caller asks about replacing a file itself, once the name is
        // final: a chooser may add the default extension after its question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A preset name is offered as the starting choice; an empty one leaves the chooser's own.
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    } else {
        // When opening, only a file that already exists can be accepted.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancel or an empty selection leaves fileName as it was and returns false.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}
} // namespace

QMessageBox::StandardButton TQtQuestions::Ask(QMessageBox::Icon icon, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
    // Every untitled question gets the same fixed window title.
    return AskTitled(QStringLiteral("Dral"), icon, text, buttons, defaultButton);
}

QMessageBox::StandardButton TQtQuestions::AskTitled(const QString& title, QMessageBox::Icon icon,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parentWidget);
    box.setDefaultButton(defaultButton);
    // The exec result is the standard button that ended the box, cast back to the enum.
    return QMessageBox::StandardButton(box.exec());
}

bool TQtQuestions::AskSaveFileName(const QString& title, QString& fileName, const QString& suffix,
                                   const QString& folder, const QString& filter) {
    return RunFileDialog(QFileDialog::AcceptSave, title, fileName, suffix, folder, filter);
}

bool TQtQuestions::AskOpenFile(const QString& title, QString& fileName, const QString& suffix,
                               const QString& folder, const QString& filter) {
    return RunFileDialog(QFileDialog::AcceptOpen, title, fileName, suffix, folder, filter);
}

bool TQtQuestions::AskColor(unsigned& color) {
    // A cancelled colour dialog gives an invalid colour, so color is left unchanged and false is
    // returned.
    const QColor chosen = QColorDialog::getColor(ColorOf(color), parentWidget);
    if (!chosen.isValid())
        return false;
    color = ColorValueOf(chosen);
    return true;
}

int TQtQuestions::Exec(QDialog& dialog) {
    return dialog.exec();
}

TQuestions& Questions() {
    return countingQuestions;
}

int OpenQuestions() {
    return openQuestions;
}

void SetQuestions(TQuestions* questions) {
    current = questions;
}

void SetQuestionsParent(QWidget* parent) {
    parentWidget = parent;
}

QWidget* QuestionsParent() {
    return parentWidget;
}

// Both helpers go through Questions(), so they are counted and can be redirected like any other
// question, with OK as the only answer.
void ShowMessage(const QString& text) {
    Questions().Ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowError(const QString& text) {
    Questions().Ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}
