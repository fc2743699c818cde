# Sources of src/settings.
target_sources(dral_settings PRIVATE
    settings/SuperIniFile.cpp
    settings/Settings.cpp
    settings/SettingsEdits.cpp
    settings/FormInputBox.cpp
    settings/FormSettings.cpp
    settings/SettingsPage.cpp
    settings/SettingsPageVisual.cpp
    settings/SettingsPageLayout.cpp
    settings/SettingsPageInfoBar.cpp
    settings/SettingsPageAutocorrection.cpp
    settings/SettingsPageQuickText.cpp
    settings/SettingsPageMisc.cpp
    settings/MoCatalogue.cpp
    settings/ApplyLanguage.cpp
    settings/ChooseLanguage.cpp
    settings/FormatSettings.cpp
    settings/FormLanguage.cpp
)
