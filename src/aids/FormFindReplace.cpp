/*
 * Builds the modeless Find dialog or, when replacing is set, the Replace dialog, and hands each
 * button press to the owner through the On… callbacks; the dialog itself never searches. The
 * Replace-only widgets are created only for the Replace dialog and otherwise stay null, so every
 * method that touches them tests for that first. UpdateButtons compiles a TSearchPattern from the
 * find text and the current options on every edit or relevant toggle. It enables the search
 * buttons only for a valid pattern and shows the pattern's error text, refitting the dialog's
 * fixed height whenever that text appears, disappears or changes. Options and Choices read the
 * widgets' current state on demand.
 */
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

// Only the find row, the options, the direction and Find Next and Cancel exist in both dialogs;
// everything built under FReplacing stays nullptr in the Find dialog.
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
    chkRegularExpression = new QCheckBox(this);
    chkWrapAround = new QCheckBox(this);
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblError->hide();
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
    // Without this, Cancel would take over Enter while it has the focus, and Enter should keep
    // meaning Find Next.
    btnCancel->setAutoDefault(false);
    // The owner may not have set a callback yet; the click then does nothing.
    connect(btnFindNext, &QPushButton::clicked, this, [this] {
        if (OnFindNext)
            OnFindNext();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(lblFind, 0, 0);
    fields->addWidget(edFind, 0, 1);
    // The Replace row, its two buttons and the scope box are created only here, so in the Find
    // dialog their pointers keep their nullptr defaults.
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
        chkWholeDocument = new QCheckBox(this);
    }

    auto* options = new QVBoxLayout;
    options->addWidget(chkWholeWord);
    options->addWidget(chkMatchCase);
    options->addWidget(chkRegularExpression);
    options->addWidget(chkWrapAround);
    if (FReplacing)
        options->addWidget(chkWholeDocument);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    lower->addWidget(FDirection);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(lower);
    left->addWidget(lblError);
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
    // Nor while the regular expression does not compile.
    connect(edFind, &QLineEdit::textChanged, this, &TfrmFindReplace::UpdateButtons);
    // These are the boxes that Options() reads and that change the pattern; wrap around does not
    // feed the pattern, so it does not need to recheck the buttons.
    for (QCheckBox* box : {chkRegularExpression, chkMatchCase, chkWholeWord})
        connect(box, &QCheckBox::toggled, this, &TfrmFindReplace::UpdateButtons);
    // These three are the fields of TFindChoices; chkWholeDocument is nullptr in the Find dialog,
    // hence the test. Regular expression is connected in both loops, so it rechecks the buttons
    // and also reports a changed choice.
    for (QCheckBox* box : {chkRegularExpression, chkWrapAround, chkWholeDocument}) {
        if (box)
            connect(box, &QCheckBox::toggled, this, [this] {
                if (OnChoicesChanged)
                    OnChoicesChanged();
            });
    }
    // Run once at the start so that the buttons begin disabled for the empty find box. The height
    // is fixed only after Retranslate, so that the size hint includes the translated labels; the
    // width stays free.
    UpdateButtons();
    Retranslate();
    setFixedHeight(sizeHint().height());
}

void TfrmFindReplace::Retranslate() {
    setWindowTitle(FReplacing ? tr("Replace") : tr("Find"));
    lblFind->setText(tr("Fi&nd what:"));
    chkWholeWord->setText(tr("Match &whole word only"));
    chkMatchCase->setText(tr("Match &case"));
    chkRegularExpression->setText(tr("Regular e&xpression"));
    chkWrapAround->setText(tr("Wrap ar&ound"));
    FDirection->setTitle(tr("Direction"));
    rbUp->setText(tr("&Up"));
    rbDown->setText(tr("&Down"));
    btnFindNext->setText(tr("&Find Next"));
    btnCancel->setText(tr("Cancel"));
    if (FReplacing) {
        lblReplace->setText(tr("Re&place with:"));
        btnReplace->setText(tr("&Replace"));
        btnReplaceAll->setText(tr("Replace &All"));
        chkWholeDocument->setText(tr("W&hole document"));
        chkWholeDocument->setToolTip(tr("Replace All replaces in the whole document, not only "
                                        "from the selection on"));
    }
}

void TfrmFindReplace::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        UpdateButtons(); // the error in the new language
    }
}

void TfrmFindReplace::UpdateButtons() {
    // A fresh pattern is built on every call from the box's text and the current options, so its
    // validity and error always match what is shown.
    const TSearchPattern pattern(edFind->text(), Options());
    const QString error = pattern.ErrorText();
    const bool any = pattern.IsValid();
    // The layout is redone only when the error text or its visibility differs from what is shown,
    // not on every keystroke.
    if (error != lblError->text() || lblError->isHidden() != error.isEmpty()) {
        lblError->setText(error);
        lblError->setVisible(!error.isEmpty());
        // Measured anew (the inner layouts too): room for the error, or none.
        layout()->activate();
        setFixedHeight(sizeHint().height());
    }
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
    // The Find dialog has no replace box, so it returns an empty string.
    return edReplace ? edReplace->text() : QString();
}

TSearchOptions TfrmFindReplace::Options() const {
    TSearchOptions options;
    // Down unless Up is checked, so the direction is down if neither radio button is checked.
    options.Down = !rbUp->isChecked();
    options.MatchCase = chkMatchCase->isChecked();
    options.WholeWord = chkWholeWord->isChecked();
    options.RegularExpression = chkRegularExpression->isChecked();
    return options;
}

TFindChoices TfrmFindReplace::Choices() const {
    TFindChoices choices;
    choices.RegularExpression = chkRegularExpression->isChecked();
    choices.WrapAround = chkWrapAround->isChecked();
    // Always false in the Find dialog, which has no scope box.
    choices.WholeDocument = chkWholeDocument && chkWholeDocument->isChecked();
    return choices;
}

void TfrmFindReplace::SetChoices(const TFindChoices& choices) {
    chkRegularExpression->setChecked(choices.RegularExpression);
    chkWrapAround->setChecked(choices.WrapAround);
    // The Find dialog ignores the remembered scope, but it keeps the other two choices.
    if (chkWholeDocument)
        chkWholeDocument->setChecked(choices.WholeDocument);
}
