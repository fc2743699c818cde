#include "shell/FormEncoding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEncoding::TfrmEncoding(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(tr("File format"));
    setModal(true);
    cbEncoding = new QComboBox(this);
    cbEncoding->addItems({tr("UTF-8"), tr("ANSI")});
    cbLineEnding = new QComboBox(this);
    cbLineEnding->addItems({tr("Unix"), tr("DOS"), tr("Mac")});

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(tr("Change"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("Encoding"), cbEncoding);
    form->addRow(tr("Line endings"), cbLineEnding);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(188, 98);
}

void TfrmEncoding::SetFormat(TTextEncoding encoding, TTextLineEnding lineEnding) {
    cbEncoding->setCurrentIndex(encoding);
    cbLineEnding->setCurrentIndex(lineEnding);
}

TTextEncoding TfrmEncoding::Encoding() const {
    return TTextEncoding(cbEncoding->currentIndex());
}

TTextLineEnding TfrmEncoding::LineEnding() const {
    return TTextLineEnding(cbLineEnding->currentIndex());
}
