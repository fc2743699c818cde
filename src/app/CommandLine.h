#pragma once

#include <string>
#include <vector>

// The command line, read before the application object exists: --help and
// --version are answered without a display, as terminal users expect of a
// desktop program. Only plain C++ here, since nothing of the toolkit runs yet.
struct TCommandLine {
    enum TAction { Run, Help, Version, Error };
    TAction Action = Run;
    // The document to open (the first argument that is not an option); empty
    // when none was given.
    std::string Document;
    bool HasDocument = false;
    // For Error: what was wrong, in one line.
    std::string Message;
};

// args are the arguments after the program's name, as the toolkit left them
// (its own options, such as -platform, already taken out). "--" ends the
// options, so that a document whose name begins with "-" can still be named.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);
// True when the arguments ask for --help or --version: they are answered
// before the toolkit is started, so they work without a display.
bool AsksForHelpOrVersion(int argc, char** argv);

std::string UsageText(const std::string& program);
