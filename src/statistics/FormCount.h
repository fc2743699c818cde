#pragma once

// Targets and partial counts: the small dialog that edits a target or the base
// of a partial count, its captions, and the step that remembers the current
// document's values.

#include "settings/Settings.h"
#include "statistics/Statistics.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The number and unit of a target or of a partial count's base. The caller
// sets the caption (TargetCountCaption, PartialCountCaption) and reads Count()
// and Units() after OK.
class TfrmCount : public QDialog {
    Q_OBJECT
public:
    // Target mode offers "Current"; partial mode hides it and fills in the
    // current count whenever the unit changes instead.
    enum TMode { cmTarget, cmPartial };

    // statistics: the counts "Current" and a change of unit fill in (pages
    // rounded up).
    TfrmCount(TMode mode, int count, TCountUnits units, const TTextStatistics& statistics,
              QWidget* parent = nullptr);

    // The number in edCount; 0 when it is empty.
    int Count() const;
    TCountUnits Units() const;

    // Every way of closing runs through here: an empty field becomes "0".
    void done(int result) override;

    QLineEdit* edCount;
    QComboBox* cbUnits;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnQuit;
    QPushButton* btnCurrent;

    // The digits typed into edCount; a longer number is only ever put there by
    // the program (a count beyond them).
    static constexpr int MaxDigits = 7;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
    void btnQuitClick();
    void btnCurrentClick();
    void cbUnitsChange();
    void SetNumber(double value);

    TTextStatistics FStatistics;
};

// The count a unit reads now as a partial count's base or a target: pages
// rounded up, kept within 0 and the largest 32-bit number.
int CountForBase(const TTextStatistics& statistics, TCountUnits units);

// Captions of the dialog, translated.
QString TargetCountCaption();
// n is 1 to 4; with an empty name the caption is "Partial count base number n".
QString PartialCountCaption(int n, const QString& name);

// The current document's target and bases, as remembered per document.
TFileSettingsEntry CurrentFileEntry(const TSettings& settings);
// Remembers them under EditingFilename (in memory; Save writes them).
void StoreCurrentFileEntry(TSettings& settings);
