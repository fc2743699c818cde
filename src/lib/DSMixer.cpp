#include "lib/DSMixer.h"

#include "lib/AudioLibraries.h"

#include <QCoreApplication>
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <source_location>

namespace {

using namespace std::chrono_literals;

// The one lock of all channels of the process (recursive: Update calls Stop).
std::recursive_timed_mutex SharedLock;
constexpr auto ChannelLockWait = 250ms;

// Takes the channels' lock for a public channel operation, waiting at most 250 ms.
class TChannelLock {
public:
    TChannelLock() : FOwns(SharedLock.try_lock_for(ChannelLockWait)) {}
    ~TChannelLock() {
        if (FOwns)
            SharedLock.unlock();
    }
    TChannelLock(const TChannelLock&) = delete;
    TChannelLock& operator=(const TChannelLock&) = delete;
    explicit operator bool() const { return FOwns; }

private:
    bool FOwns;
};

[[noreturn]] void InternalError(const char* text,
                                std::source_location where = std::source_location::current()) {
    throw EDralError(
        QStringLiteral("%1 (lib/DSMixer, line %2)").arg(QLatin1String(text)).arg(where.line()));
}

QString Tr(const char* text) {
    return QCoreApplication::translate("DSMixer", text);
}

// Linear gain of a level in hundredths of a decibel; -10000 and below is silence.
float GainOf(int level) {
    return level <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, level / 2000.0));
}

// Audio periods scale with the rate, so that they last about 5.8 ms: the power
// of two nearest to PeriodFrames at 44.1 kHz.
int PeriodFramesFor(int rate) {
    const double target = double(TDSMixer::PeriodFrames) * rate / 44100.0;
    int frames = 64;
    while (frames < 4096 && frames * 2 <= target * 1.41)
        frames *= 2;
    return frames;
}

} // namespace

// ---------------------------------------------------------------------------
// TDSMixer

TDSMixer::TDSMixer() = default;

std::recursive_timed_mutex& TDSMixer::ChannelLock() {
    return SharedLock;
}

TDSMixer::~TDSMixer() {
    Close();
    while (!FChannels.empty())
        delete FChannels.back(); // unlists itself
}

void TDSMixer::SetFrequency(int hz) {
    FFrequency = std::clamp(hz, 100, 100000);
}

void TDSMixer::Device() {
    if (FDevice) {
        // A device that went away (unplugged, server restarted) is opened anew.
        if (Sdl().GetAudioDeviceStatus(FDevice) != SDL_AUDIO_STOPPED)
            return;
        CloseDevice();
    }
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!FAudioInitialised) {
        if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw EDirectXError(QString::fromUtf8(Sdl().GetError()));
        FAudioInitialised = true;
    }
    SDL_AudioSpec want{};
    want.freq = FFrequency;
    want.format = FBitsPerSample == TMixerBitsPerSample::bs8Bit ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = FStereo ? 2 : 1;
    want.samples = static_cast<Uint16>(PeriodFramesFor(FFrequency));
    want.callback = &TDSMixer::AudioCallback;
    want.userdata = this;
    const int changes = FLevel == TMixerLevel::lNormal
                            ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE
                            : 0;
    SDL_AudioSpec have{};
    FDevice = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, changes);
    if (!FDevice) {
        const QString message = QString::fromUtf8(Sdl().GetError());
        // Leave the subsystem so that the next try chooses its driver afresh.
        CloseDevice();
        throw EDirectXError(message);
    }
    FOutRate = have.freq;
    FOutChannels = std::max<int>(have.channels, 1);
    FOut8Bit = have.format == AUDIO_U8;
    if (FLevel != TMixerLevel::lNormal) {
        FFrequency = have.freq;
        FStereo = have.channels >= 2;
        FBitsPerSample = FOut8Bit ? TMixerBitsPerSample::bs8Bit : TMixerBitsPerSample::bs16Bit;
    }
    Sdl().PauseAudioDevice(FDevice, 0); // runs from now on, silent between sounds
}

void TDSMixer::CloseDevice() {
    if (FDevice) {
        Sdl().CloseAudioDevice(FDevice);
        FDevice = 0;
    }
    if (FAudioInitialised) {
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
        FAudioInitialised = false;
    }
}

