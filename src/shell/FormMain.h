#pragma once

#include "settings/Settings.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <memory>

// The program's one window: frameless and full screen, holding the editor and
// the info bar. Commands are its operations.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Refreshes the caption (and the info bar) after any change of the
    // document, its name, its state or the settings.
    void UpdateCaption();
    // Expires the start-up hint at the first key.
    void ClearStartHint();
    // The name shown for the document: "No name", the file name or its full path.
    QString DisplayName() const;
    // Brings the window back from the task bar and to the front.
    void BringToFront();

    TSettings AppSettings;
    bool IsUntitled = true;
    bool IsModified = false;
    int ParagraphsSinceSave = 0;
    TTextEncoding FileEncoding = teUTF8;
    TTextLineEnding FileLineEnding = tleUnix;
    QDateTime LastImportantTime;
    bool StartHintShown = false;
    QString AutocorrectBuffer;
    bool TrackChanges = true;
    QStringList IgnoredWords;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormDestroy();
};
