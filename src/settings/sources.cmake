# Sources of src/settings.
target_sources(dral_core PRIVATE
    settings/SuperIniFile.cpp
    settings/Settings.cpp
)
