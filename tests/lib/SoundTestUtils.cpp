/*
 * Helpers for the sound tests. WriteWav writes WAV fixtures with libsndfile, and SetWavSampleRate
 * patches a header's rate in place. TScopedEnv sets an environment variable for a scope and
 * restores it afterwards. TDiskAudio routes SDL output to a raw file and reads it back as bytes or
 * per-channel samples. WaitUntil polls a condition while Qt keeps processing events.
 */
#include "SoundTestUtils.h"

#include <QFile>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <sndfile.h>

void WriteWav(const QString& path, const std::vector<qint16>& samples, int rate, int channels,
              int encoding) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | encoding;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Integer division drops any trailing partial frame, so only whole frames are written.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    EXPECT_EQ(sf_writef_short(file, samples.data(), frames), frames);
    sf_close(file);
}

void SetWavSampleRate(const QString& path, quint32 rate) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    QByteArray bytes = file.readAll();
    // The first "fmt " marks the format chunk, which must come after the 12-byte RIFF/WAVE header.
    const qsizetype fmt = bytes.indexOf("fmt ");
    ASSERT_GE(fmt, 12) << "no format chunk";
    // After the chunk's id and size: tag, channels, rate, byte rate, block align.
    const qsizetype at = fmt + 8;
    quint16 blockAlign;
    std::memcpy(&blockAlign, bytes.constData() + at + 12, 2);
    // This product is computed in quint32: at 2000000000 Hz with block align 4, the header gets
    // 8*10^9 mod 2^32.
    const quint32 byteRate = rate * blockAlign;
    std::memcpy(bytes.data() + at + 4, &rate, 4); // little-endian, as on this machine
    std::memcpy(bytes.data() + at + 8, &byteRate, 4);
    ASSERT_TRUE(file.seek(0));
    // The file's size is unchanged, so writing from offset 0 replaces the old contents completely.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TScopedEnv::TScopedEnv(const char* name, const QByteArray& value)
    : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
    qputenv(name, value);
}

TScopedEnv::~TScopedEnv() {
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

// Setting these two variables selects SDL's disk driver and its output file, out.raw in FDir.
TDiskAudio::TDiskAudio()
    : FPath(FDir.filePath(QStringLiteral("out.raw"))), FDriver("SDL_AUDIODRIVER", "disk"),
      FFile("SDL_DISKAUDIOFILE", QFile::encodeName(FPath)) {}

QByteArray TDiskAudio::Bytes() const {
    QFile file(FPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FPath.toStdString();
    return file.readAll();
}

std::vector<qint16> TDiskAudio::Played(int side) const {
    const QByteArray bytes = Bytes();
    std::vector<qint16> played;
    // Frames are taken as 16-bit stereo with 4 bytes each, and `side` 0 or 1 picks the left or
    // right sample. Zero samples count as silence and are skipped, including any zeros inside the
    // sound itself.
    for (qsizetype at = 2 * qsizetype(side); at + 2 <= bytes.size(); at += 4) {
        qint16 sample;
        std::memcpy(&sample, bytes.constData() + at, 2);
        if (sample != 0)
            played.push_back(sample);
    }
    return played;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // qWaitFor keeps processing Qt events between polls and returns false on timeout.
    return QTest::qWaitFor(condition, timeoutMs);
}
