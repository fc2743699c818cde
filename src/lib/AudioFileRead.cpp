/*
 * Decodes an audio file, opened from disk or from bytes in memory, through libsndfile as loaded by
 * Sndfile(), into unsigned 8-bit or signed 16-bit PCM frames. Both constructors open the file and
 * pass what libsndfile reports to Setup, which checks it and describes the decoded format. Read
 * decodes from the next-frame counter up to the window's end through Decode and records the times
 * of the frames it delivered. Seek, SetStart and SetLength move that counter and the position time
 * within the window, and in-memory files are read through callbacks over FMemory.
 */
#include "lib/AudioFileRead.h"

#include "lib/AudioLibraries.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <sndfile.h>

namespace {

constexpr qint64 TicksPerSecond = 10000000; // 100-ns units

// Sample width a file's encoding decodes to: its own where it is 8 bits or wider
// than 16, else 16 (compressed encodings have no width of their own).
int DecodedBits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_DPCM_8:
        return 8;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_DWVW_24:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
        return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ALAC_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return 32;
    default:
        return 16;
    }
}

bool IsFloat(int format) {
    const int sub = format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE;
}

} // namespace

namespace {
// libsndfile's virtual I/O over TAudioFileReader::TMemory.
using TMemory = TAudioFileReader::TMemory;
sf_count_t MemoryLength(void* data) {
    return static_cast<TMemory*>(data)->Bytes.size();
}
// The origin comes from whence: 0 for SEEK_SET, the current position for SEEK_CUR, the size for
// SEEK_END. With 100 bytes, SEEK_END and offset -120 give -120 < -100, so -1; offset 20 gives
// position 120.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* data) {
    auto* m = static_cast<TMemory*>(data);
    const qint64 base = whence == SEEK_CUR ? m->Position : whence == SEEK_END ? m->Bytes.size() : 0;
    // Beyond the end is allowed (reads there give nothing); before the start is not.
    if (offset < -base)
        return -1;
    m->Position = base + offset;
    return m->Position;
}
sf_count_t MemoryRead(void* ptr, sf_count_t count, void* data) {
    auto* m = static_cast<TMemory*>(data);
    // A position past the end makes left 0 rather than negative, so count is clamped to 0 and the
    // position stays put.
    const qint64 left = std::max<qint64>(0, m->Bytes.size() - m->Position);
    const qint64 n = std::clamp<qint64>(count, 0, left);
    if (n > 0)
        std::memcpy(ptr, m->Bytes.constData() + m->Position, size_t(n));
    m->Position += n;
    return n;
}
sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemoryTell(void* data) {
    return static_cast<TMemory*>(data)->Position;
}
} // namespace

TAudioFileReader::TAudioFileReader(const QString& fileName) : FFileName(fileName) {
    SF_INFO info{};
    SNDFILE* file = Sndfile().Open(QFile::encodeName(fileName).constData(), SFM_READ, &info);
    Setup(file, info.format, info.channels, info.samplerate, info.frames);
}

TAudioFileReader::TAudioFileReader(QByteArray bytes, const QString& name) : FFileName(name) {
    // The bytes must be in FMemory before OpenVirtual, which reads the header through the
    // callbacks with &FMemory as their data.
    FMemory.Bytes = std::move(bytes);
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* file = Sndfile().OpenVirtual(&io, SFM_READ, &info, &FMemory);
    Setup(file, info.format, info.channels, info.samplerate, info.frames);
}

