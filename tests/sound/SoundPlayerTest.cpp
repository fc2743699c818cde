#include "sound/SoundPlayer.h"
#include "SoundTestUtils.h"
#include "TestUtils.h"
#include "base/AppInfo.h"
#include "base/Clock.h"
#include "lib/DSMixer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sndfile.h>

namespace {

constexpr int Rate = 44100;

// Each test has its own program folder, for replacement sounds.
class SoundPlayer : public testing::Test {
protected:
    void SetUp() override { InitAppInfo(Folder.Path("dral"), "1.0.0.0"); }
    void TearDown() override {
        DoneSounds();
        SetSoundMessageHandler(nullptr);
        Clock::SetNowForTesting(QDateTime());
        DoneAppInfo();
    }
    void CatchMessages() {
        SetSoundMessageHandler([this](const QString& m) { Messages << m; });
    }
    // A replacement sound of one constant sample value.
    void WriteConstant(const char* name, int frames, qint16 value) {
        WriteWav(Folder.Path(name), std::vector<qint16>(size_t(frames), value), Rate, 1,
                 SF_FORMAT_PCM_16);
    }
    // Plays a sound and waits until `frames` output frames have followed its start.
    static void PlayFor(void (*play)(), int channel, qint64 frames) {
        TDSMixerChannel* c = SoundChannelForTesting(channel);
        const quint64 before = c->PlaysStarted();
        play();
        ASSERT_TRUE(WaitUntil([&] { return c->PlaysStarted() > before; }, 10000));
        TDSMixer* mixer = SoundMixerForTesting();
        const quint64 start = mixer->FramesMixed();
        ASSERT_TRUE(
            WaitUntil([&] { return mixer->FramesMixed() >= start + quint64(frames); }, 30000));
    }

    TProgramFolder Folder;
    QStringList Messages;
};

// The fields of a RIFF WAVE file that the built-in sounds are defined by.
struct TWaveHeader {
    int FormatTag = 0, Channels = 0, Rate = 0, Bits = 0;
    qint64 DataBytes = -1, FactSamples = -1;
};

TWaveHeader ParseWave(const QByteArray& bytes) {
    TWaveHeader h;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return h;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(data + at + 4);
        const uchar* body = data + at + 8;
        if (id == "fmt " && size >= 16) {
            h.FormatTag = qFromLittleEndian<quint16>(body);
            h.Channels = qFromLittleEndian<quint16>(body + 2);
            h.Rate = int(qFromLittleEndian<quint32>(body + 4));
            h.Bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "fact" && size >= 4) {
            h.FactSamples = qFromLittleEndian<quint32>(body);
        } else if (id == "data") {
            h.DataBytes = size;
        }
        at += 8 + size + (size & 1);
    }
    return h;
}

} // namespace

TEST_F(SoundPlayer, VolumeMapsLogarithmicallyToChannelLevels) {
    const struct {
        int volume, level;
    } cases[] = {
        {-7, -10000}, {0, -10000}, {1, -10000}, {2, -8997}, {10, -6667}, {100, -3333},
        {500, -1003}, {999, -1},   {1000, 0},   {1001, 0},  {100000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundVolumeLevel(c.volume), c.level) << c.volume;

    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    for (int i = 0; i < 3; ++i) // full level until the settings give a volume
        EXPECT_EQ(SoundChannelForTesting(i)->Volume(), 0);
    SetSoundVolume(500);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SoundChannelForTesting(i)->Volume(), -1003);

    // A volume given before the sounds are set up (the window applies its
    // settings before they are) is theirs once they are.
    DoneSounds();
    SetSoundVolume(100);
    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SoundChannelForTesting(i)->Volume(), -3333);
}

