# Sources of src/base: the ground floor of dral_core. Nothing here includes
# another folder of src/.
target_sources(dral_core PRIVATE
    base/AppInfo.cpp
    base/Clock.cpp
    base/Errors.cpp
    base/FileUtils.cpp
    base/HandOver.cpp
    base/ProgramFolders.cpp
    base/Windows1252.cpp
)
