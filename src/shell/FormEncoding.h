#pragma once

#include "settings/Settings.h"

#include <QDialog>

class QComboBox;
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
};
