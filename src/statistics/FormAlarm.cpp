/*
 * Builds a modal alarm dialog whose minutes field, five presets and Set and Stop buttons all close
 * it through done, which rewrites the field as a whole number from 0 to MaxMinutes before the
 * caller reads it. Stop starts enabled only when an alarm is pending; Set and the presets enable
 * it before closing, and done turns it off again when the minutes come to 0.
 */
#include "statistics/FormAlarm.h"

#include "statistics/Alarm.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

TfrmAlarm::TfrmAlarm(int minutes, bool pending, const QDateTime& start, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);

    edMinutes = new QLineEdit(QString::number(std::max(0, minutes)), this);
    // Seven digits allow values above MaxMinutes; Minutes clamps them, so 9999999 reads as 1440.
    edMinutes->setMaxLength(7);
    edMinutes->selectAll(); // typing replaces the last length
    // Held to digits however text arrives (typed, pasted, dropped). Enter is
    // not text: it reaches the dialog, whose default button is Set.
    edMinutes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edMinutes));
    Label1 = new QLabel(this);
    btnSet = new QPushButton(this);
    btnSet->setDefault(true);
    btnStop = new QPushButton(this);
    btnStop->setEnabled(pending);

    auto* presets = new QHBoxLayout;
    const std::pair<QPushButton**, const char*> presetButtons[] = {
        {&btn10, "10"}, {&btn15, "15"}, {&btn30, "30"}, {&btn60, "60"}, {&btn90, "90"}};
    for (const auto& [member, caption] : presetButtons) {
        QPushButton* button = new QPushButton(QString::fromLatin1(caption), this);
        *member = button;
        presets->addWidget(button);
        // The lambda passes which preset was pressed, since its caption is the number of minutes
        // it sets.
        connect(button, &QPushButton::clicked, this, [this, button] { PresetClick(button); });
    }

    lblTimer =
        new QLabel(pending ? RemainingTimeText(minutes, start) : QStringLiteral("00:00:00"), this);
    lblTimer->setAlignment(Qt::AlignCenter);
    QFont timerFont = lblTimer->font();
    timerFont.setPointSizeF(timerFont.pointSizeF() * 1.5);
    lblTimer->setFont(timerFont);
    // Wide enough for the longest countdown, so the layout does not jump.
    lblTimer->setMinimumWidth(
        lblTimer->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 8);

    auto* grid = new QGridLayout;
    // Row 0 holds the field, its label, Set and Stop; row 1 the presets under the first two
    // columns and the countdown under the last two.
    grid->addWidget(edMinutes, 0, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(btnSet, 0, 2);
    grid->addWidget(btnStop, 0, 3);
    grid->addLayout(presets, 1, 0, 1, 2);
    grid->addWidget(lblTimer, 1, 2, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);

    connect(btnSet, &QPushButton::clicked, this, &TfrmAlarm::btnSetClick);
    // Stop closes with its own code, 2, beside the usual Accepted and Rejected.
    connect(btnStop, &QPushButton::clicked, this, [this] { done(arStop); });

    TranslateForm();
    resize(261, 69);
}

void TfrmAlarm::TranslateForm() {
    setWindowTitle(tr("Alarm"));
    Label1->setText(tr("minutes"));
    btnSet->setText(tr("&Set"));
    btnStop->setText(tr("S&top"));
}

void TfrmAlarm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

int TfrmAlarm::Minutes() const {
    // toLongLong gives 0 for empty text, so an empty field reads as 0; "0090" reads as 90.
    const qint64 value = edMinutes->text().trimmed().toLongLong();
    return int(std::clamp<qint64>(value, 0, MaxMinutes));
}

void TfrmAlarm::done(int result) {
    // The field is written back as the number it holds, so "00" reads as 0
    // (no alarm) and not as an alarm of no length.
    edMinutes->setText(QString::number(Minutes()));
    // Stop, Cancel, Set and the presets all pass here, so a 0 disables Stop whichever button
    // closed the dialog.
    if (Minutes() == 0)
        btnStop->setEnabled(false);
    QDialog::done(result);
}

void TfrmAlarm::btnSetClick() {
    btnStop->setEnabled(true);
    done(arSet);
}

void TfrmAlarm::PresetClick(QPushButton* preset) {
    // Preset captions are plain digits and are not translated, so they serve directly as the
    // minutes.
    edMinutes->setText(preset->text());
    btnStop->setEnabled(true);
    done(arSet);
}
