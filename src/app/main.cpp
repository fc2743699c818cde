// Process start and end.
#include "DralVersion.h"
#include "base/AppInfo.h"
#include "base/FileUtils.h"
#include "settings/SuperIniFile.h"
#include "shell/DralApplication.h"
#include "shell/FileUtilsGui.h"
#include "shell/FormMain.h"
#include "shell/Questions.h"
#include "shell/SingleInstance.h"
#include "sound/SoundPlayer.h"

#include <memory>

int main(int argc, char** argv) {
    TDralApplication app(argc, argv);
    SetUpApplication();

    // Start-up work of the modules: the program's own file first (an updated
    // copy puts itself in place of the program), then the configuration paths.
    InitAppInfo(QCoreApplication::applicationFilePath(), QStringLiteral(DRAL_VERSION));
    const QString relaunchPath = ReplaceProgramFile(AppInfo());
    DeleteLeftoverCopy(AppInfo());
    InitSounds();
    // An updated copy reads the configuration of the program it replaces.
    InitConfigStore(relaunchPath.isEmpty() ? AppInfo().ProgramPath : relaunchPath);

    int exitCode = 0;
    {
        TSingleInstance instance(ConfigFilePath());
        // An updated copy that has put itself in place only ends and starts
        // the program: it shows no window and writes no configuration.
        if (relaunchPath.isEmpty() && instance.Acquire()) {
            auto window = std::make_unique<TfrmMain>(QCoreApplication::arguments().mid(1), nullptr,
                                                     TfrmMain::TShow::FullScreenAtOnce);
            QObject::connect(&instance, &TSingleInstance::ActivationRequested, window.get(),
                             &TfrmMain::BringToFront);
            window->showFullScreen();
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
