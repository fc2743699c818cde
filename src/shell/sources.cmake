# Sources of src/shell.
target_sources(dral_core PRIVATE
    shell/CommandKeys.cpp
)
target_sources(dral_ui PRIVATE
    shell/FormMain.cpp
    shell/FormMainStatistics.cpp
    shell/FormMainSpelling.cpp
    shell/FormMainSettings.cpp
    shell/FormMainAids.cpp
    shell/FormMainDisk.cpp
    shell/FormMainLanguage.cpp
    shell/FormMainRecovery.cpp
    shell/FormEncoding.cpp
    shell/FormRecovery.cpp
    shell/FormRecentFiles.cpp
)
