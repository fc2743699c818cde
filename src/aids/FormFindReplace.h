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

// The choices of the find and replace dialogs that are remembered between
// runs; all off by default.
struct TFindChoices {
    bool RegularExpression = false;
    bool WrapAround = false;
    bool WholeDocument = false; // the scope of Replace All
    friend bool operator==(const TFindChoices&, const TFindChoices&) = default;
};

// The modeless Find dialog and, with Replacing, the Replace dialog: the find
// text, the direction, match case, whole word, regular expression and wrap
// around; the Replace dialog adds the replace text with Replace and Replace
// All and its scope. A regular expression that does not compile is named in
// the dialog, and the buttons that search stay disabled. The dialog only
// collects what to do; its owner does the searching.
class TfrmFindReplace : public QDialog {
    Q_OBJECT
public:
    TfrmFindReplace(bool replacing, QWidget* parent = nullptr);

    bool Replacing() const { return FReplacing; }
    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    TSearchOptions Options() const;
    TFindChoices Choices() const;
    void SetChoices(const TFindChoices& choices);

    // The buttons' actions, set by the owner.
    std::function<void()> OnFindNext;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;
    // A remembered choice was changed in the dialog.
    std::function<void()> OnChoicesChanged;

    QLabel* lblFind;
    QLineEdit* edFind;
    QLabel* lblReplace = nullptr;
    QLineEdit* edReplace = nullptr;
    QCheckBox* chkWholeWord;
    QCheckBox* chkMatchCase;
    QCheckBox* chkRegularExpression;
    QCheckBox* chkWrapAround;
    QCheckBox* chkWholeDocument = nullptr;
    QLabel* lblError; // why the regular expression does not compile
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
