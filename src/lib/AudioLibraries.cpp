/*
 * Opens the sound libraries at run time with dlopen and fills tables of their calls with dlsym,
 * each table built once inside a function-local static. Sdl() and Sndfile() create that static on
 * first use and then run Check on every call, so a library that failed to open or lacks any call
 * throws each time instead of handing out null pointers. LoadAudioLibrariesAside builds both
 * statics early on a detached thread.
 */
#include "lib/AudioLibraries.h"

#include "base/Errors.h"
#include "base/ThreadPriority.h"

#include <dlfcn.h>
#include <thread>

TLoadedLibrary::TLoadedLibrary(const char* name) : FName(name) {
    // RTLD_NOW binds every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded later.
    FHandle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* why = ::dlerror();
        FProblem = Explain(why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
    }
}

void* TLoadedLibrary::Symbol(const char* symbol) {
    // A library that did not open already has its problem, so each call just resolves to null.
    if (!FHandle)
        return nullptr;
    void* found = ::dlsym(FHandle, symbol);
    // Only the first missing call is kept in the message.
    if (!found && FProblem.isEmpty())
        FProblem = Explain(QStringLiteral("it has no %1").arg(QString::fromLatin1(symbol)));
    return found;
}

void TLoadedLibrary::Check() const {
    if (!FProblem.isEmpty())
        throw EDralError(FProblem);
}

QString TLoadedLibrary::Explain(const QString& why) const {
    return QStringLiteral("the sound library %1 cannot be loaded (%2)")
        .arg(QString::fromLatin1(FName), why);
}

namespace {

struct TLoadedSdl {
    TLoadedLibrary Library{"libSDL2-2.0.so.0"};
    TSdlCalls Calls{};
    TLoadedSdl() {
        Library.Resolve(Calls.SetHint, "SDL_SetHint");
        Library.Resolve(Calls.InitSubSystem, "SDL_InitSubSystem");
        Library.Resolve(Calls.QuitSubSystem, "SDL_QuitSubSystem");
        Library.Resolve(Calls.GetError, "SDL_GetError");
        Library.Resolve(Calls.OpenAudioDevice, "SDL_OpenAudioDevice");
        Library.Resolve(Calls.PauseAudioDevice, "SDL_PauseAudioDevice");
        Library.Resolve(Calls.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus");
        Library.Resolve(Calls.CloseAudioDevice, "SDL_CloseAudioDevice");
    }
};

struct TLoadedSndfile {
    TLoadedLibrary Library{"libsndfile.so.1"};
    TSndfileCalls Calls{};
    TLoadedSndfile() {
        Library.Resolve(Calls.Open, "sf_open");
        Library.Resolve(Calls.OpenVirtual, "sf_open_virtual");
        Library.Resolve(Calls.Close, "sf_close");
        Library.Resolve(Calls.Command, "sf_command");
        Library.Resolve(Calls.ReadShort, "sf_readf_short");
        Library.Resolve(Calls.ReadInt, "sf_readf_int");
        Library.Resolve(Calls.Seek, "sf_seek");
        Library.Resolve(Calls.Error, "sf_error");
        Library.Resolve(Calls.StrError, "sf_strerror");
        Library.Resolve(Calls.ErrorNumber, "sf_error_number");
    }
};

// Made at the first call; a second thread calling meanwhile waits for it.
const TLoadedSdl& LoadedSdl() {
    static const TLoadedSdl loaded;
    return loaded;
}

const TLoadedSndfile& LoadedSndfile() {
    static const TLoadedSndfile loaded;
    return loaded;
}

} // namespace

const TSdlCalls& Sdl() {
    const TLoadedSdl& loaded = LoadedSdl();
    loaded.Library.Check();
    return loaded.Calls;
}

const TSndfileCalls& Sndfile() {
    const TLoadedSndfile& loaded = LoadedSndfile();
    loaded.Library.Check();
    return loaded.Calls;
}

void LoadAudioLibrariesAside() {
    std::thread([] {
        // Nothing waits for them before the window has shown.
        LowerThisThreadsPriority();
        // Building the statics here means a later Sndfile() or Sdl() finds them ready, or waits
        // for this thread while it is still loading.
        LoadedSndfile();
        LoadedSdl();
    }).detach();
}
