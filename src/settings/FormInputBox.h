#pragma once

// A one-line question: the caller sets the caption and the edit's text,
// runs the box modally and reads the edit's text after OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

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
