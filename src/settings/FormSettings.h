#pragma once

// The settings dialog: six pages of preferences with a live preview of the
// editor's and the info bar's look, and the autocorrection and quick-text
// lists. Each page shows, stores and checks its own settings; the dialog
// holds the pages, the preview and the buttons, and decides in which order OK
// and Apply check the pages. It works on the caller's settings only through
// SettingsToControls and ControlsToSettings; what it needs from the rest of
// the program (the formula, the colour chooser, the sound test, modal
// questions) comes in as TSettingsDialogServices.

#include "settings/SettingsPage.h"
#include "settings/SettingsPageAutocorrection.h"
#include "settings/SettingsPageInfoBar.h"
#include "settings/SettingsPageLayout.h"
#include "settings/SettingsPageMisc.h"
#include "settings/SettingsPageQuickText.h"
#include "settings/SettingsPageVisual.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

// The pages own their controls; each control has its name as object name
// (findChild reaches it from the dialog).
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    // The results of the modal dialog: OK and Cancel are the usual Accepted
    // and Rejected; Apply keeps the dialog for another round.
    enum TResult { mrCancel = QDialog::Rejected, mrOK = QDialog::Accepted, mrApply = 100 };

    explicit TfrmSettings(TSettingsDialogServices services, QWidget* parent = nullptr);

    // The size the dialog opens at where the screen has room.
    static constexpr int DesignWidth = 448;
    static constexpr int DesignHeight = 392;

    // Fills every control from the settings.
    void SettingsToControls(const TSettings& settings);
    // Writes every control back into the settings.
    void ControlsToSettings(TSettings& settings) const;
    // Redraws the example panel from the controls.
    void RefreshPreview();
    // The items of lbQuickTexts in the list's order.
    QStringList QuickTextItems() const;

    QTabWidget* pgSettings;
    // The tabs, in their order; each shows its page, scrolled where the
    // screen is too small for it.
    QWidget* tsVisual;
    QWidget* tsLayout;
    QWidget* tsInfoBar;
    QWidget* tsAutocorrection;
    QWidget* tsQuickText;
    QWidget* tsMisc;
    QPushButton* btnApply;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The pages.
    TSettingsPageVisual* Visual;
    TSettingsPageLayout* Layout;
    TSettingsPageInfoBar* InfoBar;
    TSettingsPageAutocorrection* Autocorrection;
    TSettingsPageQuickText* QuickText;
    TSettingsPageMisc* Misc;

    // The preview, on the page "Visual".
    QFrame* pnlExamples;
    QWidget* shpMainExample;
    QLabel* lblMainExample;
    QWidget* pnlInfoBar;
    QWidget* shpInfoBarExample;
    QLabel* lblInfoBarExample;
    QWidget* shpAlarmExample;
    QLabel* lblAlarmExample;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QFrame* CreatePreview();
    void CreatePages(const TSettingsDialogServices& services);
    QList<TSettingsPage*> Pages() const;
    void RetranslateUi();

    void btnOKClick();
    void btnApplyClick();
    // The first thing the pages refuse, in the order the writer is told:
    // the formula, the font sizes, the layout.
    std::optional<TSettingsRefusal> FirstRefusal() const;
    // Tells the writer, and shows the control at fault with its text selected.
    void ReportBad(const TSettingsRefusal& refusal);

    TSettingsDialogServices FServices;
    bool FFirstShow = true;
};
