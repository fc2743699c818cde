#pragma once

// A one-line question: the caller sets the caption and the edit's text,
// runs the box modally and reads the edit's text after OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

// What every dialog needs to stay usable on a small or scaled screen.

// Gives the window the size wanted, as far as the available part of its screen
// allows, and puts it in the middle of that part.
void FitOnScreen(QWidget* window, QSize wanted);
// The width a window needs so that the desktop can show its whole title in the
// title bar, as far as the screen allows.
int TitleWidth(const QWidget* window);
// Keeps the window at least TitleWidth wide whenever it is shown or its title
// changes (an event filter owned by the window).
void KeepTitleInView(QWidget* window);

class TfrmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputBox(QWidget* parent = nullptr);

    QLineEdit* edContent;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RetranslateUi();
};
