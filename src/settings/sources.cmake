# Sources of src/settings.
target_sources(dral_core PRIVATE
    settings/SuperIniFile.cpp
    settings/Settings.cpp
    settings/SettingsEdits.cpp
)
target_sources(dral_ui PRIVATE
    settings/FormInputBox.cpp
    settings/FormSettings.cpp
)
target_sources(dral_core PRIVATE
    settings/MoCatalogue.cpp
    settings/ApplyLanguage.cpp
    settings/ChooseLanguage.cpp
    settings/FormatSettings.cpp
)
target_sources(dral_ui PRIVATE settings/FormLanguage.cpp)
