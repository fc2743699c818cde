// Sound timing: how long a key click waits before the mixer plays it, what a
// PlayKeySound() call costs the typing thread, and the CPU the sound subsystem
// uses while nothing plays.
//
// Usage: bench_sound [plays]    (SDL_AUDIODRIVER chooses the output; without a
// device the dummy driver is used, which paces its periods like a sound card)
#include "base/AppInfo.h"
#include "lib/DSMixer.h"
#include "sound/SoundPlayer.h"

#include <QCoreApplication>
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (const double m : ms)
        sum += m;
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%-34s mean %6.3f  median %6.3f  p95 %6.3f  max %6.3f ms\n", what,
                sum / double(ms.size()), at(0.5), at(0.95), ms.back());
}

// Process CPU over `seconds` of waiting, as a percentage of one core.
double CpuPercentOver(int seconds) {
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 100.0 * (ProcessCpuSeconds() - before) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int plays = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    InitAppInfo(QCoreApplication::applicationFilePath(), QStringLiteral("0.0.0.0"));
    InitSounds();
    if (!SoundsAvailable()) {
        std::fprintf(stderr, "The sounds could not be loaded.\n");
        return 1;
    }
    SetSoundVolume(1000);
    TDSMixerChannel* key = SoundChannelForTesting(2);
    PlayKeySound(); // opens the device
    if (!SoundMixerForTesting()->IsOpen()) {
        std::printf("No output device; using SDL's dummy driver.\n");
        DoneSounds();
        qputenv("SDL_AUDIODRIVER", "dummy");
        InitSounds();
        SetSoundVolume(1000);
        key = SoundChannelForTesting(2);
        PlayKeySound();
    }
    const TDSMixer* mixer = SoundMixerForTesting();
    std::printf("Driver %s, %d Hz, %d channels, period %d frames (%.2f ms)\n\n",
                SDL_GetCurrentAudioDriver(), mixer->OutputRate(), mixer->OutputChannels(),
                TDSMixer::PeriodFrames, 1000.0 * TDSMixer::PeriodFrames / mixer->OutputRate());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Keystrokes at irregular times, like typing, so that they fall anywhere in a period.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> gap(20, 90);
    std::vector<double> latency, call;
    int periodsWaited[4] = {}; // callbacks completed until the click's: 1, 2, 3, more
    for (int i = 0; i < plays; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        const quint64 started = key->PlaysStarted();
        const auto before = Clock::now();
        PlayKeySound();
        const auto returned = Clock::now();
        const quint64 framesAtReturn = mixer->FramesMixed();
        // The callback notes when the click left it; this thread only waits.
        while (key->PlaysStarted() == started) {
            if (Clock::now() - returned > std::chrono::seconds(2)) {
                std::fprintf(stderr, "A click never reached the output.\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        latency.push_back(Ms(key->LastStartTime() - returned));
        const quint64 periods =
            (key->FramesAtLastStart() - framesAtReturn + TDSMixer::PeriodFrames - 1) /
            TDSMixer::PeriodFrames;
        ++periodsWaited[std::min<quint64>(std::max<quint64>(periods, 1), 4) - 1];
        call.push_back(Ms(returned - before));
    }
    std::printf("%d key clicks:\n", plays);
    Report("  PlayKeySound() call", call);
    Report("  return -> click leaves callback", latency);
    std::printf("  the click is in the 1st / 2nd / 3rd / later callback to end after the call:"
                " %d / %d / %d / %d\n",
                periodsWaited[0], periodsWaited[1], periodsWaited[2], periodsWaited[3]);
    std::printf("  periods played silent (lock taken): %llu\n\n",
                static_cast<unsigned long long>(mixer->PeriodsSkipped()));

    for (int i = 0; i < 3; ++i)
        SoundChannelForTesting(i)->Stop();
    std::printf("CPU, three idle channels, device running, 10 s: %.2f %% of a core\n",
                CpuPercentOver(10));
    PlayKeySound();
    PlayEnterSound();
    std::printf("CPU, click and carriage return then idle, 10 s: %.2f %% of a core\n",
                CpuPercentOver(10));
    DoneSounds();
    DoneAppInfo();
    return 0;
}
