#pragma once

#include <QString>
#include <SDL.h>
#include <sndfile.h>

// The sound libraries are loaded when sound is first set up, not with the
// program: with what they load in turn they take longer to load than the rest
// of the program, and a start has its window to show first. The calls the
// program makes of them, each through the library as loaded.
struct TSdlCalls {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
};

struct TSndfileCalls {
    decltype(&sf_open) Open;
    decltype(&sf_open_virtual) OpenVirtual;
    decltype(&sf_close) Close;
    decltype(&sf_command) Command;
    decltype(&sf_readf_short) ReadShort;
    decltype(&sf_readf_int) ReadInt;
    decltype(&sf_seek) Seek;
    decltype(&sf_error) Error;
    decltype(&sf_strerror) StrError;
    decltype(&sf_error_number) ErrorNumber;
};

// A library opened by its name for the rest of the process (never closed: its
// calls are kept), and what keeps it from use: it cannot be loaded, or it
// lacks a call asked for.
class TLoadedLibrary {
public:
    explicit TLoadedLibrary(const char* name);
    // Sets call to the library's symbol (null when it has none).
    template <class T>
    void Resolve(T& call, const char* symbol) {
        call = reinterpret_cast<T>(Symbol(symbol));
    }
    // Empty when every call asked for is there.
    const QString& Problem() const { return FProblem; }
    // Throws EDralError with the problem, if any.
    void Check() const;

private:
    void* Symbol(const char* symbol);
    QString Explain(const QString& why) const;
    const char* FName;
    void* FHandle = nullptr;
    QString FProblem;
};

// Each loads its library at its first call, from any thread (a call meanwhile
// waits for it). Throws EDralError saying which library could not be loaded
// or lacks a call, at every call then.
const TSdlCalls& Sdl();
const TSndfileCalls& Sndfile();

// Loads both on a thread of its own, at a low priority, so that their first
// use finds them loaded; a failure is told at that use.
void LoadAudioLibrariesAside();
