# Sources of src/shell.
target_sources(dral_core PRIVATE
    shell/Autocorrect.cpp
    shell/CommandKeys.cpp
    shell/VirtualKeys.cpp
    shell/DocumentFile.cpp
    shell/DiskState.cpp
    shell/DocumentWatcher.cpp
    shell/EditorText.cpp
    shell/EditorLayout.cpp
    shell/RecoveryCopies.cpp
)
target_sources(dral_ui PRIVATE
    shell/FileUtilsGui.cpp
    shell/Questions.cpp
    shell/SingleInstance.cpp
    shell/DralApplication.cpp
    shell/StallWatch.cpp
    shell/FormMain.cpp
    shell/FormMainStatistics.cpp
    shell/FormMainSpelling.cpp
    shell/FormMainSettings.cpp
    shell/FormMainAids.cpp
    shell/FormMainDisk.cpp
    shell/FormMainLanguage.cpp
    shell/FormMainRecovery.cpp
    shell/SlicedReadText.cpp
    shell/FormEncoding.cpp
    shell/FormRecovery.cpp
    shell/FormRecentFiles.cpp
    shell/SuperRichEdit.cpp
    shell/ColumnLayout.cpp
)
