/*
 * Turns the command-line arguments into a ToolOptions value and holds the usage text. A single
 * pass over the arguments stores option values as they come and collects everything else as
 * positional words. Only after that pass is the command chosen and the number of words checked, so
 * options may stand before, between or after the file names. Mistakes found on the way are thrown
 * as UsageError, and the first one ends the parsing. Nothing here touches the file system: paths
 * are only tested for being empty.
 */
#include "tools/edgeform/CommandLine.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

// Relative, so the folder lands in the current directory. The usage text spells the same name out
// and has to change with it.
constexpr const char* kDefaultDemoFolder = "edgeform-demo";

/// Splits "--name=value" into name and value; hasValue tells whether '=' was present.
struct SplitOption {
    std::string name;
    std::string value;
    // Tells "--out-dir=" (an empty value was given) from "--out-dir" (the value is the next
    // argument); `value` is empty in both cases.
    bool hasValue = false;
};

// Cuts at the first '=' only, so a value may hold more of them: "--set=Ratio=+0.6" gives the name
// "--set" and the value "Ratio=+0.6".
SplitOption splitOption(const std::string& argument)
{
    SplitOption split;
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        split.name = argument;
    } else {
        split.name = argument.substr(0, equals);
        split.value = argument.substr(equals + 1);
        split.hasValue = true;
    }
    return split;
}

// A cursor over the arguments. The main loop and valueOf() advance the same position, so an
// argument used up as a value is not seen again as an option or a file name.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments(arguments) {}

    bool done() const { return next >= arguments.size(); }
    // Needs done() to be false, as there is no bounds check. The reference points into the
    // caller's vector and stays valid after later calls.
    const std::string& take() { return arguments[next++]; }

    /// The option's value: the text after '=' or the following argument.
    std::string valueOf(const SplitOption& option)
    {
        if (option.hasValue)
            return option.value;
        if (done())
            throw UsageError("option " + option.name + " needs a value");
        // The next argument is taken whatever it looks like, even with a leading '-', so that
        // "--set" can be followed by any text.
        return take();
    }

private:
    // Not a copy: the vector must outlive the reader and stay unchanged while it is in use.
    const std::vector<std::string>& arguments;
    std::size_t next = 0;
};

/// A --jobs count: a whole number from 1 to kMaxJobs, digits only.
int parseJobs(const std::string& text)
{
    constexpr long kMaxJobs = 1024;
    // strtol by itself would accept leading blanks, a sign and trailing text; this test refuses "
    // 4", "+4" and "4x" beforehand.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long value = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
    if (!digits || errno != 0 || value < 1 || value > kMaxJobs)
        throw UsageError("--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + text +
                         "\"");
    return static_cast<int>(value);
}

// Refuses "--dither=no" instead of ignoring the value and switching the flag on.
void takeFlag(const SplitOption& option, bool& flag)
{
    if (option.hasValue)
        throw UsageError("option " + option.name + " takes no value");
    flag = true;
}

} // namespace

