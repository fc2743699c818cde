#pragma once

#include "settings/Settings.h"
#include "statistics/Statistics.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The six counts of the document or of the selection, which can be copied to
// the clipboard as text. The caller counts, fills it (Fill), sets the caption
// (Caption) and shows it. Enter, Esc and Space close it, whichever control has
// the focus.
class TfrmStatistics : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStatistics(QWidget* parent = nullptr);

    // The values in the writer's number format, pages rounded up.
    void Fill(const TTextStatistics& statistics, const TFormatSettings& format);
    // The six rows as "name: value", each ended by a line feed, the last by
    // two: the text the clipboard button copies.
    QString ClipboardText() const;
    // "Selection statistics" or "Statistics", translated.
    static QString Caption(bool selection);

    QLabel* lblLabelWords;
    QLabel* lblLabelPages;
    QLabel* lblLabelLines;
    QLabel* lblLabelParagraphs;
    QLabel* lblLabelCharacters;
    QLabel* lblLabelNonSpaces;
    QLabel* lblWords;
    QLabel* lblPages;
    QLabel* lblLines;
    QLabel* lblParagraphs;
    QLabel* lblCharacters;
    QLabel* lblNonSpace;
    QPushButton* btnClipboard;
    QPushButton* btnClose;

    // Copies ClipboardText() as plain text and closes the dialog.
    void btnClipboardClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
    // True (and the dialog closed) for the keys that close it.
    bool CloseKey(const QKeyEvent* event);
};
