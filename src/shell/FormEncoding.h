#pragma once

#include "settings/Settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The "File format" dialog: the encoding and line endings a document is written in.
class TfrmEncoding : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEncoding(QWidget* parent = nullptr);

    void SetFormat(TTextEncoding encoding, TTextLineEnding lineEnding);
    TTextEncoding Encoding() const;
    TTextLineEnding LineEnding() const;

    QComboBox* cbEncoding;
    QComboBox* cbLineEnding;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
    QLabel* FEncodingLabel;
    QLabel* FLineEndingLabel;
};
