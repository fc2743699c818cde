/*
 * Walks the arguments in order and fills one TCommandLine. Arguments count as options until "--",
 * and the first argument that is not an option becomes the document. AsksForHelpOrVersion scans
 * the raw argv for the same help and version words, so they can be answered early, and UsageText
 * builds the help text.
 */
#include "app/CommandLine.h"

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine result;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // A lone "-" has size 1, so it counts as a document name. Help and version return at once,
        // so "-h --bogus" asks for help, while "--bogus -h" is an error.
        if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--help" || arg == "-h") {
                result.Action = TCommandLine::Help;
                return result;
            }
            if (arg == "--version" || arg == "-v") {
                result.Action = TCommandLine::Version;
                return result;
            }
            result.Action = TCommandLine::Error;
            result.Message = "unknown option '" + arg + "'";
            return result;
        }
        // Only the first document is opened; later ones are ignored, as a
        // second start with a file is.
        if (!result.HasDocument) {
            result.Document = arg;
            result.HasDocument = true;
        }
    }
    return result;
}

bool AsksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Everything after "--" is a file name, even "-h".
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v")
            return true;
    }
    return false;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]... [--] [FILE]\n"
           "A full-screen, distraction-free editor of plain-text files.\n"
           "Opens FILE, or the last edited document when the settings say so.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -v, --version  show the version and exit\n"
           "  --             end of options: the next argument is the file\n"
           "\n"
           "The toolkit's own options (such as -platform) are accepted too.\n"
           "See dral(1) for the files and the environment it reads.\n";
}
