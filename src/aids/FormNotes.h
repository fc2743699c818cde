#pragma once

#include "aids/Marks.h"

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// The notes list (Ctrl+H): the notes of the document with a filter. Enter in
// the filter box or a double click chooses the selected note.
class TfrmNotes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNotes(QWidget* parent = nullptr);

    // Remembers the list (not owned; it must outlive the dialog) and shows it
    // through the filter.
    void SetNotes(const TNoteList* notes);
    // A filter other than the current one goes into the filter box, which
    // applies it once the box has been quiet for 250 ms.
    void SetFilter(const QString& filter);
    // Refills the list with the notes that contain the filter, ignoring case,
    // and selects the first.
    void ApplyFilter();
    // The line start of the selected note; -1 when none is selected.
    int SelectedPosition() const;
    // Height of an item: its text word-wrapped in the list's width, plus margins.
    int MeasureNote(int index) const;
    // The filter last applied (it lags behind the box while the timer runs).
    const QString& Filter() const { return FFilter; }

    QListWidget* lbNotes;
    // Over the empty list when the filter hides every note: says how many.
    QLabel* lblHidden;
    QLabel* lblFilter;
    QLineEdit* edFilter;
    QPushButton* btnCancel;
    QTimer* FilterTimer;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void FilterTimerTick();
    void PlaceOnScreen();
    void ShowHidden();

    const TNoteList* FNotes = nullptr;
    std::vector<int> FShown;           // the note of each item
    mutable std::vector<int> FHeights; // per note; -1: not measured yet
    mutable int FMeasuredWidth = -1;
    QString FFilter;
    bool FPlaced = false;
};