TEST_F(SoundPlayer, BuiltInSoundsHaveTheirFormatsAndLengths) {
    const struct {
        const char* resource;
        int tag, rate, bits;
        qint64 samples;
    } sounds[] = {
        {":/WAVE/ALARM_WAV", 1, 22050, 16, 65898},
        {":/WAVE/KEYENTER_WAV", 1, 22050, 16, 8227},
        {":/WAVE/KEYANY_WAV", 7, 44100, 8, 6780},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.resource);
        const TWaveHeader h = ParseWave(ReadBytes(s.resource));
        EXPECT_EQ(h.FormatTag, s.tag);
        EXPECT_EQ(h.Channels, 1);
        EXPECT_EQ(h.Rate, s.rate);
        EXPECT_EQ(h.Bits, s.bits);
        EXPECT_EQ(h.DataBytes, s.samples * s.bits / 8);
        if (s.tag != 1) { // a compressed format carries its sample count
            EXPECT_EQ(h.FactSamples, s.samples);
        }
    }

    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    const struct {
        quint32 rate;
        qint64 ms;
    } loaded[] = {{22050, 2988}, {22050, 373}, {44100, 153}};
    for (int i = 0; i < 3; ++i) {
        const TDSMixerChannel* channel = SoundChannelForTesting(i);
        EXPECT_EQ(channel->Format().SamplesPerSec, loaded[i].rate) << i;
        EXPECT_EQ(channel->Format().BitsPerSample, 16) << i; // mu-law decodes to 16 bits
        EXPECT_EQ(channel->DurationMs(), loaded[i].ms) << i;
        // Loaded from temporary copies, which are gone.
        EXPECT_FALSE(QFileInfo::exists(channel->FileName())) << i;
    }
}

TEST_F(SoundPlayer, ReplacementFileTakesThePlaceOfItsSoundOnly) {
    WriteWav(Folder.Path("keyany.wav"), std::vector<qint16>(8000, 500), 8000, 2, SF_FORMAT_PCM_16);
    WriteBytes(Folder.Path("Alarm.wav"), "names are case-sensitive");
    CatchMessages();
    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    const TDSMixerChannel* key = SoundChannelForTesting(2);
    EXPECT_EQ(key->FileName(), Folder.Path("keyany.wav"));
    EXPECT_EQ(key->Format().SamplesPerSec, 8000u);
    EXPECT_EQ(key->Format().Channels, 2);
    EXPECT_EQ(key->DurationMs(), 500);
    EXPECT_EQ(SoundChannelForTesting(0)->DurationMs(), 2988);
    EXPECT_EQ(SoundChannelForTesting(1)->DurationMs(), 373);
    EXPECT_TRUE(Messages.isEmpty());
}

// An installed copy takes replacements from the user's configuration folder,
// not from beside the program.
TEST_F(SoundPlayer, InstalledCopyTakesReplacementsFromTheUsersFolder) {
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Folder.Path("cfg").toUtf8());
    QDir().mkpath(Folder.Path("usr/bin"));
    QDir().mkpath(Folder.Path("usr/share/dral"));
    QDir().mkpath(Folder.Path("cfg/dral"));
    DoneAppInfo();
    InitAppInfo(Folder.Path("usr/bin/dral"), "1.0.0.0");
    WriteWav(Folder.Path("cfg/dral/keyany.wav"), std::vector<qint16>(8000, 500), 8000, 1,
             SF_FORMAT_PCM_16);
    WriteWav(Folder.Path("usr/bin/keyenter.wav"), std::vector<qint16>(8000, 500), 8000, 1,
             SF_FORMAT_PCM_16);
    InitSounds();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(SoundsAvailable());
    EXPECT_EQ(SoundChannelForTesting(2)->FileName(), Folder.Path("cfg/dral/keyany.wav"));
    EXPECT_EQ(SoundChannelForTesting(2)->DurationMs(), 1000);
    EXPECT_EQ(SoundChannelForTesting(1)->DurationMs(), 373); // built in
}

// A replacement the mixer cannot play silences the whole player, which says so
// once and never throws.
TEST_F(SoundPlayer, UnusableReplacementSilencesThePlayer) {
    const struct {
        const char* what;
        int encoding, channels, frames;
        const char* reason;
    } cases[] = {
        {"empty", SF_FORMAT_PCM_16, 1, 0, "Audio file is empty."},
        {"three channels", SF_FORMAT_PCM_16, 3, 2000, "Invalid number of channels."},
        {"24 bits", SF_FORMAT_PCM_24, 1, 2000, "Invalid number of bits per sample."},
    };
    CatchMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Messages.clear();
        WriteWav(Folder.Path("keyenter.wav"), std::vector<qint16>(size_t(c.frames * c.channels), 9),
                 Rate, c.channels, c.encoding);
        InitSounds();
        EXPECT_FALSE(SoundsAvailable());
        EXPECT_EQ(SoundChannelForTesting(0), nullptr);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_EQ(Messages[0], QStringLiteral("Sounds are off: keyenter.wav: %1").arg(c.reason));
        PlayKeySound();
        PlayEnterSound();
        PlayAlarmSound();
        SetSoundVolume(10);
        EXPECT_EQ(Messages.size(), 1);
    }
    QFile::remove(Folder.Path("keyenter.wav"));
    InitSounds();
    EXPECT_TRUE(SoundsAvailable());
}

