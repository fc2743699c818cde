#pragma once

// The page "Autocorrection" of the settings dialog: the texts replaced as
// they are typed, one replacement to a text.

#include "settings/SettingsPage.h"

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class TSettingsPageAutocorrection : public TSettingsPage {
    Q_OBJECT
public:
    // The controls; each has its member's name as object name.
    QTableWidget* vleAutocorrect = nullptr;
    QCheckBox* chkAutocorrect = nullptr;
    QPushButton* btnAddAutocorrection = nullptr;
    QPushButton* btnRemoveAutocorrection = nullptr;

    explicit TSettingsPageAutocorrection(TSettingsDialogServices services);

    void Load(const TSettings& settings) override;
    void Store(TSettings& settings) const override;
    void Retranslate() override;

private:
    void AddAutocorrectRow(const QString& from, const QString& to);
    void btnAddAutocorrectionClick();
    void btnRemoveAutocorrectionClick();
    void vleAutocorrectItemChanged(QTableWidgetItem* item);
};