ToolOptions parseCommandLine(const std::vector<std::string>& arguments)
{
    ToolOptions options;
    ArgumentReader reader(arguments);
    std::vector<std::string> positional;
    bool listParams = false;
    bool help = false;
    bool version = false;

    bool optionsEnded = false;
    while (!reader.done()) {
        const std::string& argument = reader.take();
        // "--" ends the options: what follows are file names, even when they start with '-'.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // An empty argument and a lone "-" are too short to be options and count as positional
        // words.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        const SplitOption option = splitOption(argument);
        if (option.name == "--set") {
            // Repeated --set options add up in the order given, while for an option with a single
            // value the last one wins.
            options.settings.push_back(reader.valueOf(option));
        } else if (option.name == "--preset") {
            options.presetPath = reader.valueOf(option);
        } else if (option.name == "--plot") {
            options.plotPath = reader.valueOf(option);
        } else if (option.name == "--out-dir") {
            options.outputFolder = reader.valueOf(option);
            if (options.outputFolder.empty())
                throw UsageError("the --out-dir folder name must not be empty");
        } else if (option.name == "--jobs" || option.name == "-j") {
            options.jobs = parseJobs(reader.valueOf(option));
        } else if (option.name == "--module") {
            options.modulePath = reader.valueOf(option);
        } else if (option.name == "--format") {
            const std::string value = reader.valueOf(option);
            if (value == "float32")
                options.format = OutputFormat::Float32;
            else if (value == "same")
                options.format = OutputFormat::SameAsInput;
            else
                throw UsageError("--format must be float32 or same, not \"" + value + "\"");
        } else if (option.name == "--report") {
            const std::string value = reader.valueOf(option);
            if (value == "json")
                options.report = ReportStyle::Json;
            else if (value == "text")
                options.report = ReportStyle::Text;
            else
                throw UsageError("--report must be text or json, not \"" + value + "\"");
        } else if (option.name == "--dither") {
            takeFlag(option, options.dither);
        } else if (option.name == "--quiet" || option.name == "-q") {
            takeFlag(option, options.quiet);
        } else if (option.name == "--list-params") {
            takeFlag(option, listParams);
        } else if (option.name == "--help" || option.name == "-h") {
            takeFlag(option, help);
        } else if (option.name == "--version") {
            takeFlag(option, version);
        } else {
            throw UsageError("unknown option " + option.name);
        }
    }

    // Help comes before version, and version before the parameter list. All three are handled
    // before the command is looked at, so they work without one; a bad option anywhere has already
    // thrown in the loop.
    if (help) {
        options.command = Command::Help;
        return options;
    }
    if (version) {
        options.command = Command::Version;
        return options;
    }
    if (listParams) {
        // The word "process" alone is tolerated, so "process --list-params" works, while "process
        // a.wav --list-params" fails the size test below.
        if (!positional.empty() && positional[0] != "process")
            throw UsageError("--list-params takes no file arguments");
        if (positional.size() > 1)
            throw UsageError("--list-params takes no file arguments");
        options.command = Command::ListParams;
        return options;
    }
    if (positional.empty())
        throw UsageError("no command given (process or demo)");

    const std::string& command = positional[0];
    // An empty folder name was refused in the loop, so a non-empty one means --out-dir was given.
    // It changes how the words are read: all after the command are inputs, with no output name at
    // the end.
    if (command == "process" && !options.outputFolder.empty()) {
        if (positional.size() < 2)
            throw UsageError("process --out-dir needs at least one input file");
        if (!options.plotPath.empty())
            throw UsageError("--plot draws one file; it cannot be used with --out-dir");
        options.command = Command::Process;
        options.inputPaths.assign(positional.begin() + 1, positional.end());
        for (const std::string& path : options.inputPaths) {
            if (path.empty())
                throw UsageError("file names must not be empty");
        }
    } else if (command == "process") {
        if (positional.size() < 3)
            throw UsageError("process needs an input and an output file");
        // positional[0] is the command, so three words are exactly "process IN OUT"; with "process
        // a b c" the message names "c".
        if (positional.size() > 3)
            throw UsageError("unexpected argument " + positional[3] + " (many inputs need --out-dir DIR)");
        options.command = Command::Process;
        options.inputPath = positional[1];
        options.outputPath = positional[2];
        if (options.inputPath.empty() || options.outputPath.empty())
            throw UsageError("file names must not be empty");
    } else if (command == "demo") {
        if (positional.size() > 2)
            throw UsageError("unexpected argument " + positional[2]);
        options.command = Command::Demo;
        options.demoFolder = positional.size() == 2 ? positional[1] : kDefaultDemoFolder;
        if (options.demoFolder.empty())
            throw UsageError("the demo folder name must not be empty");
    } else {
        throw UsageError("unknown command " + command);
    }
    return options;
}

// Returns a string literal, which the caller must not free. Nothing ties the text to the option
// chain in parseCommandLine(), so a new option has to be added in both places.
const char* usageText()
{
    return "usage:\n"
           "  edgeform process IN OUT [options]   process an audio file (WAV, AIFF, FLAC, Ogg)\n"
           "  edgeform process IN... --out-dir DIR [options]\n"
           "                                      process many files, each into DIR under its\n"
           "                                      own file name\n"
           "  edgeform demo [DIR]                 synthesise a drum loop and process it\n"
           "                                      (DIR defaults to ./edgeform-demo)\n"
           "  edgeform --list-params              list the parameters with ranges and defaults\n"
           "\n"
           "options:\n"
           "  --set \"NAME=VALUE\"   set a parameter by name in its units, e.g. \"Ratio=+0.6\",\n"
           "                       \"Rise Time=2 ms\", \"Threshold=-30 dB\", \"In=Out\" (repeatable)\n"
           "  --preset FILE.kpt    load a preset file before the --set values\n"
           "  --dither             switch the 24-bit dither on\n"
           "  --format float32     write 32-bit float samples instead of the input's format\n"
           "  --report json        print the report as JSON\n"
           "  --plot FILE.png      draw input, output and gain change\n"
           "  --quiet              no progress display\n"
           "  --out-dir DIR        many inputs: write each output into DIR (created if missing)\n"
           "  --jobs N             many inputs: files processed at once (default: one per core)\n"
           "  --module PATH        the plug-in module to load (default: the built Edgeform.so,\n"
           "                       else ~/.vst/Edgeform.so, else /usr/lib/vst/Edgeform.so)\n"
           "  --help               this text\n"
           "  --version            the version of the tool\n"
           "  --                   end of the options: later arguments are file names\n";
}

} // namespace edgeform_tool
