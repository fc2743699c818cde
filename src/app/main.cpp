// Process start and end.
#include "DralVersion.h"
#include "app/CommandLine.h"
#include "app/DralApplication.h"
#include "app/SingleInstance.h"
#include "base/AppInfo.h"
#include "base/FileUtils.h"
#include "desktop/FileUtilsGui.h"
#include "desktop/Questions.h"
#include "lib/AudioLibraries.h"
#include "settings/SuperIniFile.h"
#include "shell/FormMain.h"
#include "sound/SoundPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>

namespace {

// While the application object is being made, the toolkit's messages are held
// back: a start without a display ends in one clear line and exit code 1 instead
// of the toolkit's abort (and a core dump).
QStringList HeldMessages;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        QByteArray reason;
        if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
            reason = "the platform \"" + platform + "\" could not be started";
        else if (display.isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty())
            reason = "DISPLAY is not set";
        else
            reason = "\"" + (display.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : display) +
                     "\" cannot be opened";
        std::fprintf(stderr, "dral: cannot open a display: %s\n", reason.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    HeldMessages << qFormatLogMessage(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (AsksForHelpOrVersion(argc, argv)) {
        const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.Action == TCommandLine::Version)
            std::printf("dral %s\n", DRAL_VERSION);
        else
            std::fputs(UsageText("dral").c_str(), stdout);
        return 0;
    }

    // The first text widget waits for the font configuration to load; loading
    // it meanwhile, while the toolkit connects to the display, lets the two
    // overlap (a second load finds it there). Nothing waits for this thread.
    std::thread([] { FcInit(); }).detach();
    // The sound libraries load aside too, for the sounds set up once the
    // window shows.
    LoadAudioLibrariesAside();
    qInstallMessageHandler(StartMessageHandler);
    TDralApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const QString& message : std::as_const(HeldMessages))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    HeldMessages.clear();

    // The toolkit has taken its own options out of argv; what is left is ours.
    const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.Action == TCommandLine::Error) {
        std::fprintf(stderr, "dral: %s\nTry 'dral --help' for more information.\n",
                     line.Message.c_str());
        return 2;
    }
    // As the system gave it: a file name that is not UTF-8 keeps its bytes.
    QStringList documents;
    if (line.HasDocument)
        documents << DecodeFileName(QByteArray::fromStdString(line.Document));
    SetUpApplication();

    // Start-up work of the modules: the program's own file first (an updated
    // copy puts itself in place of the program), then the configuration paths.
    InitAppInfo(QCoreApplication::applicationFilePath(), QStringLiteral(DRAL_VERSION));
    const QString relaunchPath = ReplaceProgramFile(AppInfo());
    DeleteLeftoverCopy(AppInfo());
    // An updated copy reads the configuration of the program it replaces.
    InitConfigStore(relaunchPath.isEmpty() ? AppInfo().ProgramPath : relaunchPath);

    int exitCode = 0;
    {
        TSingleInstance instance(ConfigFilePath());
        // An updated copy that has put itself in place only ends and starts
        // the program: it shows no window and writes no configuration.
        if (relaunchPath.isEmpty() && instance.Acquire()) {
            auto window =
                std::make_unique<TfrmMain>(documents, nullptr, TfrmMain::TShow::FullScreenAtOnce);
            // What waits until the window has shown and painted: its icon,
            // and the sounds (their device opens right after).
            window->OnShownAndIdle = [] {
                SetApplicationIcon();
                InitSounds();
            };
            QObject::connect(&instance, &TSingleInstance::ActivationRequested, window.get(),
                             &TfrmMain::BringToFront);
            exitCode = app.exec();
            instance.Release();
            window.reset();
        }
    }

    // Shut-down in the reverse order of the start-up work; last, the replaced
    // program is started.
    DoneConfigStore();
    DoneSounds();
    DoneAppInfo();
    if (!relaunchPath.isEmpty())
        ShellRun(relaunchPath);
    return exitCode;
}