void TAudioFileReader::Setup(SNDFILE* file, int format, int channels, int sampleRate,
                             qint64 frames) {
    FFile = file;
    // With no handle, StrError(nullptr) and Error(nullptr) give the error of the failed open.
    if (!FFile)
        throw EAudioReadError(QString::fromUtf8(Sndfile().StrError(nullptr)),
                              Sndfile().Error(nullptr));
    // The constructor throws here, so the destructor will not run: the handle is closed by hand
    // first.
    if (sampleRate <= 0 || channels <= 0 || frames < 0) {
        Sndfile().Close(FFile);
        throw EAudioReadError(QString::fromUtf8(Sndfile().ErrorNumber(SF_ERR_MALFORMED_FILE)),
                              SF_ERR_MALFORMED_FILE);
    }
    // Floating-point data read as integers is otherwise left unscaled.
    Sndfile().Command(FFile, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    const int bits = DecodedBits(format);
    FFloat = IsFloat(format);
    FFormat.FormatTag = FFloat ? WaveFormatFloat : WaveFormatPcm;
    FFormat.Channels = quint16(std::min(channels, 0xFFFF));
    FFormat.SamplesPerSec = quint32(sampleRate);
    FFormat.BitsPerSample = quint16(bits);
    // Bytes per frame: 16 bits stereo give 2 * 2 = 4, 24 bits stereo 3 * 2 = 6. Channels and block
    // size are capped to fit their 16-bit fields.
    FFormat.BlockAlign = quint16(std::min(bits / 8 * channels, 0xFFFF));
    // The field is 32 bits wide: a rate near the top of the header's range
    // would wrap the product, so it stops at the largest value instead.
    FFormat.AvgBytesPerSec = quint32(std::min<quint64>(
        quint64(FFormat.SamplesPerSec) * FFormat.BlockAlign, std::numeric_limits<quint32>::max()));
    FFrames = frames;
    FDuration = TimeOf(FFrames);
    // Decode reads 8-bit files through this block, FScratch.size() / channels frames per call:
    // 4096 ints hold 2048 stereo frames, and more than 4096 channels still get room for one frame.
    if (bits == 8)
        FScratch.resize(std::max<size_t>(4096, size_t(channels)));
}

TAudioFileReader::~TAudioFileReader() {
    Sndfile().Close(FFile);
}

qint64 TAudioFileReader::TimeOf(qint64 frame) const {
    const qint64 rate = FFormat.SamplesPerSec;
    // Whole seconds and the remainder are converted apart so that frame * 10^7 cannot overflow on
    // long files. At 44100 Hz, frame 44101 gives 1 * 10^7 + 1 * 10^7 / 44100 = 10000226.
    return frame / rate * TicksPerSecond + frame % rate * TicksPerSecond / rate;
}

qint64 TAudioFileReader::FrameOf(qint64 time) const {
    const qint64 rate = FFormat.SamplesPerSec;
    // The same split the other way: at 44100 Hz, time 15000000 gives 1 * 44100 + 5000000 * 44100 /
    // 10^7 = 66150.
    return time / TicksPerSecond * rate + time % TicksPerSecond * rate / TicksPerSecond;
}

qint64 TAudioFileReader::WindowEndFrame() const {
    if (FLength == 0)
        return FFrames;
    return std::min(FFrames, FrameOf(FStart + FLength));
}

void TAudioFileReader::Fail() const {
    throw EAudioReadError(QString::fromUtf8(Sndfile().StrError(FFile)), Sndfile().Error(FFile));
}

qint64 TAudioFileReader::Read(void* memory, qint64 size) {
    // Only the widths the mixer plays are decoded; wider ones are only described.
    if (FFloat || (FFormat.BitsPerSample != 8 && FFormat.BitsPerSample != 16))
        throw EAudioReadError(QStringLiteral("Invalid number of bits per sample."));
    // Only whole frames are decoded: size 4097 with BlockAlign 4 asks for 1024 frames, and the
    // last byte is left untouched.
    const qint64 wanted = size > 0 ? size / FFormat.BlockAlign : 0;
    if (wanted == 0 || !memory)
        throw EAudioReadError(QStringLiteral("Invalid buffer size."), InvalidBufferSizeCode);
    const qint64 end = WindowEndFrame();
    if (FFrame >= end)
        return 0;
    const qint64 frames = Decode(static_cast<char*>(memory), std::min(wanted, end - FFrame));
    FSampleStart = TimeOf(FFrame);
    FFrame += frames;
    FSampleEnd = TimeOf(FFrame);
    // The position becomes the time after the last delivered frame, so a Seek to exactly that time
    // returns at once.
    FPosition = FSampleEnd;
    return frames * FFormat.BlockAlign;
}

// Decodes up to `frames` frames; fewer only when the file's data ends early.
qint64 TAudioFileReader::Decode(char* memory, qint64 frames) {
    const int channels = FFormat.Channels;
    qint64 done = 0;
    while (done < frames) {
        char* out = memory + done * FFormat.BlockAlign;
        const qint64 ask = frames - done;
        sf_count_t got = 0;
        if (FFormat.BitsPerSample == 16) {
            got = Sndfile().ReadShort(FFile, reinterpret_cast<short*>(out), ask);
        } else {
            // 8 bits go through the scratch block: libsndfile gives left-aligned
            // 32-bit integers, of which the top byte is kept.
            const qint64 chunk = std::min<qint64>(ask, qint64(FScratch.size()) / channels);
            got = Sndfile().ReadInt(FFile, FScratch.data(), chunk);
            const qint64 samples = got * channels;
            auto* bytes = reinterpret_cast<unsigned char*>(out);
            for (qint64 i = 0; i < samples; ++i)
                bytes[i] = static_cast<unsigned char>((FScratch[size_t(i)] >> 24) + 128);
        }
        // Zero frames mean either a libsndfile failure, which throws through Fail, or an early end
        // of data; either way the loop cannot spin.
        if (got <= 0) {
            if (Sndfile().Error(FFile) != SF_ERR_NO_ERROR)
                Fail();
            break; // the data ends before the length in the header
        }
        done += got;
    }
    return done;
}

void TAudioFileReader::Seek(qint64 time) {
    if (time == FPosition)
        return;
    if (time < FStart)
        time = FStart;
    else if (time > FDuration)
        time = FDuration;
    else if (FLength != 0 && time > FStart + FLength)
        time = FStart + FLength;
    const qint64 frame = std::min(FrameOf(time), FFrames);
    // libsndfile is moved only when the frame changes; FPosition keeps the clamped time, which may
    // lie inside that frame rather than at its start.
    if (frame != FFrame && Sndfile().Seek(FFile, frame, SEEK_SET) < 0)
        Fail();
    FFrame = frame;
    FPosition = time;
}

void TAudioFileReader::SetStart(qint64 time) {
    if (time == FStart)
        return;
    time = std::max<qint64>(time, 0);
    FStart = time;
    // A start later than the position moves the position to it; an earlier start leaves the
    // position where it is.
    if (time > FPosition)
        Seek(time);
}

void TAudioFileReader::SetLength(qint64 time) {
    if (time == FLength)
        return;
    // A nonzero length below 10 ms is raised to it: 5000 becomes 100000.
    if (time != 0)
        time = std::clamp(time, MinLength, MaxLength);
    FLength = time;
    // FLength is set first so that Seek clamps to the new window; a position past its end goes
    // back to the window's start.
    if (time != 0 && FStart + time < FPosition)
        Seek(FStart);
}