void TDSMixer::Close() {
    std::lock_guard lock(SharedLock);
    // The callback only tries the lock, so closing under it cannot deadlock.
    CloseDevice();
    for (TDSMixerChannel* channel : FChannels)
        channel->ReleaseBuffer();
}

void TDSMixer::AudioCallback(void* mixer, unsigned char* stream, int len) {
    static_cast<TDSMixer*>(mixer)->Mix(stream, len);
}

// The audio thread: never allocates, logs or waits.
void TDSMixer::Mix(unsigned char* stream, int len) {
    const int frameBytes = (FOut8Bit ? 1 : 2) * FOutChannels;
    const int frames = len / frameBytes;
    const unsigned char silence = FOut8Bit ? 128 : 0;
    std::unique_lock lock(SharedLock, std::try_to_lock);
    if (!lock.owns_lock()) {
        std::memset(stream, silence, size_t(len));
        FPeriodsSkipped.fetch_add(1, std::memory_order_relaxed);
        FFramesMixed.fetch_add(quint64(frames), std::memory_order_release);
        return;
    }
    bool anyPlaying = false;
    for (const TDSMixerChannel* channel : FChannels)
        anyPlaying = anyPlaying || (channel->FPlaying.load(std::memory_order_relaxed) &&
                                    !channel->FBuffer.empty());
    if (!anyPlaying) {
        std::memset(stream, silence, size_t(len));
    } else {
        for (int done = 0; done < frames;) {
            const int slice = std::min(SliceFrames, frames - done);
            std::fill_n(FAccumulator.begin(), 2 * slice, 0.0f);
            for (TDSMixerChannel* channel : FChannels)
                channel->MixInto(FAccumulator.data(), slice, FOutRate);
            WriteOutput(stream + size_t(done) * size_t(frameBytes), slice);
            done += slice;
        }
    }
    // The period is complete: plays whose first frames it holds have started.
    const quint64 mixed =
        FFramesMixed.fetch_add(quint64(frames), std::memory_order_release) + quint64(frames);
    for (TDSMixerChannel* channel : FChannels) {
        if (channel->FStartPending && channel->FPlaying.load(std::memory_order_relaxed) &&
            anyPlaying) {
            channel->FStartPending = false;
            channel->FLastStart.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                                      std::memory_order_relaxed);
            channel->FFramesAtLastStart.store(mixed, std::memory_order_relaxed);
            channel->FPlaysStarted.fetch_add(1, std::memory_order_release);
        }
    }
}

