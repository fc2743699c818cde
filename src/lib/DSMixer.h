#pragma once

#include "base/Errors.h"
#include "lib/AudioFileRead.h"

#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Software mixer on one SDL2 output stream. Each channel streams one audio file
// through a looping 4-second ring buffer of its own; the audio callback sums the
// playing channels with their volume and pan. The device opens at the first play
// and keeps running, so that a sound starts at the next audio period.
//
// Locking: all channels of the process share one recursive lock. Channel
// operations wait for it at most 250 ms (and are skipped when they do not get
// it); the update threads take it to refill; the audio callback only tries it
// and plays silence for the period when it is taken.

// Output device errors: SDL's message.
class EDirectXError : public EDralError {
public:
    using EDralError::EDralError;
};

enum class TMixerLevel { lNormal, lPriority, lExclusive };
enum class TMixerBitsPerSample { bs8Bit, bs16Bit };

class TDSMixerChannel;

class TDSMixer {
public:
    TDSMixer();
    // Closes the device and deletes the channels still on the mixer.
    ~TDSMixer();
    TDSMixer(const TDSMixer&) = delete;
    TDSMixer& operator=(const TDSMixer&) = delete;

    // The output format asked of the device when it opens. Apart from lNormal,
    // which leaves the rate and channel count to the device, the device's own
    // format is converted to it.
    TMixerBitsPerSample BitsPerSample() const { return FBitsPerSample; }
    void SetBitsPerSample(TMixerBitsPerSample bits) { FBitsPerSample = bits; }
    bool Stereo() const { return FStereo; }
    void SetStereo(bool stereo) { FStereo = stereo; }
    int Frequency() const { return FFrequency; }
    void SetFrequency(int hz); // kept within 100 ... 100000
    TMixerLevel Level() const { return FLevel; }
    void SetLevel(TMixerLevel level) { FLevel = level; }
    // Kept for the settings that carry it; the sound server places the speakers.
    quint32 SpeakerConfig() const { return FSpeakerConfig; }
    void SetSpeakerConfig(quint32 config) { FSpeakerConfig = config; }

    // Opens the output device if it is not open (or was lost) and starts the
    // stream. Throws EDirectXError with SDL's message.
    void Device();
    bool IsOpen() const { return FDevice != 0; }
    // Releases every channel's buffer (the channels stop) and closes the device.
    void Close();

    // The running stream, readable from any thread: frames that have left the
    // callback since the device opened, and periods played as silence because
    // the channels' lock was taken.
    quint64 FramesMixed() const { return FFramesMixed.load(std::memory_order_acquire); }
    quint64 PeriodsSkipped() const { return FPeriodsSkipped.load(std::memory_order_relaxed); }
    int OutputRate() const { return FOutRate; }
    int OutputChannels() const { return FOutChannels; }
    // The lock all channels of the process share.
    static std::recursive_timed_mutex& ChannelLock();

    // Frames per audio period at 44.1 kHz (5.8 ms): a sound waits at most this
    // long before the callback starts it.
    static constexpr int PeriodFrames = 256;

private:
    friend class TDSMixerChannel;
    static void AudioCallback(void* mixer, unsigned char* stream, int len);
    void Mix(unsigned char* stream, int len);
    void WriteOutput(unsigned char* out, int frames) const;
    void CloseDevice();

    TMixerBitsPerSample FBitsPerSample = TMixerBitsPerSample::bs16Bit;
    bool FStereo = true;
    int FFrequency = 44100;
    TMixerLevel FLevel = TMixerLevel::lPriority;
    quint32 FSpeakerConfig = 4;

    quint32 FDevice = 0;
    bool FAudioInitialised = false;
    int FOutRate = 0;
    int FOutChannels = 0;
    bool FOut8Bit = false;
    std::vector<TDSMixerChannel*> FChannels; // owned
    // Mixing space for one slice of a period: stereo, in 16-bit sample units.
    static constexpr int SliceFrames = 512;
    std::array<float, 2 * SliceFrames> FAccumulator{};
    std::atomic<quint64> FFramesMixed{0};
    std::atomic<quint64> FPeriodsSkipped{0};
};

// The channel's write log: the buffer ranges last written and the media times
// they hold, in a ring of 50 entries.
class TPositionTimes {
public:
    struct TEntry {
        qint64 PositionStart = 0, PositionEnd = 0; // bytes in the ring buffer
        qint64 TimeStart = 0, TimeEnd = 0;         // 100-ns units
    };
    static constexpr int Count = 50;
    // Throws EDralError for an empty range or times that run backwards.
    void Add(qint64 positionStart, qint64 positionEnd, qint64 timeStart, qint64 timeEnd);
    const TEntry& Entry(int index) const { return FEntries[size_t(index)]; }
    int Next() const { return FNext; }

private:
    std::array<TEntry, Count> FEntries{};
    int FNext = 0;
};

// Refills one channel's buffer every interval while the channel plays.
class TUpdateChannelThread {
public:
    TUpdateChannelThread(TDSMixerChannel* channel, std::chrono::milliseconds interval);
    // Asks the thread to end, wakes it and waits for it.
    ~TUpdateChannelThread();
    TUpdateChannelThread(const TUpdateChannelThread&) = delete;
    TUpdateChannelThread& operator=(const TUpdateChannelThread&) = delete;

