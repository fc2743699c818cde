# Sources of src/desktop: what every window needs of the desktop.
target_sources(dral_desktop PRIVATE
    desktop/FileUtilsGui.cpp
    desktop/Questions.cpp
    desktop/ErrorReport.cpp
    desktop/FontColor.cpp
)
