#pragma once

// The page "Quick text" of the settings dialog: the texts offered for quick
// insertion, kept sorted as they are added.

#include "settings/SettingsPage.h"

class QListWidget;
class QPushButton;

class TSettingsPageQuickText : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QListWidget* lbQuickTexts = nullptr;
    QPushButton* btnQuickAdd = nullptr;
    QPushButton* btnQuickEdit = nullptr;
    QPushButton* btnQuickRemove = nullptr;

    explicit TSettingsPageQuickText(TSettingsDialogServices services);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    void Retranslate() override;

    // The items of lbQuickTexts in the list's order.
    QStringList QuickTextItems() const;

private:
    void btnQuickAddClick();
    void btnQuickEditClick();
    void btnQuickRemoveClick();
    void lbQuickTextsClick();
    void InsertQuickTextSorted(const QString& text);
};
