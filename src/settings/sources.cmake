# Sources of src/settings.
target_sources(dral_settings PRIVATE
    settings/SuperIniFile.cpp
    settings/Settings.cpp
    settings/SettingsEdits.cpp
    settings/FormInputBox.cpp
    settings/FormSettings.cpp
    settings/MoCatalogue.cpp
    settings/ApplyLanguage.cpp
    settings/ChooseLanguage.cpp
    settings/FormatSettings.cpp
    settings/FormLanguage.cpp
)
