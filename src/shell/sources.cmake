# Sources of src/shell.
target_sources(dral_core PRIVATE
    shell/AppInfo.cpp
    shell/Clock.cpp
    shell/Errors.cpp
    shell/FileUtils.cpp
)
target_sources(dral_ui PRIVATE
    shell/FileUtilsGui.cpp
    shell/Questions.cpp
    shell/SingleInstance.cpp
    shell/DralApplication.cpp
    shell/FormMain.cpp
)
