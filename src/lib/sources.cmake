# Sources of src/lib.
target_sources(dral_sound PRIVATE
    lib/AudioFileRead.cpp
    lib/DSMixer.cpp
)
