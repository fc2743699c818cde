/*
 * Tests TAudioFileReader on WAV files that libsndfile writes through WriteWav, and on the same
 * bytes held in memory. Each test writes a file into a TProgramFolder, opens a reader on it, and
 * checks the reader's format description, duration, reads, sample times, seeking, window and error
 * messages. Ramp gives each frame its own value, so every byte read can be traced back to its
 * frame. AsShorts turns the bytes back into samples, and ReadAll drains the reader. Expected times
 * use 10^7 units per second, as in frames * 10000000 / rate.
 */
#include "lib/AudioFileRead.h"
#include "SoundTestUtils.h"
#include "TestUtils.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// A ramp that identifies every sample: 1000, 1001, ...
std::vector<qint16> Ramp(int count, int first = 1000) {
    std::vector<qint16> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)] = qint16(first + i);
    return samples;
}

std::vector<qint16> AsShorts(const QByteArray& bytes) {
    // Halving with integer division drops an odd trailing byte, and memcpy reads the 16-bit values
    // in the machine's own byte order.
    std::vector<qint16> samples(static_cast<size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Reads everything left, in reads of `chunk` bytes; gives the bytes and the sizes of the reads.
QByteArray ReadAll(TAudioFileReader& reader, qint64 chunk, std::vector<qint64>* sizes = nullptr) {
    QByteArray all;
    // The same block is reused for every read, and `chunk` is the size handed to each Read call.
    QByteArray block(chunk, '\0');
    for (;;) {
        const qint64 got = reader.Read(block.data(), chunk);
        if (sizes)
            sizes->push_back(got);
        // The 0 is pushed to `sizes` before returning, so a drain that finishes normally always
        // ends its size list with 0.
        if (got == 0)
            return all;
        all.append(block.constData(), got);
    }
}

} // namespace

// Each case writes 3000 frames. For PCM_24 stereo at 48000 Hz, BlockAlign is 24/8*2 = 6 and
// AvgBytesPerSec is 48000*6 = 288000. At 22050 Hz the duration is 3000*10^7/22050 = 1360544. The
// u-law and A-law cases are expected to report 16-bit PCM.
TEST(AudioFileReader, FormatAndDurationOfEachEncoding) {
    TProgramFolder dir;
    const struct {
        int encoding, rate, channels;
        quint16 tag, bits;
    } cases[] = {
        {SF_FORMAT_PCM_16, 22050, 2, WaveFormatPcm, 16},
        {SF_FORMAT_ULAW, 44100, 1, WaveFormatPcm, 16},
        {SF_FORMAT_ALAW, 8000, 1, WaveFormatPcm, 16},
        {SF_FORMAT_PCM_U8, 11025, 1, WaveFormatPcm, 8},
        {SF_FORMAT_PCM_24, 48000, 2, WaveFormatPcm, 24},
        {SF_FORMAT_FLOAT, 44100, 1, WaveFormatFloat, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // Every case reuses this path, and WriteWav overwrites the previous file.
        const QString path = dir.Path("f.wav");
        WriteWav(path, Ramp(3 * c.channels * 1000), c.rate, c.channels, c.encoding);
        TAudioFileReader reader(path);
        const TAudioFormat& f = reader.Format();
        EXPECT_EQ(f.FormatTag, c.tag);
        EXPECT_EQ(f.Channels, c.channels);
        EXPECT_EQ(f.SamplesPerSec, quint32(c.rate));
        EXPECT_EQ(f.BitsPerSample, c.bits);
        EXPECT_EQ(f.BlockAlign, c.bits / 8 * c.channels);
        EXPECT_EQ(f.AvgBytesPerSec, quint32(c.rate * f.BlockAlign));
        EXPECT_EQ(reader.Duration(), 3000 * 10000000LL / c.rate);
        // Every encoding the mixer plays delivers all of its frames; wider ones
        // are described but not decoded.
        if (c.bits <= 16)
            EXPECT_EQ(ReadAll(reader, 4096 * f.BlockAlign).size(), 3000 * f.BlockAlign);
        else
            EXPECT_THROW(ReadAll(reader, 4096 * f.BlockAlign), EAudioReadError);
    }
}

// With 16-bit stereo the block align is 4. So 10^8 Hz gives 4*10^8, which fits in 32 bits. But
// 2*10^9 Hz gives 8*10^9, so the reader must report 0xFFFFFFFF.
TEST(AudioFileReader, ByteRateOfAHugeSampleRateDoesNotWrap) {
    TProgramFolder dir;
    const struct {
        quint32 rate;
        quint32 byteRate;
    } cases[] = {
        {100000000, 400000000},
        {2000000000, 0xFFFFFFFF}, // 8e9 does not fit: the largest value, not 8e9 mod 2^32
    };
    for (const auto& c : cases) {
        const QString path = dir.Path("fast.wav");
        // This is 100 stereo frames at 8000 Hz; only the header's rate is rewritten afterwards.
        WriteWav(path, Ramp(2 * 100), 8000, 2, SF_FORMAT_PCM_16);
        SetWavSampleRate(path, c.rate);
        TAudioFileReader reader(path);
        EXPECT_EQ(reader.Format().SamplesPerSec, c.rate);
        EXPECT_EQ(reader.Format().AvgBytesPerSec, c.byteRate) << c.rate;
    }
}

// 1000 mono 16-bit frames make 2000 bytes. Reads of 300 bytes deliver 1800 bytes in six calls,
// leaving 200 for the seventh.
TEST(AudioFileReader, DeliversExactSamplesShortOnlyAtTheEnd) {
    TProgramFolder dir;
    const QString path = dir.Path("ramp.wav");
    WriteWav(path, Ramp(1000), 8000, 1, SF_FORMAT_PCM_16);
    TAudioFileReader reader(path);

    std::vector<qint64> sizes;
    const QByteArray all = ReadAll(reader, 300, &sizes);
    EXPECT_EQ(AsShorts(all), Ramp(1000));
    // 150-frame reads: six full ones, one short one at the end, then 0 for good.
    EXPECT_EQ(sizes, (std::vector<qint64>{300, 300, 300, 300, 300, 300, 200, 0}));
    // The last read with data started at frame 900, so SampleStart is 900*10^7/8000 = 1125000. The
    // following zero reads leave both times unchanged.
    EXPECT_EQ(reader.SampleStart(), 900 * 10000000LL / 8000);
    EXPECT_EQ(reader.SampleEnd(), reader.Duration());
    char block[64];
    // A further read after the end still gives 0 and does not throw.
    EXPECT_EQ(reader.Read(block, sizeof block), 0);

    // Sample times come from frame positions, also at a rate that does not divide 10^7.
    WriteWav(path, Ramp(100), 44100, 1, SF_FORMAT_PCM_16);
    TAudioFileReader odd(path);
    ASSERT_EQ(odd.Read(block, 6), 6); // three frames
    ASSERT_EQ(odd.Read(block, 6), 6);
    // 10^7/44100 is 226.75 per frame, so three rounded frame lengths would add up to 678. The
    // frame-position formula gives 680 for frame 3 and 1360 for frame 6.
    EXPECT_EQ(odd.SampleStart(), 3 * 10000000LL / 44100);
    EXPECT_EQ(odd.SampleEnd(), 6 * 10000000LL / 44100);
}

TEST(AudioFileReader, EightBitSamples) {
    TProgramFolder dir;
    const QString path = dir.Path("f.wav");
    const std::vector<qint16> samples{-32768, -256, 0, 256, 32512, 12345};

    // 8-bit files decode to unsigned 8-bit PCM, as WAVE files hold them.
    WriteWav(path, samples, 8000, 2, SF_FORMAT_PCM_U8);
    TAudioFileReader narrow(path);
    // Each value keeps its high byte offset by 128: -256 reads back as 0x7f and 0 as 0x80. The six
    // samples make three stereo frames.
    EXPECT_EQ(ReadAll(narrow, 64), QByteArray::fromHex("007f8081ffb0"));
}

TEST(AudioFileReader, SeekClampsAndRewindsAfterTheEnd) {
    TProgramFolder dir;
    const QString path = dir.Path("ramp.wav");
    // 10^7/10000 = 1000 units per frame, so the file lasts 1000000 units.
    WriteWav(path, Ramp(1000), 10000, 1, SF_FORMAT_PCM_16); // 100 ms; one frame is 1000 units
    TAudioFileReader reader(path);
    qint16 sample[1];

    // Draining to the end first shows that Seek also works once the end has been reached.
    ReadAll(reader, 512);
    EXPECT_EQ(reader.Read(sample, 2), 0);
    reader.Seek(0);
    ASSERT_EQ(reader.Read(sample, 2), 2);
    EXPECT_EQ(sample[0], 1000);

    // 250000/1000 is frame 250, which holds Ramp value 1250. After a one-frame read, SampleEnd is
    // one frame later, at 251000.
    reader.Seek(250000); // frame 250
    ASSERT_EQ(reader.Read(sample, 2), 2);
    EXPECT_EQ(sample[0], 1250);
    EXPECT_EQ(reader.SampleStart(), 250000);
    EXPECT_EQ(reader.SampleEnd(), 251000);

    // 5000000 is past Duration (1000000), so Seek clamps it to the end.
    reader.Seek(5000000); // beyond the end: at the end
    EXPECT_EQ(reader.Position(), reader.Duration());
    EXPECT_EQ(reader.Read(sample, 2), 0);

    reader.Seek(-70000); // before the start: at the start
    EXPECT_EQ(reader.Position(), 0);
    ASSERT_EQ(reader.Read(sample, 2), 2);
    EXPECT_EQ(sample[0], 1000);

    // With a window, the start is the window's and the end its end.
    reader.SetStart(400000);
    EXPECT_EQ(reader.Position(), 400000);
    reader.Seek(0);
    ASSERT_EQ(reader.Read(sample, 2), 2);
    EXPECT_EQ(sample[0], 1400);
    reader.SetLength(200000);
    // The window ends at 400000 + 200000 = 600000, so 900000 clamps to 600000, where reads give 0.
    reader.Seek(900000);
    EXPECT_EQ(reader.Position(), 600000);
    EXPECT_EQ(reader.Read(sample, 2), 0);
    reader.Seek(0);
    // The window yields frames 400 to 599, which are 200 values starting at 1400.
    EXPECT_EQ(AsShorts(ReadAll(reader, 64)), Ramp(200, 1400));
}

TEST(AudioFileReader, WindowOfTenMillisecondsCutsToWholeFrames) {
    TProgramFolder dir;
    const QString path = dir.Path("ramp.wav");
    WriteWav(path, Ramp(4000), 22050, 1, SF_FORMAT_PCM_16);
    TAudioFileReader reader(path);

    // A length of 1 is raised to MinLength, which the comment below treats as 10 ms.
    reader.SetLength(1);
    EXPECT_EQ(reader.Length(), TAudioFileReader::MinLength);
    std::vector<qint64> sizes;
    // 220 frames of 2 bytes each arrive as 440 bytes in one call, even though 8000 were asked for.
    const QByteArray window = ReadAll(reader, 8000, &sizes);
    // 10 ms at 22,050 Hz is 220.5 frames: the half frame is left out.
    EXPECT_EQ(sizes, (std::vector<qint64>{440, 0}));
    EXPECT_EQ(AsShorts(window), Ramp(220));
    EXPECT_LE(reader.SampleEnd(), reader.Start() + reader.Length());

    // Negative lengths clamp up to MinLength, and lengths above MaxLength clamp down to it.
    reader.SetLength(-5);
    EXPECT_EQ(reader.Length(), TAudioFileReader::MinLength);
    reader.SetLength(TAudioFileReader::MaxLength + 1);
    EXPECT_EQ(reader.Length(), TAudioFileReader::MaxLength);
    // No limit again: reading goes on to the end of the file.
    reader.SetLength(0);
    // Reading resumes at frame 220, so the 3780 frames left come to 7560 bytes.
    EXPECT_EQ(ReadAll(reader, 8000).size(), (4000 - 220) * 2);
}

// A text file and an empty file both fail to open with the same decoder message and a nonzero
// code. A missing file throws as well.
TEST(AudioFileReader, ErrorsCarryTheDecodersMessage) {
    TProgramFolder dir;
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {
        {"text.wav", "This is a letter, not a sound.\n"},
        {"empty.wav", ""},
    };
    for (const auto& f : files) {
        WriteBytes(dir.Path(f.name), f.content);
        try {
            TAudioFileReader reader(dir.Path(f.name));
            ADD_FAILURE() << f.name << " opened";
        } catch (const EAudioReadError& e) {
            EXPECT_EQ(e.Message(), "Format not recognised.") << f.name;
            EXPECT_NE(e.Code(), 0);
        }
    }
    EXPECT_THROW(TAudioFileReader(dir.Path("missing.wav")), EAudioReadError);

    WriteWav(dir.Path("ok.wav"), Ramp(10), 8000, 2, SF_FORMAT_PCM_16);
    TAudioFileReader reader(dir.Path("ok.wav"));
    char block[8];
    // A 16-bit stereo frame is 4 bytes, so 0 and 3 bytes are both too small for one frame.
    for (const qint64 size : {qint64(0), qint64(3)}) { // no room for one 4-byte frame
        try {
            reader.Read(block, size);
            ADD_FAILURE() << "read of " << size << " bytes accepted";
        } catch (const EAudioReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid buffer size.");
            EXPECT_EQ(e.Code(), InvalidBufferSizeCode);
        }
    }
    // 7 bytes hold one whole frame, so the leftover 3 bytes stay unused.
    EXPECT_EQ(reader.Read(block, 7), 4); // whole frames only
}

// A reader built from the file's bytes and a label gives the same frame count, bit depth and data
// as one opened on the path.
TEST(AudioFileReader, ReadsFromMemoryAsFromTheFile) {
    TProgramFolder dir;
    const struct {
        int encoding, channels;
    } cases[] = {
        {SF_FORMAT_PCM_16, 2},
        {SF_FORMAT_PCM_U8, 1},
        {SF_FORMAT_ULAW, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = dir.Path("f.wav");
        WriteWav(path, Ramp(4000 * c.channels), 8000, c.channels, c.encoding);
        TAudioFileReader file(path);
        // The label given here is what FileName reports.
        TAudioFileReader memory(ReadBytes(path), "in memory");
        EXPECT_EQ(memory.FileName(), "in memory");
        EXPECT_EQ(memory.Frames(), file.Frames());
        EXPECT_EQ(memory.Format().BitsPerSample, file.Format().BitsPerSample);
        const QByteArray all = ReadAll(file, 1000);
        EXPECT_EQ(ReadAll(memory, 1000), all);
        // Seeking back in memory gives the same samples again.
        memory.Seek(0);
        // Rereading with a different chunk size after Seek(0) must produce identical bytes.
        EXPECT_EQ(ReadAll(memory, 4096), all);
    }
    try {
        TAudioFileReader reader(QByteArray("This is a letter, not a sound.\n"), "letter");
        ADD_FAILURE() << "a letter opened";
    } catch (const EAudioReadError& e) {
        EXPECT_EQ(e.Message(), "Format not recognised.");
    }
}
