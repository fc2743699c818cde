/*
 * Keeps one mixer and three channels, one per sound, as file-scope state that every function here
 * shares. InitSounds builds the mixer and channels, loads each sound, and applies any volume given
 * earlier. A sound comes from a file in the user files folder if there is one, otherwise from the
 * built-in resource by way of a temporary file. Any failure releases everything and reports once.
 * Plays and preparation go through OnDevice, which skips the work while sounds are unavailable or
 * within the retry delay after a failure. A message goes to the handler, or waits in
 * PendingMessage until a handler is set.
 */
#include "sound/SoundPlayer.h"

#include "base/AppInfo.h"
#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/ProgramFolders.h"
#include "lib/DSMixer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// An entry's index in Sounds is its channel number, so LoadSound can pick the entry by channel.
struct TSound {
    const char* Resource; // among the resources of type "WAVE"
    const char* File;     // replacement beside the program
};
constexpr std::array<TSound, 3> Sounds{{
    {"ALARM_WAV", "alarm.wav"},
    {"KEYENTER_WAV", "keyenter.wav"},
    {"KEYANY_WAV", "keyany.wav"},
}};
// These indices index both Sounds and SoundChannels.
constexpr int AlarmChannel = 0;
constexpr int EnterChannel = 1;
constexpr int FirstKeyChannel = 2;
// First and last key channel are equal, so the key rotation only ever uses channel 2.
constexpr int LastKeyChannel = 2;

// True only once all three sounds have loaded; channel pointers are used only while it is set.
bool Available = false;
std::unique_ptr<TDSMixer> SoundMixer;
std::array<TDSMixerChannel*, 3> SoundChannels{}; // owned by SoundMixer
int NextKeyChannel = FirstKeyChannel;
// The user's volume, kept from before the sounds are set up; -1: none given.
int Volume = -1;
// An invalid value means no hold.
QDateTime RetryAfter; // plays are dropped until then after a failure

TSoundMessageHandler MessageHandler;
QString PendingMessage;
// Lets Report speak once until InitSounds clears it.
bool MessageGiven = false;

void Report(const QString& reason) {
    if (MessageGiven)
        return;
    MessageGiven = true;
    const QString text =
        QCoreApplication::translate("SoundPlayer", "Sounds are off: %1").arg(reason);
    if (MessageHandler)
        MessageHandler(text);
    else
        PendingMessage = text;
}

// Available is cleared first, so no step reaches the channels the mixer is about to delete.
void Release() {
    Available = false;
    SoundChannels.fill(nullptr);
    SoundMixer.reset(); // deletes the channels
}

// A replacement file wins over the resource; its errors get the file name put in front and keep
// their code.
void LoadSound(int channel, const QString& tempFile) {
    const TSound& sound = Sounds[size_t(channel)];
    const QString replacement =
        UserFilesFolder(AppInfo().ProgramFolder) + QLatin1String(sound.File);
    if (QFileInfo(replacement).isFile()) {
        try {
            SoundChannels[size_t(channel)]->OpenFile(replacement);
        } catch (const EDralError& e) {
            throw EDralError(QStringLiteral("%1: %2").arg(QLatin1String(sound.File), e.Message()),
                             e.Code());
        }
        return;
    }
    SaveResourceToFile(QLatin1String(sound.Resource), QStringLiteral("WAVE"), tempFile);
    SoundChannels[size_t(channel)]->OpenFile(tempFile);
}

// Runs a step on the device unless it failed a moment ago; a failure is told
// once and holds the device off for SoundRetryDelayMs.
template <typename TStep>
void OnDevice(TStep step) {
    if (!Available)
        return;
    // Once the clock reaches RetryAfter, the hold is cleared and the step is tried again.
    if (RetryAfter.isValid()) {
        if (Clock::Now() < RetryAfter)
            return;
        RetryAfter = QDateTime();
    }
    try {
        step();
    } catch (const EDralError& e) {
        // For a failure at time t, every step is dropped until t + 5000 ms.
        RetryAfter = Clock::Now().addMSecs(SoundRetryDelayMs);
        Report(e.Message());
    } catch (const std::exception& e) {
        RetryAfter = Clock::Now().addMSecs(SoundRetryDelayMs);
        Report(QString::fromLocal8Bit(e.what()));
    }
}

