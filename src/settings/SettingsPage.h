#pragma once

// What every page of the settings dialog shares: the services the dialog
// passes on, the tie between a control and the setting it shows (so that
// showing and storing a setting are written once), and the number edits that
// take only digits and signs.

#include "settings/Settings.h"

#include <QComboBox>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QLineEdit;
class QSlider;
class QSpinBox;

struct TSettingsDialogServices {
    // The page formula between its stored form (English names) and the
    // interface language's, and the check of a formula as typed.
    std::function<QString(const QString&)> FormulaToLocal;
    std::function<QString(const QString&)> FormulaToInternal;
    std::function<bool(const QString&)> IsValidFormula;
    // What "Default" puts into the formula edit, in its stored form.
    QString DefaultFormula;
    // The colour chooser; color (0x00BBGGRR) in and out; true when confirmed.
    std::function<bool(unsigned& color)> AskColor;
    // Runs a modal dialog of the settings dialog's own (the input box).
    std::function<int(QDialog&)> Exec;
    std::function<void(const QString&)> ShowMessage;
    // Sound output can be used; the sound controls are enabled only then.
    bool SoundAvailable = false;
    // Sets the volume (1 ... 1000) and plays the key sound once.
    std::function<void(int volume)> TestSound;
};

// Why OK or Apply cannot take the controls: what to tell the writer and the
// control to show them.
struct TSettingsRefusal {
    QString Message;
    QWidget* Control = nullptr;
};

class TSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsPage(TSettingsDialogServices services);

    // Shows the settings in the page's controls.
    virtual void Load(const TSettings& settings) = 0;
    // Writes the page's controls back into the settings.
    virtual void Store(TSettings& settings) const = 0;
    // Puts the texts of the interface language on the controls.
    virtual void Retranslate() = 0;

    // Gives each control its name as object name, so that it can be found
    // by name (findChild) from the dialog.
    static void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);

protected:
    // Ties a control to the setting it shows; LoadBound and StoreBound then
    // carry every tied setting one way or the other.
    void Bind(std::function<void(const TSettings&)> load, std::function<void(TSettings&)> store);
    void Bind(QCheckBox* box, bool TSettings::*setting);
    void Bind(QSpinBox* box, int TSettings::*setting);
    void Bind(QSlider* slider, int TSettings::*setting);
    void Bind(QLineEdit* edit, QString TSettings::*setting);
    // A pick list whose item index is the member position of the setting.
    template <class TEnum>
    void Bind(QComboBox* list, TEnum TSettings::*setting) {
        Bind([list, setting](const TSettings& s) { list->setCurrentIndex(s.*setting); },
             [list, setting](TSettings& s) {
                 s.*setting = TEnum(std::max(0, list->currentIndex()));
             });
    }
    void LoadBound(const TSettings& settings);
    void StoreBound(TSettings& settings) const;

    // A spin box from minimum to 10000 whose edit takes only what
    // NumberKeyAllowed lets through.
    QSpinBox* NewNumber(QWidget* parent, int minimum);
    // Whether a typed character may go into a control this page filters.
    virtual bool KeyAllowed(QObject* control, QChar c) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TSettingsDialogServices FServices;

private:
    struct TBinding {
        std::function<void(const TSettings&)> Load;
        std::function<void(TSettings&)> Store;
    };
    std::vector<TBinding> FBindings;
};
