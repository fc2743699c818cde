# Sources of src/lib.
target_sources(dral_lib PRIVATE
    lib/AudioFileRead.cpp
    lib/DSMixer.cpp
)
