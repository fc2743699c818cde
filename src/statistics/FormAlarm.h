#pragma once

// The alarm dialog: the minutes of the writing timer, presets, and the time
// left of a pending alarm.

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAlarm : public QDialog {
    Q_OBJECT
public:
    // Result codes: Set and Cancel are the usual Accepted and Rejected.
    enum TResult { arCancel = QDialog::Rejected, arSet = QDialog::Accepted, arStop = 2 };

    // minutes: the length of the last alarm. pending: an alarm runs (Stop is
    // offered, and the time left of the alarm set at start is shown).
    TfrmAlarm(int minutes, bool pending, const QDateTime& start, QWidget* parent = nullptr);

    // The minutes in the field: a whole number from 0 to MaxMinutes once the
    // dialog has closed.
    int Minutes() const;

    // Every way of closing runs through here: an empty field becomes "0", more
    // than a day becomes a day, and "0" takes back the offer to stop.
    void done(int result) override;

    static constexpr int MaxMinutes = 1440;

    QLineEdit* edMinutes;
    QLabel* Label1;
    QPushButton* btnSet;
    QPushButton* btnStop;
    QPushButton* btn10;
    QPushButton* btn15;
    QPushButton* btn30;
    QPushButton* btn60;
    QPushButton* btn90;
    QLabel* lblTimer;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
    void btnSetClick();
    void PresetClick(QPushButton* preset);
};
