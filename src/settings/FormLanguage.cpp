/*
 * Builds a modal tool window with a fixed-choice language list above right-aligned OK and Cancel
 * buttons, which accept or reject the dialog. The caller fills the list and reads the choice
 * afterwards.
 */
#include "settings/FormLanguage.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLanguage::TfrmLanguage(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    cbLanguages = new QComboBox(this); // not editable: pick only
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbLanguages);
    layout->addStretch(1);
    layout->addLayout(buttons);
    TranslateForm();
    resize(231, 86);
}

void TfrmLanguage::TranslateForm() {
    setWindowTitle(tr("Select language"));
    btnOK->setText(tr("OK"));
    btnCancel->setText(tr("Cancel"));
}

void TfrmLanguage::changeEvent(QEvent* event) {
    // Retranslating on LanguageChange keeps the title and captions in the newly installed language
    // while the dialog is open.
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}
