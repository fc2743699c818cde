#include "lib/DSMixer.h"
#include "SoundTestUtils.h"
#include "TestUtils.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

constexpr int Rate = 44100; // the mixer's output rate

// A signal that is never 0 and tells its samples apart over `period` samples.
std::vector<qint16> Pattern(int count, int period = 30000) {
    std::vector<qint16> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = qint16(1000 + i % period);
    return samples;
}

// Plays the channel and waits until `frames` output frames have followed the
// period in which it started.
void PlayFor(TDSMixer& mixer, TDSMixerChannel& channel, qint64 frames) {
    const quint64 before = channel.PlaysStarted();
    channel.Play();
    ASSERT_TRUE(WaitUntil([&] { return channel.PlaysStarted() > before; }, 10000));
    const quint64 start = mixer.FramesMixed();
    ASSERT_TRUE(WaitUntil([&] { return mixer.FramesMixed() >= start + quint64(frames); }, 60000));
}

void ExpectSamples(const std::vector<qint16>& actual, const std::vector<qint16>& expected,
                   int tolerance = 0) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_LE(std::abs(actual[i] - expected[i]), tolerance)
            << "sample " << i << ": " << actual[i] << " instead of " << expected[i];
}

} // namespace

TEST(DSMixer, OpenFileRefusesWhatItCannotPlay) {
    TProgramFolder dir;
    const struct {
        const char* name;
        int encoding, channels, frames;
        const char* message;
    } cases[] = {
        {"empty.wav", SF_FORMAT_PCM_16, 1, 0, "Audio file is empty."},
        {"deep.wav", SF_FORMAT_PCM_24, 1, 800, "Invalid number of bits per sample."},
        {"float.wav", SF_FORMAT_FLOAT, 2, 800, "Invalid number of bits per sample."},
        {"surround.wav", SF_FORMAT_PCM_16, 6, 800, "Invalid number of channels."},
    };
    TDSMixer mixer;
    auto* channel = new TDSMixerChannel(&mixer);
    for (const auto& c : cases) {
        WriteWav(dir.Path(c.name), std::vector<qint16>(size_t(c.frames * c.channels), 1000), 8000,
                 c.channels, c.encoding);
        try {
            channel->OpenFile(dir.Path(c.name));
            ADD_FAILURE() << c.name << " accepted";
        } catch (const EDralError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
        // Nothing of the refused file stays on the channel.
        EXPECT_EQ(channel->FileName(), "");
        try {
            channel->Play();
            ADD_FAILURE() << "played without a file";
        } catch (const EDralError& e) {
            EXPECT_EQ(e.Message(), "No file opened");
        }
    }
    EXPECT_FALSE(mixer.IsOpen());
}

TEST(DSMixer, OpenFileRefusesSampleRatesOutsideItsRange) {
    // The ring holds four seconds of the file's own format: an absurd rate in a
    // header must be refused before anything is sized by it.
    TProgramFolder dir;
    const struct {
        quint32 rate;
        bool accepted;
    } cases[] = {
        {999, false},    {1000, true},       {384000, true},
        {384001, false}, {100000000, false}, {2000000000, false},
    };
    TDSMixer mixer;
    auto* channel = new TDSMixerChannel(&mixer);
    for (const auto& c : cases) {
        const QString path = dir.Path(QStringLiteral("rate%1.wav").arg(c.rate));
        // Long enough to last over a millisecond at 10^8 Hz.
        WriteWav(path, Pattern(120000), 8000, 1, SF_FORMAT_PCM_16);
        SetWavSampleRate(path, c.rate);
        try {
            channel->OpenFile(path);
            EXPECT_TRUE(c.accepted) << c.rate << " Hz accepted";
            EXPECT_EQ(channel->Format().SamplesPerSec, c.rate);
        } catch (const EAudioReadError& e) {
            EXPECT_FALSE(c.accepted) << c.rate << " Hz: " << e.Message().toStdString();
            EXPECT_EQ(e.Message(), "Invalid sample rate.") << c.rate;
            EXPECT_EQ(channel->FileName(), "");
        }
    }
    EXPECT_FALSE(mixer.IsOpen());
}

TEST(DSMixer, PropertiesAndChannelDefaults) {
    TProgramFolder dir;
    TDSMixer mixer;
    EXPECT_EQ(mixer.Frequency(), 44100);
    EXPECT_TRUE(mixer.Stereo());
    EXPECT_EQ(mixer.BitsPerSample(), TMixerBitsPerSample::bs16Bit);
    EXPECT_EQ(mixer.Level(), TMixerLevel::lPriority);
    mixer.SetFrequency(50);
    EXPECT_EQ(mixer.Frequency(), 100);
    mixer.SetFrequency(200000);
    EXPECT_EQ(mixer.Frequency(), 100000);

    TDSMixerChannel channel(&mixer);
    WriteWav(dir.Path("a.wav"), Pattern(800), 8000, 1, SF_FORMAT_PCM_16);
    channel.OpenFile(dir.Path("a.wav"));
    EXPECT_EQ(channel.DurationMs(), 100);
    channel.SetVolume(-500);
    channel.SetPan(20000);
    EXPECT_EQ(channel.Volume(), -500);
    EXPECT_EQ(channel.Pan(), 10000);
    channel.OpenFile(dir.Path("a.wav"));
    EXPECT_EQ(channel.Volume(), 0);
    EXPECT_EQ(channel.Pan(), 0);
}

// What a channel plays reaches the output with its volume and pan: a level of
// v hundredths of a decibel scales by 10^(v/2000); a pan lowers the far side.
TEST(DSMixer, PlayedSoundHasItsVolumeAndPan) {
    TProgramFolder dir;
    std::vector<qint16> signal(2000);
    for (size_t k = 0; k < signal.size(); ++k)
        signal[k] = qint16(2000 + (k * 37) % 20000);
    WriteWav(dir.Path("click.wav"), signal, Rate, 1, SF_FORMAT_PCM_16);
    const struct {
        int volume, pan;
        double left, right; // expected gains
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {-2000, 0, 0.1, 0.1},
        {0, -10000, 1.0, 0.0},
        {-600, 600, std::pow(10.0, -0.6), std::pow(10.0, -0.3)},
        {-10000, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", pan " << c.pan);
        TDiskAudio disk;
        {
            TDSMixer mixer;
            TDSMixerChannel channel(&mixer);
            channel.OpenFile(dir.Path("click.wav"));
            channel.SetVolume(c.volume); // before the first play: applies at once
            channel.SetPan(c.pan);
            PlayFor(mixer, channel, qint64(signal.size()) + 2048);
        }
        for (int side = 0; side < 2; ++side) {
            const double gain = side == 0 ? c.left : c.right;
            std::vector<qint16> expected;
            if (gain > 0)
                for (const qint16 s : signal)
                    expected.push_back(qint16(std::lrint(s * gain)));
            ExpectSamples(disk.Played(side), expected, 1);
        }
    }
}

// An 8-bit stereo sound at 22,050 Hz plays at twice as many frames, each
// second frame halfway between its neighbours.
TEST(DSMixer, ConvertsEightBitStereoAndTheRate) {
    TProgramFolder dir;
    const int frames = 500;
    std::vector<qint16> samples;
    for (int k = 0; k < frames; ++k) {
        samples.push_back(qint16((k % 100 + 1) * 256));
        samples.push_back(qint16(-(k % 50 + 1) * 256));
    }
    WriteWav(dir.Path("narrow.wav"), samples, Rate / 2, 2, SF_FORMAT_PCM_U8);
    TDiskAudio disk;
    {
        TDSMixer mixer;
        TDSMixerChannel channel(&mixer);
        channel.OpenFile(dir.Path("narrow.wav"));
        EXPECT_EQ(channel.Format().BitsPerSample, 8);
        PlayFor(mixer, channel, 2 * frames + 2048);
    }
    for (int side = 0; side < 2; ++side) {
        std::vector<qint16> expected;
        for (int k = 0; k < frames; ++k) {
            const int now = samples[size_t(2 * k + side)];
            const int next = k + 1 < frames ? samples[size_t(2 * k + 2 + side)] : 0;
            expected.push_back(qint16(now));
            expected.push_back(qint16((now + next) / 2));
        }
        ExpectSamples(disk.Played(side), expected);
    }
}

// The output format is the mixer's: here 8-bit mono at 22,050 Hz, which the
// device is held to (SDL converts for a device that differs).
TEST(DSMixer, MixesIntoEightBitMonoOutput) {
    TProgramFolder dir;
    std::vector<qint16> samples;
    for (int k = 0; k < 1000; ++k)
        samples.push_back(qint16((k % 120 - 60 + (k % 120 >= 60 ? 1 : 0)) * 256));
    WriteWav(dir.Path("a.wav"), samples, Rate / 2, 1, SF_FORMAT_PCM_16);
    TDiskAudio disk;
    {
        TDSMixer mixer;
        mixer.SetBitsPerSample(TMixerBitsPerSample::bs8Bit);
        mixer.SetStereo(false);
        mixer.SetFrequency(Rate / 2);
        TDSMixerChannel channel(&mixer);
        channel.OpenFile(dir.Path("a.wav"));
        PlayFor(mixer, channel, qint64(samples.size()) + 1024);
        EXPECT_EQ(mixer.OutputRate(), Rate / 2);
        EXPECT_EQ(mixer.OutputChannels(), 1);
        EXPECT_FALSE(mixer.Stereo());
    }
    QByteArray expected;
    for (const qint16 s : samples)
        expected.append(char(s / 256 + 128));
    QByteArray played = disk.Bytes();
    played.replace(char(128), QByteArray()); // silence
    EXPECT_EQ(played.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(DSMixer, StopThenPlayRestartsFromTheStart) {
    TProgramFolder dir;
    const std::vector<qint16> ramp = Pattern(30000);
    WriteWav(dir.Path("ramp.wav"), ramp, Rate, 1, SF_FORMAT_PCM_16);
    TDiskAudio disk;
    {
        TDSMixer mixer;
        TDSMixerChannel channel(&mixer);
        channel.OpenFile(dir.Path("ramp.wav"));
        PlayFor(mixer, channel, 8000);
        channel.Stop();
        EXPECT_FALSE(channel.Playing());
        PlayFor(mixer, channel, qint64(ramp.size()) + 2048);
    }
    // The first play, cut short, then the whole sound from its first sample.
    const std::vector<qint16> played = disk.Played(0);
    ASSERT_GT(played.size(), ramp.size());
    const size_t cut = played.size() - ramp.size();
    EXPECT_GE(cut, 8000u);
    EXPECT_LT(cut, ramp.size());
    ExpectSamples(std::vector<qint16>(played.begin(), played.begin() + qsizetype(cut)),
                  std::vector<qint16>(ramp.begin(), ramp.begin() + qsizetype(cut)));
    ExpectSamples(std::vector<qint16>(played.begin() + qsizetype(cut), played.end()), ramp);
}

// Sounds end by themselves: a long one streams through the 4-second buffer,
// a short one plays whole; after the end the channel plays silence until it
// stops, at most about a buffer length plus a refill interval later.
TEST(DSMixer, SoundsPlayToTheirEndAndTheChannelStops) {
    TProgramFolder dir;
    const struct {
        int frames;
        double maxSecondsAfterEnd;
    } cases[] = {
        {6 * Rate, 1.0},  // the end shows up during refills: stops within an interval
        {Rate / 10, 5.5}, // the end is in the first fill: the buffer plays round once more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<qint16> sound = Pattern(c.frames);
        WriteWav(dir.Path("sound.wav"), sound, Rate, 1, SF_FORMAT_PCM_16);
        TDiskAudio disk;
        {
            TDSMixer mixer;
            TDSMixerChannel channel(&mixer);
            channel.OpenFile(dir.Path("sound.wav"));
            PlayFor(mixer, channel, 0);
            const quint64 start = mixer.FramesMixed();
            ASSERT_TRUE(WaitUntil([&] { return !channel.Playing(); }, 60000));
            const double seconds = double(mixer.FramesMixed() - start) / Rate;
            EXPECT_GE(seconds, double(c.frames) / Rate);
            EXPECT_LE(seconds, double(c.frames) / Rate + c.maxSecondsAfterEnd);
        }
        ExpectSamples(disk.Played(0), sound);
    }
}

// The audio callback never waits for the channels' lock: while it is taken the
// output goes on in silence, and the sound resumes where it was.
TEST(DSMixer, CallbackPlaysSilenceWhileTheLockIsTaken) {
    TProgramFolder dir;
    const std::vector<qint16> ramp = Pattern(20000);
    WriteWav(dir.Path("ramp.wav"), ramp, Rate, 1, SF_FORMAT_PCM_16);
    TDiskAudio disk;
    {
        TDSMixer mixer;
        TDSMixerChannel channel(&mixer);
        channel.OpenFile(dir.Path("ramp.wav"));
        PlayFor(mixer, channel, 4000);
        const quint64 skipped = mixer.PeriodsSkipped();
        {
            std::lock_guard lock(TDSMixer::ChannelLock());
            const quint64 now = mixer.FramesMixed();
            ASSERT_TRUE(WaitUntil(
                [&] { return mixer.FramesMixed() >= now + 20 * TDSMixer::PeriodFrames; }, 10000));
        }
        EXPECT_GE(mixer.PeriodsSkipped(), skipped + 19);
        const quint64 now = mixer.FramesMixed();
        ASSERT_TRUE(WaitUntil([&] { return mixer.FramesMixed() >= now + ramp.size(); }, 30000));
    }
    ExpectSamples(disk.Played(0), ramp);
}

TEST(DSMixer, DeviceErrorsCarrySdlsMessageAndTheNextPlayTriesAgain) {
    TProgramFolder dir;
    WriteWav(dir.Path("a.wav"), Pattern(800), 8000, 1, SF_FORMAT_PCM_16);
    TDSMixer mixer;
    TDSMixerChannel channel(&mixer);
    channel.OpenFile(dir.Path("a.wav"));
    {
        TScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        try {
            channel.Play();
            ADD_FAILURE() << "played without a device";
        } catch (const EDirectXError& e) {
            EXPECT_TRUE(e.Message().contains("no-such-driver")) << e.Message().toStdString();
        }
        EXPECT_FALSE(channel.Playing());
        EXPECT_FALSE(mixer.IsOpen());
    }
    TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    channel.Play();
    EXPECT_TRUE(channel.Playing());
    EXPECT_TRUE(mixer.IsOpen());
}
