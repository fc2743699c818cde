/*
 * Builds the "File format" dialog around two combo boxes whose item indexes equal the
 * TTextEncoding and TTextLineEnding values, so SetFormat and the getters convert directly between
 * index and enum. All texts are set in TranslateForm, which runs again on each LanguageChange.
 */
#include "shell/FormEncoding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEncoding::TfrmEncoding(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    // Items in the order of TTextEncoding and TTextLineEnding.
    cbEncoding = new QComboBox(this);
    // Empty items, named later by TranslateForm; their number and order must match the enum values
    // it indexes with.
    cbEncoding->addItems({QString(), QString()});
    cbLineEnding = new QComboBox(this);
    cbLineEnding->addItems({QString(), QString(), QString()});

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    // The default button, so Enter accepts the dialog.
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FEncodingLabel = new QLabel(this);
    FLineEndingLabel = new QLabel(this);
    auto* form = new QFormLayout;
    form->addRow(FEncodingLabel, cbEncoding);
    form->addRow(FLineEndingLabel, cbLineEnding);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // TranslateForm runs only here, after every widget it sets a text on exists.
    TranslateForm();
    resize(188, 98);
}

void TfrmEncoding::TranslateForm() {
    setWindowTitle(tr("File format"));
    cbEncoding->setItemText(teUTF8, tr("UTF-8"));
    cbEncoding->setItemText(teANSI, tr("ANSI"));
    cbLineEnding->setItemText(tleUnix, tr("Unix"));
    cbLineEnding->setItemText(tleDOS, tr("DOS"));
    cbLineEnding->setItemText(tleMac, tr("Mac"));
    btnOK->setText(tr("Change"));
    btnCancel->setText(tr("Cancel"));
    FEncodingLabel->setText(tr("Encoding"));
    FLineEndingLabel->setText(tr("Line endings"));
}

void TfrmEncoding::changeEvent(QEvent* event) {
    // The texts are re-translated before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TfrmEncoding::SetFormat(TTextEncoding encoding, TTextLineEnding lineEnding) {
    cbEncoding->setCurrentIndex(encoding);
    cbLineEnding->setCurrentIndex(lineEnding);
}

TTextEncoding TfrmEncoding::Encoding() const {
    // The current index is cast straight to the enum, which relies on the item order set in the
    // constructor.
    return TTextEncoding(cbEncoding->currentIndex());
}

TTextLineEnding TfrmEncoding::LineEnding() const {
    return TTextLineEnding(cbLineEnding->currentIndex());
}
