#include "aids/FormFindReplace.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFindReplace::TfrmFindReplace(bool replacing, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FReplacing(replacing) {
    setModal(false);
    setSizeGripEnabled(false);

    lblFind = new QLabel(this);
    edFind = new QLineEdit(this);
    lblFind->setBuddy(edFind);
    chkWholeWord = new QCheckBox(this);
    chkMatchCase = new QCheckBox(this);
    FDirection = new QGroupBox(this);
    rbUp = new QRadioButton(FDirection);
    rbDown = new QRadioButton(FDirection);
    rbDown->setChecked(true);
    auto* directionLayout = new QHBoxLayout(FDirection);
    directionLayout->addWidget(rbUp);
    directionLayout->addWidget(rbDown);

    btnFindNext = new QPushButton(this);
    btnFindNext->setDefault(true); // Enter finds the next occurrence
    btnCancel = new QPushButton(this);
    btnCancel->setAutoDefault(false);
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        if (OnFindNext)
            OnFindNext();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblFind, 0, 0);
    fields->addWidget(edFind, 0, 1);
    if (FReplacing) {
        lblReplace = new QLabel(this);
        edReplace = new QLineEdit(this);
        lblReplace->setBuddy(edReplace);
        fields->addWidget(lblReplace, 1, 0);
        fields->addWidget(edReplace, 1, 1);
        btnReplace = new QPushButton(this);
        btnReplaceAll = new QPushButton(this);
        btnReplace->setAutoDefault(false);
        btnReplaceAll->setAutoDefault(false);
        connect(btnReplace, &QPushButton::clicked, this, [this] {
            if (OnReplace)
                OnReplace();
        });
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] {
            if (OnReplaceAll)
                OnReplaceAll();
        });
    }

    auto* options = new QVBoxLayout;
    options->addWidget(chkWholeWord);
    options->addWidget(chkMatchCase);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addWidget(FDirection);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lower);
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnFindNext);
    if (FReplacing) {
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
    }
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // Nothing to search for: the buttons that search stay disabled.
    connect(edFind, &QLineEdit::textChanged, this, &TfrmFindReplace::UpdateButtons);
    UpdateButtons();
    Retranslate();
    setFixedHeight(sizeHint().height());
}

void TfrmFindReplace::Retranslate() {
    setWindowTitle(FReplacing ? tr("Replace") : tr("Find"));
    lblFind->setText(tr("Fi&nd what:"));
    chkWholeWord->setText(tr("Match &whole word only"));
    chkMatchCase->setText(tr("Match &case"));
    FDirection->setTitle(tr("Direction"));
    rbUp->setText(tr("&Up"));
    rbDown->setText(tr("&Down"));
    btnFindNext->setText(tr("&Find Next"));
    btnCancel->setText(tr("Cancel"));
    if (FReplacing) {
        lblReplace->setText(tr("Re&place with:"));
        btnReplace->setText(tr("&Replace"));
        btnReplaceAll->setText(tr("Replace &All"));
    }
}

void TfrmFindReplace::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
}

void TfrmFindReplace::UpdateButtons() {
    const bool any = !edFind->text().isEmpty();
    btnFindNext->setEnabled(any);
    if (FReplacing) {
        btnReplace->setEnabled(any);
        btnReplaceAll->setEnabled(any);
    }
}

QString TfrmFindReplace::FindText() const {
    return edFind->text();
}

void TfrmFindReplace::SetFindText(const QString& text) {
    edFind->setText(text);
}

QString TfrmFindReplace::ReplaceText() const {
    return edReplace ? edReplace->text() : QString();
}

TSearchOptions TfrmFindReplace::Options() const {
    TSearchOptions options;
    options.Down = !rbUp->isChecked();
    options.MatchCase = chkMatchCase->isChecked();
    options.WholeWord = chkWholeWord->isChecked();
    return options;
}
