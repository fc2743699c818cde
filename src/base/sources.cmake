# Sources of src/base: the ground floor. Nothing here includes another room.
target_sources(dral_base PRIVATE
    base/AppInfo.cpp
    base/Clock.cpp
    base/Errors.cpp
    base/FileUtils.cpp
    base/HandOver.cpp
    base/ThreadPriority.cpp
    base/ProgramFolders.cpp
    base/Windows1252.cpp
)