void TDSMixer::WriteOutput(unsigned char* out, int frames) const {
    const float* acc = FAccumulator.data();
    auto clamp16 = [](float v) {
        return static_cast<int>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
    };
    for (int i = 0; i < frames; ++i) {
        const float left = acc[2 * i], right = acc[2 * i + 1];
        for (int c = 0; c < FOutChannels; ++c) {
            // Mono gets both sides; surround layouts get the front pair.
            const float v = FOutChannels == 1 ? (left + right) * 0.5f
                            : c == 0          ? left
                            : c == 1          ? right
                                              : 0.0f;
            const int s = clamp16(v);
            if (FOut8Bit) {
                *out++ = static_cast<unsigned char>((s + 32768) >> 8);
            } else {
                const auto s16 = static_cast<qint16>(s);
                std::memcpy(out, &s16, 2);
                out += 2;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// TPositionTimes

void TPositionTimes::Add(qint64 positionStart, qint64 positionEnd, qint64 timeStart,
                         qint64 timeEnd) {
    if (timeStart > timeEnd)
        InternalError("Internal Error: Time Start higher then Time End");
    if (positionStart >= positionEnd)
        InternalError("Internal Error: Position Start not inferior to Position End");
    FEntries[size_t(FNext)] = {positionStart, positionEnd, timeStart, timeEnd};
    FNext = (FNext + 1) % Count;
}

// ---------------------------------------------------------------------------
// TUpdateChannelThread

TUpdateChannelThread::TUpdateChannelThread(TDSMixerChannel* channel,
                                           std::chrono::milliseconds interval)
    : FChannel(channel), FInterval(interval), FThread(&TUpdateChannelThread::Execute, this) {}

TUpdateChannelThread::~TUpdateChannelThread() {
    {
        std::lock_guard event(FEventMutex);
        FTerminated = true;
        FSignalled = true;
    }
    FEvent.notify_one();
    FThread.join();
}

void TUpdateChannelThread::SetActive(bool active) {
    if (FActive.exchange(active) == active || !active)
        return;
    {
        std::lock_guard event(FEventMutex);
        FSignalled = true;
    }
    FEvent.notify_one();
}

void TUpdateChannelThread::Execute() {
    std::unique_lock event(FEventMutex);
    const auto woken = [this] { return FSignalled || FTerminated; };
    while (!FTerminated) {
        if (!FActive) {
            FEvent.wait(event, woken);
            FSignalled = false;
            continue;
        }
        if (FEvent.wait_for(event, FInterval, woken)) {
            FSignalled = false;
            continue;
        }
        event.unlock();
        {
            std::unique_lock lock(SharedLock, ChannelLockWait);
            if (lock.owns_lock() && FActive) {
                try {
                    FChannel->Update();
                } catch (...) {
                    // Nobody on this thread could report it: a sound that cannot
                    // be read any more goes quiet instead of looping stale data.
                    FChannel->StopAfterError();
                }
            }
        }
        event.lock();
    }
}

// ---------------------------------------------------------------------------
// TDSMixerChannel

TDSMixerChannel::TDSMixerChannel(TDSMixer* mixer)
    : FMixer(mixer), FUpdateThread(std::make_unique<TUpdateChannelThread>(
                         this, std::chrono::milliseconds(IntervalMs))) {
    std::lock_guard lock(SharedLock);
    FMixer->FChannels.push_back(this);
}

TDSMixerChannel::~TDSMixerChannel() {
    {
        std::lock_guard lock(SharedLock);
        FUpdateThread->SetActive(false);
        FPlaying = false;
        auto& list = FMixer->FChannels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FUpdateThread.reset(); // before the members its Update uses go
}

void TDSMixerChannel::OpenFile(const QString& name) {
    TChannelLock lock;
    if (!lock)
        throw EDralError(Tr("The sound channel is busy."));
    ReleaseBuffer();
    FReader.reset();
    FFileName.clear();
    FFormat = {};
    FDurationMs = 0;
    FVolume = 0;
    FPan = 0;
    ApplyGains();
    if (name.isEmpty())
        return;
    auto reader = std::make_unique<TAudioFileReader>(name);
    const TAudioFormat& format = reader->Format();
    // First, since the duration is counted in the file's rate.
    if (format.SamplesPerSec < MinFileRate || format.SamplesPerSec > MaxFileRate)
        throw EAudioReadError(Tr("Invalid sample rate."));
    const qint64 durationMs = reader->Duration() / 10000;
    if (durationMs == 0)
        throw EAudioReadError(Tr("Audio file is empty."));
    if (format.Channels != 1 && format.Channels != 2)
        throw EAudioReadError(Tr("Invalid number of channels."));
    if (format.FormatTag != WaveFormatPcm ||
        (format.BitsPerSample != 8 && format.BitsPerSample != 16))
        throw EAudioReadError(Tr("Invalid number of bits per sample."));
    reader->SetStart(0);
    reader->SetLength(0);
    FFormat = format;
    FDurationMs = durationMs;
    FFileName = name;
    FReader = std::move(reader);
}

void TDSMixerChannel::CreateBuffer() {
    if (!FReader)
        throw EDralError(Tr("No file opened"));
    const qint64 bytes = qint64(BufferMs) * FFormat.AvgBytesPerSec / 1000;
    FMixer->Device();
    FBufferBytes = bytes - bytes % FFormat.BlockAlign;
    FNearEnd = FBufferBytes * 40 / 100;
    FBuffer.assign(size_t(FBufferBytes), FFormat.BitsPerSample == 8 ? 128 : 0);
    FWritePos = 0;
    FEndPos = -1;
    FEnding = false;
    FFilled = false;
    FHoldsWholeSound = false;
    FCursorFrame = 0;
    FCursorFraction = 0;
    ApplyGains();
}

void TDSMixerChannel::ReleaseBuffer() {
    FUpdateThread->SetActive(false);
    FPlaying = false;
    FStartPending = false;
    if (!FBuffer.empty() && FReader) {
        try {
            FReader->Seek(FReader->Start());
        } catch (const EDralError&) {
            // The next play starts wherever the reader stands.
        }
    }
    std::vector<unsigned char>().swap(FBuffer);
    FBufferBytes = 0;
    FFilled = false;
    FHoldsWholeSound = false;
    FEnding = false;
    FEndPos = -1;
    FWritePos = 0;
    FCursorFrame = 0;
    FCursorFraction = 0;
}

void TDSMixerChannel::PrepareLocked() {
    if (FBuffer.empty())
        CreateBuffer();
    else
        FMixer->Device();
    if (!FFilled)
        FillWhole();
}

void TDSMixerChannel::Prepare() {
    TChannelLock lock;
    if (!lock || FPlaying)
        return;
    PrepareLocked();
}

void TDSMixerChannel::Play() {
    TChannelLock lock;
    if (!lock || FPlaying)
        return;
    PrepareLocked();
    FStartPending = true;
    FPlaying = true;
    FUpdateThread->SetActive(true);
}

void TDSMixerChannel::Stop() {
    TChannelLock lock;
    if (!lock || FBuffer.empty())
        return;
    FUpdateThread->SetActive(false);
    FPlaying = false;
    Rewind();
}

void TDSMixerChannel::Rewind() {
    FStartPending = false;
    FCursorFrame = 0;
    FCursorFraction = 0;
    FWritePos = 0;
    FFilled = false;
    FEnding = false;
    FEndPos = -1;
    FReader->Seek(FReader->Start());
}

void TDSMixerChannel::StopAfterError() noexcept {
    FUpdateThread->SetActive(false);
    FPlaying = false;
    try {
        Rewind();
    } catch (...) {
        // Already silent; the next play starts wherever the reader stands.
    }
}

void TDSMixerChannel::SetVolume(int volume) {
    TChannelLock lock;
    if (!lock)
        return;
    FVolume = std::clamp(volume, -10000, 0);
    ApplyGains();
}

void TDSMixerChannel::SetPan(int pan) {
    TChannelLock lock;
    if (!lock)
        return;
    FPan = std::clamp(pan, -10000, 10000);
    ApplyGains();
}

// A pan towards one side lowers the other side by as many hundredths of a decibel.
void TDSMixerChannel::ApplyGains() {
    const float gain = GainOf(FVolume);
    FGainLeft = gain * (FPan > 0 ? GainOf(-FPan) : 1.0f);
    FGainRight = gain * (FPan < 0 ? GainOf(FPan) : 1.0f);
}

// Writes `length` bytes of the ring from `offset` on: the file's data while it
// lasts, then silence. Where the file ends, the reader is rewound and the end
// position noted.
void TDSMixerChannel::FillFromFile(qint64 offset, qint64 length) {
    if (length < 1)
        InternalError("Read from file not higher than 0");
    const unsigned char silence = FFormat.BitsPerSample == 8 ? 128 : 0;
    qint64 position = offset;
    qint64 remaining = length;
    while (remaining > 0) {
        if (FEndPos == -1) {
            const qint64 got = FReader->Read(FBuffer.data() + position, remaining);
            if (got > 0)
                FWriteLog.Add(position, position + got, FReader->SampleStart(),
                              FReader->SampleEnd());
            if (got < remaining) {
                FEndPos = position + got;
                FReader->Seek(FReader->Start());
            }
            position += got;
            remaining -= got;
        } else {
            std::memset(FBuffer.data() + position, silence, size_t(remaining));
            FWriteLog.Add(position, position + remaining, FReader->SampleEnd(),
                          FReader->SampleEnd());
            position += remaining;
            remaining = 0;
        }
    }
}

qint64 TDSMixerChannel::PlayCursor() const {
    return qint64(FCursorFrame) * FFormat.BlockAlign;
}

qint64 TDSMixerChannel::BytesToEnd() const {
    qint64 bytes = FEndPos - PlayCursor();
    if (bytes <= 0)
        bytes += FBufferBytes;
    return bytes;
}

// Fills the whole ring from the start of the sound. A sound that fits in the
// ring and has not been overwritten since its last fill is still there whole:
// then only its end is noted again, so that a restart (a key click at every
// keystroke) holds the lock for next to nothing.
void TDSMixerChannel::FillWhole() {
    if (FHoldsWholeSound) {
        FEndPos = FWholeSoundEnd;
    } else {
        FillFromFile(0, FBufferBytes);
        FHoldsWholeSound = FEndPos != -1;
        FWholeSoundEnd = FEndPos;
    }
    FFilled = true;
}

// New data goes into the part of the ring played since the last refill, so the
// ring holds the next four seconds.
void TDSMixerChannel::Refill() {
    if (!FFilled) {
        FillWhole();
        return;
    }
    FHoldsWholeSound = false; // what is written now overwrites played data
    const qint64 cursor = PlayCursor();
    if (cursor < FWritePos) {
        FillFromFile(FWritePos, FBufferBytes - FWritePos);
        if (cursor > 0)
            FillFromFile(0, cursor);
    } else if (cursor > FWritePos) {
        FillFromFile(FWritePos, cursor - FWritePos);
    }
    FWritePos = cursor;
}

// Runs on the update thread under the lock. Once the end of the sound lies within
// the near-end distance ahead of the cursor, the channel is stopped at the first
// update that finds the cursor past it.
void TDSMixerChannel::Update() {
    if (!FPlaying)
        return;
    if (FEnding && BytesToEnd() > FNearEnd) {
        Stop();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastRefill >= std::chrono::milliseconds(IntervalMs)) {
        FLastRefill = now;
        if (FEndPos != -1 && BytesToEnd() <= FNearEnd)
            FEnding = true;
        Refill();
    }
}

void TDSMixerChannel::MixInto(float* acc, int frames, int outRate) {
    if (!FPlaying.load(std::memory_order_relaxed) || FBuffer.empty() || outRate <= 0)
        return;
    const quint64 step = (quint64(FFormat.SamplesPerSec) << 32) / quint64(outRate);
    const bool wide = FFormat.BitsPerSample == 16;
    if (FFormat.Channels == 2)
        wide ? MixFrames<true, true>(acc, frames, step) : MixFrames<false, true>(acc, frames, step);
    else
        wide ? MixFrames<true, false>(acc, frames, step)
             : MixFrames<false, false>(acc, frames, step);
}

// Resamples linearly from the ring at the cursor (the frame rates may differ)
// and adds the frames with the channel's gains.
template <bool Wide, bool Stereo>
void TDSMixerChannel::MixFrames(float* acc, int frames, quint64 step) {
    constexpr int channels = Stereo ? 2 : 1;
    const unsigned char* ring = FBuffer.data();
    const auto frameCount = quint32(FBufferBytes / FFormat.BlockAlign);
    auto sample = [ring](quint32 frame, int side) -> float {
        const size_t index = size_t(frame) * channels + size_t(side);
        if constexpr (Wide) {
            qint16 v;
            std::memcpy(&v, ring + 2 * index, 2);
            return float(v);
        } else {
            return (float(ring[index]) - 128.0f) * 256.0f;
        }
    };
    quint32 frame = FCursorFrame;
    quint32 fraction = FCursorFraction;
    const float gainLeft = FGainLeft, gainRight = FGainRight;
    for (int i = 0; i < frames; ++i) {
        const quint32 next = frame + 1 == frameCount ? 0 : frame + 1;
        const float t = float(fraction) * (1.0f / 4294967296.0f);
        const float l0 = sample(frame, 0);
        const float left = l0 + (sample(next, 0) - l0) * t;
        float right = left;
        if constexpr (Stereo) {
            const float r0 = sample(frame, 1);
            right = r0 + (sample(next, 1) - r0) * t;
        }
        acc[2 * i] += left * gainLeft;
        acc[2 * i + 1] += right * gainRight;
        const quint64 advanced = quint64(fraction) + step;
        fraction = quint32(advanced);
        frame += quint32(advanced >> 32);
        while (frame >= frameCount)
            frame -= frameCount;
    }
    FCursorFrame = frame;
    FCursorFraction = fraction;
}
