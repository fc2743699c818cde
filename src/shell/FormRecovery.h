#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The offer of a recovery copy at start. It may appear while the writer is
// typing, so no key typed by chance answers it: its buttons have no
// mnemonics and none is the default, nothing answers it in its first second,
// and typed text reaches no button (the dialog keeps the focus until Tab
// moves it). Escape and closing keep the copy for the next start; only the
// button that says so discards it.
class TfrmRecovery : public QDialog {
    Q_OBJECT
public:
    // The dialog's results.
    enum TAnswer {
        Keep = QDialog::Rejected, // Escape, closing, "Keep it for the next start"
        Open = QDialog::Accepted,
        Discard = 2,
    };
    // How long it waits before it takes an answer.
    static constexpr int ArmDelayMs = 1000;

    explicit TfrmRecovery(QWidget* parent = nullptr);

    // The offer, and whether the copy is incomplete (a warning is shown).
    void SetOffer(const QString& question, bool incomplete);
    // Whether it takes answers yet.
    bool Armed() const { return FArmed; }

    QLabel* lblQuestion;
    QLabel* lblWarning;
    QPushButton* btnOpen;
    QPushButton* btnKeep;
    QPushButton* btnDiscard;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TranslateForm();
    void Arm();
    QTimer* FArmTimer;
    bool FArmed = false;
};