// Without an output device the player is silent: no exception reaches the
// typing, and one message tells why. It tries the device again after a while.
TEST_F(SoundPlayer, NoDeviceMeansSilenceAndOneMessage) {
    Clock::SetNowForTesting(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    {
        TScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        PlayKeySound();
        Clock::AdvanceForTesting(SoundRetryDelayMs + 1000); // tried again: still nothing
        PlayKeySound();
        PlayEnterSound();
        PlayAlarmSound();
        EXPECT_FALSE(SoundMixerForTesting()->IsOpen());
        // The message waited for someone to show it.
        CatchMessages();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith("Sounds are off: ")) << Messages[0].toStdString();
        EXPECT_TRUE(Messages[0].contains("no-such-driver")) << Messages[0].toStdString();
        EXPECT_TRUE(SoundsAvailable());
    }
    TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    PlayKeySound(); // within the pause after a failure: dropped
    EXPECT_FALSE(SoundChannelForTesting(2)->Playing());
    Clock::AdvanceForTesting(SoundRetryDelayMs);
    PlayKeySound();
    EXPECT_TRUE(SoundChannelForTesting(2)->Playing());
    EXPECT_EQ(Messages.size(), 1);
}

// Each play restarts its sound from the beginning; different sounds overlap.
// Replacements of constant values make the output tell the sounds apart:
// key 10000, carriage return 20000, both 30000.
TEST_F(SoundPlayer, KeyClickRestartsAndOverlapsTheCarriageReturn) {
    const int keyFrames = Rate / 10, enterFrames = 3 * Rate / 10;
    WriteConstant("keyany.wav", keyFrames, 10000);
    WriteConstant("keyenter.wav", enterFrames, 20000);
    TDiskAudio disk;
    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    SetSoundVolume(1000);
    // Two keys 50 ms apart: the first click is cut, the second plays whole.
    PlayFor(&PlayKeySound, 2, Rate / 20);
    PlayFor(&PlayKeySound, 2, keyFrames + 1024);
    // A carriage return and a key at once.
    PlayEnterSound();
    PlayFor(&PlayKeySound, 2, enterFrames + 1024);
    DoneSounds();

    std::map<int, int> counts;
    for (const qint16 s : disk.Played(0))
        ++counts[s];
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[30000], keyFrames);
    EXPECT_EQ(counts[20000], enterFrames - keyFrames);
    const int cut = counts[10000] - keyFrames;
    EXPECT_GE(cut, Rate / 20);
    EXPECT_LT(cut, keyFrames);
}

TEST_F(SoundPlayer, SoundsFollowTheVolume) {
    WriteConstant("keyany.wav", Rate / 10, 10000);
    WriteConstant("keyenter.wav", Rate / 10, 20000);
    TDiskAudio disk;
    InitSounds();
    ASSERT_TRUE(SoundsAvailable());
    SetSoundVolume(100); // -33.33 dB
    PlayEnterSound();
    PlayFor(&PlayKeySound, 2, Rate / 10 + 1024);
    SetSoundVolume(1); // -100 dB: silence
    PlayFor(&PlayKeySound, 2, Rate / 10 + 1024);
    DoneSounds();

    const double gain = std::pow(10.0, -3333 / 2000.0);
    int key = 0, enter = 0, both = 0;
    for (const qint16 s : disk.Played(0)) {
        if (std::abs(s - 10000 * gain) <= 1)
            ++key;
        else if (std::abs(s - 20000 * gain) <= 1)
            ++enter;
        else if (std::abs(s - 30000 * gain) <= 1)
            ++both;
        else
            ADD_FAILURE() << "unexpected sample " << s;
    }
    // The two sounds start within a period or two of each other; the key's
    // second play adds nothing.
    EXPECT_EQ(key + both, Rate / 10);
    EXPECT_EQ(enter + both, Rate / 10);
    EXPECT_LE(key, TDSMixer::PeriodFrames * 2);
}
