#pragma once

// The language dialog: a list of the languages found, OK and Cancel.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class TfrmLanguage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLanguage(QWidget* parent = nullptr);

    QComboBox* cbLanguages;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
};