// Stops and restarts a channel, so that its sound plays from the beginning.
void Restart(int channel) {
    OnDevice([channel] {
        SoundChannels[size_t(channel)]->Stop();
        SoundChannels[size_t(channel)]->Play();
    });
}

} // namespace

void InitSounds() {
    Release();
    // The message state is reset so that a new setup may report again.
    MessageGiven = false;
    PendingMessage.clear();
    RetryAfter = QDateTime();
    QStringList tempFiles;
    try {
        SoundMixer = std::make_unique<TDSMixer>();
        for (auto& channel : SoundChannels)
            channel = new TDSMixerChannel(SoundMixer.get());
        // All temporary names are made before any loading, so the removal below covers each of
        // them even when loading throws.
        for (size_t i = 0; i < Sounds.size(); ++i)
            tempFiles << MakeTempFileName();
        for (int i = 0; i < int(Sounds.size()); ++i)
            LoadSound(i, tempFiles[i]);
        NextKeyChannel = FirstKeyChannel;
        // Set before SetSoundVolume, which returns early while sounds are unavailable.
        Available = true;
        if (Volume >= 0)
            SetSoundVolume(Volume);
    } catch (const EDralError& e) {
        Release();
        Report(e.Message());
    } catch (const std::exception& e) {
        Release();
        Report(QString::fromLocal8Bit(e.what()));
    }
    // The decoder has read what it needs to know; its open handle keeps the data.
    for (const QString& file : tempFiles)
        QFile::remove(file);
}

void DoneSounds() {
    Release();
    // Forgets the volume, so a later InitSounds does not apply it.
    Volume = -1;
}

bool SoundsAvailable() {
    return Available;
}

void PrepareSounds() {
    OnDevice([] {
        for (TDSMixerChannel* channel : SoundChannels)
            channel->Prepare();
    });
}

void PlayKeySound() {
    if (!Available)
        return;
    const int channel = NextKeyChannel;
    NextKeyChannel = NextKeyChannel == LastKeyChannel ? FirstKeyChannel : NextKeyChannel + 1;
    Restart(channel);
}

void PlayEnterSound() {
    Restart(EnterChannel);
}

void PlayAlarmSound() {
    Restart(AlarmChannel);
}

int SoundVolumeLevel(int volume) {
    // Clamping keeps log away from zero. For example, volume 100 gives ln 100 ≈ 4.60517, then
    // -10000 + 6666.67 rounds to -3333, and volume 1000 gives about 0.
    const double v = std::clamp(volume, 1, 1000);
    // nearbyint rounds halves to even in the default rounding mode.
    const double level = std::nearbyint(-10000.0 + 1447.648273 * std::log(v));
    return std::clamp(static_cast<int>(level), -10000, 0);
}

void SetSoundVolume(int volume) {
    // Stored even while unavailable, so InitSounds can apply it later.
    Volume = volume;
    if (!Available)
        return;
    const int level = SoundVolumeLevel(volume);
    for (TDSMixerChannel* channel : SoundChannels)
        channel->SetVolume(level);
}

void SetSoundMessageHandler(TSoundMessageHandler handler) {
    MessageHandler = std::move(handler);
    if (MessageHandler && !PendingMessage.isEmpty()) {
        // Cleared before the call, so the handler gets the message once.
        const QString message = PendingMessage;
        PendingMessage.clear();
        MessageHandler(message);
    }
}

TDSMixer* SoundMixerForTesting() {
    return SoundMixer.get();
}

TDSMixerChannel* SoundChannelForTesting(int index) {
    // An out-of-range index gives nullptr; so does any index after Release.
    return index >= 0 && index < int(SoundChannels.size()) ? SoundChannels[size_t(index)] : nullptr;
}
