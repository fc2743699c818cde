#pragma once

#include "aids/TextSearch.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless Find dialog and, with Replacing, the Replace dialog: the find
// text, the direction, match case and whole word; the Replace dialog adds the
// replace text with Replace and Replace All. The dialog only collects what to
// do; its owner does the searching.
class TfrmFindReplace : public QDialog {
    Q_OBJECT
public:
    TfrmFindReplace(bool replacing, QWidget* parent = nullptr);

    bool Replacing() const { return FReplacing; }
    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    TSearchOptions Options() const;

    // The buttons' actions, set by the owner.
    std::function<void()> OnFindNext;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

    QLabel* lblFind;
    QLineEdit* edFind;
    QLabel* lblReplace = nullptr;
    QLineEdit* edReplace = nullptr;
    QCheckBox* chkWholeWord;
    QCheckBox* chkMatchCase;
    QRadioButton* rbUp;
    QRadioButton* rbDown;
    QPushButton* btnFindNext;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnReplaceAll = nullptr;
    QPushButton* btnCancel;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void UpdateButtons();

    bool FReplacing;
    QGroupBox* FDirection;
};
