/*
 * Builds the recovery offer: a question label, a hidden warning label and three buttons that start
 * disabled, are never default and take the focus only by Tab. Each time the dialog is shown, it
 * centres itself on its screen and, while still unarmed, starts a single-shot timer of ArmDelayMs
 * whose timeout calls Arm to enable the buttons. The overridden done drops every result while
 * unarmed, including the rejection that Escape or closing produces. SetOffer fills the question
 * and warning, and TranslateForm refills the translated texts whenever the language changes.
 */
#include "shell/FormRecovery.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TfrmRecovery::TfrmRecovery(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setTextFormat(Qt::PlainText); // a path is never markup
    lblQuestion->setWordWrap(true);
    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setTextFormat(Qt::PlainText);
    lblWarning->setWordWrap(true);
    lblWarning->hide();
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    const auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        // Enter answers nothing; a button is pressed only when Tab reached it.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        // Disabled until Arm, so neither a click nor Tab followed by Space can press a button
        // before the delay ends.
        button->setEnabled(false);
        return button;
    };
    btnOpen = makeButton("btnOpen");
    btnKeep = makeButton("btnKeep");
    btnDiscard = makeButton("btnDiscard");
    // Each button ends the dialog through the overridden done, so the armed check covers these
    // results too.
    connect(btnOpen, &QPushButton::clicked, this, [this] { done(Open); });
    connect(btnKeep, &QPushButton::clicked, this, [this] { done(Keep); });
    connect(btnDiscard, &QPushButton::clicked, this, [this] { done(Discard); });

    auto* text = new QVBoxLayout;
    text->addWidget(lblQuestion);
    text->addWidget(lblWarning);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnKeep);
    buttons->addStretch(1);
    buttons->addWidget(btnDiscard);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The dialog holds the focus, so that typed keys reach no button.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    FArmTimer = new QTimer(this);
    FArmTimer->setObjectName(QStringLiteral("arm"));
    FArmTimer->setSingleShot(true);
    // The delay runs once per arming: single-shot, ArmDelayMs long.
    FArmTimer->setInterval(ArmDelayMs);
    connect(FArmTimer, &QTimer::timeout, this, &TfrmRecovery::Arm);
    TranslateForm();
    resize(520, 10);
}

void TfrmRecovery::TranslateForm() {
    setWindowTitle(tr("Recovered text"));
    btnOpen->setText(tr("Open the recovered text"));
    btnKeep->setText(tr("Keep it for the next start"));
    btnDiscard->setText(tr("Discard the recovered text"));
}

void TfrmRecovery::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TfrmRecovery::SetOffer(const QString& question, bool incomplete) {
    lblQuestion->setText(question);
    lblWarning->setText(incomplete ? tr("Warning: this recovery copy is incomplete: its end or "
                                        "part of it is missing. Opening it shows what could be "
                                        "read.")
                                   : QString());
    // The label is hidden whenever the copy is complete, so it takes no room in the layout.
    lblWarning->setVisible(incomplete);
}

void TfrmRecovery::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the screen, whether or not the window behind is up yet.
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen the dialog stays where it is; adjustSize comes first so that the frame is
    // measured at its final size before it is centred.
    if (screen) {
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    // The focus returns to the dialog on every show, so no button holds it.
    setFocus();
    // Once armed, a later show neither disarms the dialog nor restarts the delay.
    if (!FArmed)
        FArmTimer->start();
}

void TfrmRecovery::Arm() {
    FArmed = true;
    for (QPushButton* button : {btnOpen, btnKeep, btnDiscard})
        button->setEnabled(true);
}

// accept, reject (Escape and closing) and the button results all end in done, so this one check
// catches every way of answering.
void TfrmRecovery::done(int result) {
    // Keys and clicks in the first second are not taken as answers.
    if (!FArmed)
        return;
    QDialog::done(result);
}
