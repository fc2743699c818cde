#pragma once

#include "base/Errors.h"

#include <QString>
#include <QtGlobal>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// Decoder errors: libsndfile's message and error number.
class EAudioReadError : public EDralError {
public:
    using EDralError::EDralError;
};

// A decoded PCM format, laid out as the fields of a WAVE format chunk.
struct TAudioFormat {
    quint16 FormatTag = 0; // 1: integer PCM; 3: 32-bit float
    quint16 Channels = 0;
    quint32 SamplesPerSec = 0;
    quint32 AvgBytesPerSec = 0;
    quint16 BlockAlign = 0; // bytes per sample frame
    quint16 BitsPerSample = 0;
};

// Format tags of TAudioFormat.
constexpr quint16 WaveFormatPcm = 1;
constexpr quint16 WaveFormatFloat = 3;

// The error number of a read into a buffer that cannot hold one sample frame.
constexpr int InvalidBufferSizeCode = 0x08000001;

// Decodes an audio file into PCM on request. Files whose samples are 8 bits wide
// decode to unsigned 8-bit PCM; 16-bit and compressed formats (mu-law, A-law,
// ADPCM, FLAC, Vorbis, ...) to signed 16-bit PCM. Wider integers and
// floating-point files are described with their true depth (so that a caller
// can refuse them) but not decoded: reading them throws. An optional window
// (start and length) limits what is read.
//
// Times are in units of 100 ns and come from exact frame positions: the time of
// frame f is f * 10^7 / rate, rounded down, and the frame of a time is the frame
// that plays at that time.
class TAudioFileReader {
public:
    // Opens the file; throws EAudioReadError with libsndfile's message.
    explicit TAudioFileReader(const QString& fileName);
    // Decodes a file's bytes held in memory (name is only for FileName()).
    TAudioFileReader(QByteArray bytes, const QString& name);
    ~TAudioFileReader();
    TAudioFileReader(const TAudioFileReader&) = delete;
    TAudioFileReader& operator=(const TAudioFileReader&) = delete;

    // Decodes whole sample frames into memory (at most size bytes) and gives the
    // number of bytes written. Fewer bytes than asked only at the end of the file
    // or of the window, 0 once there. A size below one frame throws.
    qint64 Read(void* memory, qint64 size);
    // Moves the decoding position, clamped to the window and to the file.
    void Seek(qint64 time);
    // The window: a negative start becomes 0; a length of 0 means no limit, any
    // other is kept between 10 ms and about 3 years.
    void SetStart(qint64 time);
    void SetLength(qint64 time);

    const QString& FileName() const { return FFileName; }
    const TAudioFormat& Format() const { return FFormat; }
    qint64 Duration() const { return FDuration; }
    qint64 Frames() const { return FFrames; }
    qint64 Position() const { return FPosition; }
    qint64 Start() const { return FStart; }
    qint64 Length() const { return FLength; }
    // Media times of the first and past the last frame delivered by the last read.
    qint64 SampleStart() const { return FSampleStart; }
    qint64 SampleEnd() const { return FSampleEnd; }

    static constexpr qint64 MinLength = 100000;              // 10 ms
    static constexpr qint64 MaxLength = 1000000000000000000; // about 3.17 years

    // Reading from memory (libsndfile's virtual I/O).
    struct TMemory {
        QByteArray Bytes;
        qint64 Position = 0;
    };

private:
    // Takes the opened file (nullptr: libsndfile's error) and what it tells of it.
    void Setup(SNDFILE* file, int format, int channels, int sampleRate, qint64 frames);
    qint64 TimeOf(qint64 frame) const;
    qint64 FrameOf(qint64 time) const;
    qint64 WindowEndFrame() const;
    qint64 Decode(char* memory, qint64 frames);
    [[noreturn]] void Fail() const;

    QString FFileName;
    TMemory FMemory;
    SNDFILE* FFile = nullptr;
    TAudioFormat FFormat;
    bool FFloat = false;
    qint64 FFrames = 0;
    qint64 FDuration = 0;
    qint64 FFrame = 0; // next frame to decode
    qint64 FPosition = 0;
    qint64 FStart = 0;
    qint64 FLength = 0;
    qint64 FSampleStart = 0;
    qint64 FSampleEnd = 0;
    std::vector<int> FScratch; // for 8-bit samples, which libsndfile does not deliver directly
};