    void SetActive(bool active);
    bool Active() const { return FActive.load(); }

private:
    void Execute();

    TDSMixerChannel* FChannel;
    std::chrono::milliseconds FInterval;
    std::mutex FEventMutex;
    std::condition_variable FEvent;
    bool FSignalled = false; // an auto-reset event
    bool FTerminated = false;
    std::atomic<bool> FActive{false};
    std::thread FThread; // last: starts once the members above exist
};

// One sound: an audio file streamed into a looping ring buffer that the audio
// callback plays. Created on a mixer, which owns it (deleting it earlier is fine).
class TDSMixerChannel {
public:
    explicit TDSMixerChannel(TDSMixer* mixer);
    ~TDSMixerChannel();
    TDSMixerChannel(const TDSMixerChannel&) = delete;
    TDSMixerChannel& operator=(const TDSMixerChannel&) = delete;

    // Opens a file (an empty name only releases the current one); volume and pan
    // go back to 0. Throws EAudioReadError for a file the mixer cannot play: no
    // samples, other than 1 or 2 channels, other than 8 or 16 bits, a sample rate
    // outside MinFileRate ... MaxFileRate.
    void OpenFile(const QString& name);
    // Starts the sound where it stands (from its beginning after a stop): the
    // whole buffer is filled first. Throws "No file opened" and device errors.
    void Play();
    // Opens the device and fills the buffer as the first Play would, without
    // playing, so that the first play starts at once. Throws as Play does.
    void Prepare();
    // Stops and rewinds to the beginning.
    void Stop();
    // Hundredths of a decibel: 0 (full) ... -10000 (silent).
    void SetVolume(int volume);
    int Volume() const { return FVolume; }
    // -10000 (left only) ... 10000 (right only); 0 in the centre.
    void SetPan(int pan);
    int Pan() const { return FPan; }

    bool Playing() const { return FPlaying.load(); }
    const QString& FileName() const { return FFileName; }
    const TAudioFormat& Format() const { return FFormat; }
    qint64 DurationMs() const { return FDurationMs; }
    // How many plays have reached the output: counted when the callback that
    // mixes the first frames of a play returns. Readable from any thread.
    quint64 PlaysStarted() const { return FPlaysStarted.load(std::memory_order_acquire); }
    // When that callback returned, and the mixer's FramesMixed() then.
    std::chrono::steady_clock::time_point LastStartTime() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(FLastStart.load(std::memory_order_relaxed)));
    }
    quint64 FramesAtLastStart() const { return FFramesAtLastStart.load(std::memory_order_relaxed); }
    const TPositionTimes& WriteLog() const { return FWriteLog; }

    static constexpr int BufferMs = 4000;
    // The sample rates a file may have. The ring holds BufferMs of the file's
    // own format, so a header claiming an absurd rate would size it in gigabytes.
    static constexpr quint32 MinFileRate = 1000;
    static constexpr quint32 MaxFileRate = 384000;
    static constexpr int IntervalMs = BufferMs / 10;

private:
    friend class TDSMixer;
    friend class TUpdateChannelThread;
    void CreateBuffer();
    void ReleaseBuffer();
    void PrepareLocked();
    void Rewind();
    void FillFromFile(qint64 offset, qint64 length);
    void FillWhole();
    void Refill();
    void Update();
    void StopAfterError() noexcept;
    qint64 PlayCursor() const;
    qint64 BytesToEnd() const;
    void ApplyGains();
    // The callback's part: adds `frames` output frames of this channel to acc
    // (stereo) and moves the play cursor. Only under the lock.
    void MixInto(float* acc, int frames, int outRate);
    template <bool Wide, bool Stereo>
    void MixFrames(float* acc, int frames, quint64 step);

    TDSMixer* FMixer;
    std::unique_ptr<TAudioFileReader> FReader;
    QString FFileName;
    TAudioFormat FFormat;
    qint64 FDurationMs = 0;

    std::vector<unsigned char> FBuffer; // the ring; empty while released
    qint64 FBufferBytes = 0;
    qint64 FNearEnd = 0;
    qint64 FWritePos = 0;
    qint64 FEndPos = -1;
    bool FEnding = false;
    bool FFilled = false;
    bool FHoldsWholeSound = false; // the ring still holds the whole sound from its start
    qint64 FWholeSoundEnd = -1;
    std::atomic<bool> FPlaying{false};
    std::chrono::steady_clock::time_point FLastRefill{};

    // The play cursor: a frame of the ring and a fraction (1/2^32) of the next.
    quint32 FCursorFrame = 0;
    quint32 FCursorFraction = 0;
    bool FStartPending = false;
    std::atomic<quint64> FPlaysStarted{0};
    std::atomic<std::chrono::steady_clock::rep> FLastStart{0};
    std::atomic<quint64> FFramesAtLastStart{0};

    int FVolume = 0;
    int FPan = 0;
    float FGainLeft = 1.0f, FGainRight = 1.0f;

    TPositionTimes FWriteLog;
    std::unique_ptr<TUpdateChannelThread> FUpdateThread;
};
