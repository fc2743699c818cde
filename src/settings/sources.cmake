# Sources of src/settings.
target_sources(dral_core PRIVATE
    settings/SuperIniFile.cpp
    settings/Settings.cpp
    settings/SettingsEdits.cpp
)
target_sources(dral_ui PRIVATE
    settings/FontColor.cpp
    settings/FormInputBox.cpp
    settings/FormSettings.cpp
    settings/SettingsPage.cpp
    settings/SettingsPageVisual.cpp
    settings/SettingsPageLayout.cpp
    settings/SettingsPageInfoBar.cpp
    settings/SettingsPageAutocorrection.cpp
    settings/SettingsPageQuickText.cpp
    settings/SettingsPageMisc.cpp
)
target_sources(dral_core PRIVATE
    settings/MoCatalogue.cpp
    settings/ApplyLanguage.cpp
    settings/ChooseLanguage.cpp
    settings/FormatSettings.cpp
)
target_sources(dral_ui PRIVATE settings/FormLanguage.cpp)
