#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// The "Recent files" list: the documents opened last, most recent first.
class TfrmRecentFiles : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRecentFiles(const QStringList& files, QWidget* parent = nullptr);

    QListWidget* lbRecentFiles;
    // The file chosen with Enter or a double click; empty otherwise.
    QString ChosenFile;

    // Height of the list inside the window for that many files: at most 20
    // shown, each item plus 2 pixels.
    static int ClientHeight(int count, int itemHeight);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language (the file names stay).
    void TranslateForm();
    void Choose();
};
