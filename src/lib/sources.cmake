# Sources of src/lib.
target_sources(dral_lib PRIVATE
    lib/AudioFileRead.cpp
    lib/AudioLibraries.cpp
    lib/DSMixer.cpp
)
