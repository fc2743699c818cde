/*
 * Each page keeps a list of load and store closures, one pair for each bound control, which the
 * Bind overloads build from a control and a pointer to a TSettings member. LoadBound and
 * StoreBound run every pair in the order Bind was called, copying settings into the controls or
 * back out of them. NewNumber makes spin boxes whose key presses go to this page's eventFilter.
 * The filter asks KeyAllowed, and it beeps and swallows any refused character.
 */
#include "settings/SettingsPage.h"

#include "settings/SettingsEdits.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

TSettingsPage::TSettingsPage(TSettingsDialogServices services) : FServices(std::move(services)) {}

void TSettingsPage::Bind(std::function<void(const TSettings&)> load,
                         std::function<void(TSettings&)> store) {
    // Each call adds one pair and none is ever removed, so binding the same control twice makes
    // both pairs run.
    FBindings.push_back({std::move(load), std::move(store)});
}

void TSettingsPage::Bind(QCheckBox* box, bool TSettings::*setting) {
    Bind([box, setting](const TSettings& s) { box->setChecked(s.*setting); },
         [box, setting](TSettings& s) { s.*setting = box->isChecked(); });
}

void TSettingsPage::Bind(QSpinBox* box, int TSettings::*setting) {
    Bind([box, setting](const TSettings& s) { box->setValue(s.*setting); },
         [box, setting](TSettings& s) { s.*setting = box->value(); });
}

void TSettingsPage::Bind(QSlider* slider, int TSettings::*setting) {
    Bind([slider, setting](const TSettings& s) { slider->setValue(s.*setting); },
         [slider, setting](TSettings& s) { s.*setting = slider->value(); });
}

void TSettingsPage::Bind(QLineEdit* edit, QString TSettings::*setting) {
    Bind([edit, setting](const TSettings& s) { edit->setText(s.*setting); },
         [edit, setting](TSettings& s) { s.*setting = edit->text(); });
}

void TSettingsPage::LoadBound(const TSettings& settings) {
    for (const TBinding& binding : FBindings)
        binding.Load(settings);
}

void TSettingsPage::StoreBound(TSettings& settings) const {
    for (const TBinding& binding : FBindings)
        binding.Store(settings);
}

QSpinBox* TSettingsPage::NewNumber(QWidget* parent, int minimum) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, 10000);
    // Routes the box's key presses through eventFilter below.
    box->installEventFilter(this);
    return box;
}

bool TSettingsPage::KeyAllowed(QObject* control, QChar c) const {
    // Controls other than spin boxes let every character through unless a page overrides this.
    return !qobject_cast<QSpinBox*>(control) || NumberKeyAllowed(c);
}

bool TSettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys that type nothing (arrows, Home, Delete) always pass.
    if (key->text().isEmpty() || KeyAllowed(watched, key->text().front()))
        return false;
    QApplication::beep();
    // Returning true consumes the key, so the refused character never reaches the edit.
    return true;
}

void TSettingsPage::NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
    for (const auto& [control, name] : controls)
        control->setObjectName(QLatin1String(name));
}
