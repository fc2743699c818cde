# Sources of src/shell.
target_sources(dral_core PRIVATE
    shell/AppInfo.cpp
    shell/Autocorrect.cpp
    shell/Clock.cpp
    shell/CommandKeys.cpp
    shell/DocumentFile.cpp
    shell/EditorLayout.cpp
    shell/Errors.cpp
    shell/FileUtils.cpp
    shell/Windows1252.cpp
)
target_sources(dral_ui PRIVATE
    shell/FileUtilsGui.cpp
    shell/Questions.cpp
    shell/SingleInstance.cpp
    shell/DralApplication.cpp
    shell/FontColor.cpp
    shell/FormMain.cpp
    shell/FormEncoding.cpp
    shell/FormRecentFiles.cpp
    shell/SuperRichEdit.cpp
    shell/ColumnLayout.cpp
)
