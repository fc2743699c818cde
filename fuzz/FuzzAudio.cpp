// The audio file reader: any bytes either open or fail with a decoder error;
// an opened file reads, seeks and keeps its window without a crash, and
// reads deliver whole frames within the size asked.
#include "FuzzSupport.h"
#include "lib/AudioFileRead.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first bytes choose where to seek and the window; the rest is the file.
    if (size < 4)
        return 0;
    const qint64 seekTo = qint64(data[0]) * 1000003 * (data[1] + 1);
    const qint64 window = qint64(data[2]) * 499979;
    const qint64 chunk = 1 + data[3] * 64;
    try {
        TAudioFileReader reader(Bytes(data + 4, size - 4), QStringLiteral("fuzz"));
        const TAudioFormat& format = reader.Format();
        FUZZ_CHECK(format.Channels > 0 && format.BlockAlign > 0 && format.SamplesPerSec > 0);
        FUZZ_CHECK(reader.Duration() >= 0);
        std::vector<char> buffer(size_t(std::max<qint64>(chunk, format.BlockAlign)));
        const auto readSome = [&](int reads) {
            for (int i = 0; i < reads; ++i) {
                const qint64 got = reader.Read(buffer.data(), qint64(buffer.size()));
                FUZZ_CHECK(got >= 0 && got <= qint64(buffer.size()));
                FUZZ_CHECK(got % format.BlockAlign == 0);
                FUZZ_CHECK(reader.SampleStart() <= reader.SampleEnd());
                if (got == 0)
                    break;
            }
        };
        readSome(64);
        reader.Seek(seekTo);
        FUZZ_CHECK(reader.Position() >= 0 && reader.Position() <= reader.Duration());
        reader.SetStart(window / 2);
        reader.SetLength(window);
        readSome(16);
        reader.Seek(0);
        readSome(16);
    } catch (const EAudioReadError&) {
        // Not audio, or not audio the mixer plays: refused with a message.
    }
    return 0;
}
