#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>
#include <vector>

// Writes a WAV file from interleaved 16-bit samples in the given libsndfile
// encoding (SF_FORMAT_PCM_16, SF_FORMAT_ULAW, SF_FORMAT_PCM_U8, ...). No samples
// gives a valid file without frames.
void WriteWav(const QString& path, const std::vector<qint16>& samples, int rate, int channels,
              int encoding);

// Rewrites the sample rate in the format chunk of a WAV file, and its byte rate
// as a 32-bit product (wrapping, as a careless writer would leave it): the
// header of a file that claims that rate for the same samples.
void SetWavSampleRate(const QString& path, quint32 rate);

// Sets an environment variable for the life of the object, then restores it.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const QByteArray& value);
    ~TScopedEnv();

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// Sends the audio output of this process to a file (SDL's disk driver) for the
// life of the object. Create it before the first play. The mixer writes
// 16-bit stereo.
class TDiskAudio {
public:
    TDiskAudio();
    // The file's 16-bit samples of one side (0 left, 1 right) with the silent
    // frames left out: the signals of the tests are never 0, so what remains is
    // what the channels played, whichever periods it came in.
    std::vector<qint16> Played(int side) const;
    // The file as written, for other output formats.
    QByteArray Bytes() const;

private:
    QTemporaryDir FDir;
    QString FPath;
    TScopedEnv FDriver, FFile;
};

// Waits, serving events, until the condition holds or timeoutMs have passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
