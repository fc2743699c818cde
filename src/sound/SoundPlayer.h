#pragma once

#include <QString>
#include <functional>

// The sound player: the key click, the carriage-return sound and the alarm, each
// on its own mixer channel, so that they overlap freely; every play restarts its
// sound from the beginning. Main thread only.
//
// Sound is optional: when the sounds cannot be loaded or the output device
// cannot be opened, the player stays silent and never throws. It gives at most
// one short message per run about it (see SetSoundMessageHandler).

class TDSMixer;
class TDSMixerChannel;

// Start-up step, after the program's folder is known (InitAppInfo): loads the
// three sounds, built in or replaced by "alarm.wav", "keyenter.wav" and
// "keyany.wav" in the program's folder (in the user's configuration folder
// for an installed copy). Does not open the device yet.
void InitSounds();
// Closing step: releases the channels and the mixer.
void DoneSounds();
// Set once the three sounds are loaded; the settings dialog enables its sound
// controls only then.
bool SoundsAvailable();

// Opens the output device and fills the three sounds' buffers, so that the
// first key plays without the wait for the device. Does nothing when the
// sounds are not available or the device failed a moment ago.
void PrepareSounds();
void PlayKeySound();
void PlayEnterSound();
void PlayAlarmSound();
// The user's volume (1 ... 1000, logarithmic) for all three sounds; given
// before InitSounds, it is theirs once they are set up.
void SetSoundVolume(int volume);
// The channel level for a user volume, in hundredths of a decibel: volume is
// kept within 1 ... 1000 and maps to round(-10000 + 1447.648273 ln volume).
int SoundVolumeLevel(int volume);

// Receives the player's one message of the run ("Sounds are off: ..."), shown
// in the info bar. A message raised before a handler is set waits for it.
using TSoundMessageHandler = std::function<void(const QString&)>;
void SetSoundMessageHandler(TSoundMessageHandler handler);

// After a failed play, plays are dropped for this long before the device is
// tried again, so that a missing device costs nothing per keystroke.
constexpr int SoundRetryDelayMs = 5000;

// Tests: the mixer and the channels (0 alarm, 1 carriage return, 2 key click).
TDSMixer* SoundMixerForTesting();
TDSMixerChannel* SoundChannelForTesting(int index);
