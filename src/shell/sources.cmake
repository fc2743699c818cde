# Sources of src/shell: the main window and its commands.
target_sources(dral_shell PRIVATE
    shell/CommandKeys.cpp
    shell/FormMain.cpp
    shell/FormMainStatistics.cpp
    shell/FormMainSpelling.cpp
    shell/FormMainSettings.cpp
    shell/FormMainAids.cpp
    shell/FormMainDisk.cpp
    shell/FormMainLanguage.cpp
    shell/FormMainRecovery.cpp
    shell/FormMainPlaces.cpp
    shell/FormMainHistory.cpp
    shell/FormEncoding.cpp
    shell/FormRecovery.cpp
    shell/FormRecentFiles.cpp
)
