# Sources of src/sound.
target_sources(dral_sound PRIVATE
    sound/SoundPlayer.cpp
)

# The built-in sounds (made by resources/sounds/make_sounds.py), reached as
# ":/WAVE/ALARM_WAV", ":/WAVE/KEYENTER_WAV" and ":/WAVE/KEYANY_WAV".
set(dral_sound_dir ${PROJECT_SOURCE_DIR}/resources/sounds)
set_source_files_properties(${dral_sound_dir}/alarm.wav PROPERTIES QT_RESOURCE_ALIAS ALARM_WAV)
set_source_files_properties(${dral_sound_dir}/keyenter.wav PROPERTIES QT_RESOURCE_ALIAS KEYENTER_WAV)
set_source_files_properties(${dral_sound_dir}/keyany.wav PROPERTIES QT_RESOURCE_ALIAS KEYANY_WAV)
qt_add_resources(dral_sound dral_sounds
    PREFIX /WAVE
    FILES ${dral_sound_dir}/alarm.wav ${dral_sound_dir}/keyenter.wav ${dral_sound_dir}/keyany.wav
)
