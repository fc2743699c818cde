# Sources of src/desktop.
target_sources(dral_ui PRIVATE
    desktop/FileUtilsGui.cpp
    desktop/Questions.cpp
    desktop/ErrorReport.cpp
    desktop/FontColor.cpp
)
