/*
 * Reads a tab-separated table of factory presets and checks it strictly, stopping at the first
 * problem. read goes line by line: the first line with content becomes a Columns map from titles
 * to cell positions, and later ones go through readPreset, which calls parseValue for the effect's
 * parameters. readHeader and readPreset return an empty string for success or the text of the
 * problem, to which read adds the source name and line number. The presets are kept only when the
 * whole table has passed; after a failure there are no entries.
 */
#include "presets/factory/CFactoryPresetTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "CommonPluginCode/ParameterText.h"

namespace {

constexpr int kNoColumn = -1;

std::string trimmed(const std::string& text)
{
    // Taking unsigned char matters: std::isspace is undefined for most of the negative values a
    // plain char can hold.
    const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
    const auto begin = std::find_if(text.begin(), text.end(), notSpace);
    const auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // In a text of blanks only, begin ends up past end, so this comparison is what yields the
    // empty string.
    return begin < end ? std::string(begin, end) : std::string();
}

std::string lowered(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

/// The cells of one line: runs of tabs separate them, so that columns can be lined up.
std::vector<std::string> cellsOf(const std::string& line)
{
    // Two tabs between A and B give two cells, so an empty cell cannot be written that way; a
    // blank between the tabs makes one, which trims to an empty string.
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t tab = line.find('\t', start);
        const std::size_t end = tab == std::string::npos ? line.size() : tab;
        cells.push_back(trimmed(line.substr(start, end - start)));
        start = line.find_first_not_of('\t', end);
        if (start == std::string::npos)
            break;
    }
    return cells;
}

std::string rangeText(const corvel::ParameterDescriptor& descriptor)
{
    char low[48];
    char high[48];
    corvel::formatEditorValue(descriptor.minValue, descriptor.minValue, descriptor.maxValue, descriptor.displayType,
                              corvel::ValueTextSettings{}, low, sizeof(low));
    corvel::formatEditorValue(descriptor.maxValue, descriptor.minValue, descriptor.maxValue, descriptor.displayType,
                              corvel::ValueTextSettings{}, high, sizeof(high));
    return std::string(low) + " to " + high;
}

/// Empty when `text` can be a folder or a program name in a preset file's path; else
/// what is wrong with it. `what` names the cell in the message.
std::string pathPartProblem(const std::string& text, const char* what)
{
    if (text.empty())
        return std::string("empty ") + what;
    for (const char c : text) {
        // As unsigned, bytes of 0x80 and up, such as those of UTF-8 letters, pass the test below;
        // as signed chars they would be negative and fall under 0x20.
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || code < 0x20 || code == 0x7f)
            return std::string(what) + " \"" + text + "\" holds a character a file path cannot keep";
    }
    // This also refuses "." and "..", which would name a directory itself or its parent.
    if (text.front() == '.')
        return std::string(what) + " \"" + text + "\" starts with '.'";
    // The preset writer names the program after the path up to its first ".kpt".
    if (text.find(".kpt") != std::string::npos)
        return std::string(what) + " \"" + text + "\" holds \".kpt\"";
    return {};
}

// Where each column sits in a row, as a cell index. kNoColumn means the header has not named it
// yet.
struct Columns {
    int folder = kNoColumn;
    int name = kNoColumn;
    int attacks = kNoColumn;
    int parameter[edgeform::kEdgeformParameterCount];
    std::size_t count = 0;

    Columns() { std::fill(std::begin(parameter), std::end(parameter), kNoColumn); }
};

/// Reads the header into `columns`; empty on success, else the problem.
std::string readHeader(const std::vector<std::string>& cells, Columns& columns)
{
    columns.count = cells.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string& title = cells[i];
        // One pointer for all kinds of title lets the checks below catch unknown titles (still
        // null) and repeated ones (already set). Titles must match exactly, case included.
        int* slot = nullptr;
        if (title == "Folder") {
            slot = &columns.folder;
        } else if (title == "Name") {
            slot = &columns.name;
        } else if (title == "Attacks") {
            slot = &columns.attacks;
        } else {
            for (int p = 0; p < edgeform::kEdgeformParameterCount; ++p) {
                if (title == edgeform::kEdgeformParameters[p].name)
                    slot = &columns.parameter[p];
            }
        }
        if (slot == nullptr)
            return "unknown column \"" + title + "\": not Folder, Name, Attacks or a parameter of the effect";
        if (*slot != kNoColumn)
            return "column \"" + title + "\" appears twice";
        *slot = static_cast<int>(i);
    }
    if (columns.folder == kNoColumn)
        return "no Folder column";
    if (columns.name == kNoColumn)
        return "no Name column";
    if (columns.attacks == kNoColumn)
        return "no Attacks column";
    // Each parameter needs its column, so a preset never leaves a value to a default; the message
    // names the first missing one in the effect's order.
    for (int p = 0; p < edgeform::kEdgeformParameterCount; ++p) {
        if (columns.parameter[p] == kNoColumn)
            return std::string("no column for the parameter \"") + edgeform::kEdgeformParameters[p].name + "\"";
    }
    return {};
}

/// Reads one preset row; empty on success, else the problem.
std::string readPreset(const std::vector<std::string>& cells, const Columns& columns,
                       CFactoryPresetTable::Preset& preset)
{
    // Equal counts are what make the indexing below valid: the positions in columns came from a
    // header with that many cells.
    if (cells.size() != columns.count) {
        return std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns.count) +
               " columns (columns are separated by tabs)";
    }
    preset.folder = cells[static_cast<std::size_t>(columns.folder)];
    preset.name = cells[static_cast<std::size_t>(columns.name)];
    std::string problem = pathPartProblem(preset.folder, "folder");
    if (problem.empty())
        problem = pathPartProblem(preset.name, "name");
    if (!problem.empty())
        return problem;
    // Too long a name is refused, not cut as CPresetHost::setProgramName does, so no preset gets a
    // name that differs from the table.
    if (preset.name.size() > CFactoryPresetTable::kMaxNameLength) {
        return "name \"" + preset.name + "\" is " + std::to_string(preset.name.size()) +
               " bytes; a program name holds at most " + std::to_string(CFactoryPresetTable::kMaxNameLength);
    }

    // Case is ignored for the match, but the message quotes the cell as written.
    const std::string attacks = lowered(cells[static_cast<std::size_t>(columns.attacks)]);
    if (attacks == "louder") {
        preset.attacks = CFactoryPresetTable::Attacks::Louder;
    } else if (attacks == "softer") {
        preset.attacks = CFactoryPresetTable::Attacks::Softer;
    } else {
        return "Attacks \"" + cells[static_cast<std::size_t>(columns.attacks)] + "\": expected louder or softer";
    }

    for (int p = 0; p < edgeform::kEdgeformParameterCount; ++p) {
        const auto index = static_cast<std::size_t>(p);
        preset.valueTexts[index] = cells[static_cast<std::size_t>(columns.parameter[p])];
        if (!CFactoryPresetTable::parseValue(edgeform::kEdgeformParameters[p], preset.valueTexts[index],
                                             preset.values[index], problem))
            return problem;
    }
    return {};
}

} // namespace

// Checks one cell against its parameter and converts it. value is written only on success and
// problem only on failure. A switch takes a word, anything else a number with an optional unit.
bool CFactoryPresetTable::parseValue(const corvel::ParameterDescriptor& descriptor, const std::string& text,
                                     float& value, std::string& problem)
{
    const std::string cell = trimmed(text);
    const std::string name = descriptor.name;
    if (descriptor.isSwitch) {
        // A switch displayed as on/off takes "On" or "Off", any other "In" or "Out"; 1 and 0 are
        // refused.
        const bool onOff = descriptor.displayType == corvel::kDisplayOnOff;
        const std::string word = lowered(cell);
        // The ends of the range, not the switch threshold: unambiguous in every curve.
        if (word == (onOff ? "on" : "in")) {
            value = 1.0f;
            return true;
        }
        if (word == (onOff ? "off" : "out")) {
            value = 0.0f;
            return true;
        }
        problem = name + " \"" + cell + "\": expected " + (onOff ? "On or Off" : "In or Out");
        return false;
    }

    const char* begin = cell.c_str();
    char* end = nullptr;
    const double x = std::strtod(begin, &end);
    // end == begin means strtod found no number. isfinite is needed because strtod also reads
    // "inf" and "nan" and returns infinity for an overflow such as "1e999".
    if (end == begin || !std::isfinite(x)) {
        problem = name + " \"" + cell + "\" is not a number";
        return false;
    }
    // Whatever follows the number is the unit: "-35 dB" gives x = -35 and "dB". A missing unit is
    // accepted; stray text after the number lands here too and is refused unless it equals the
    // label.
    const std::string unit = trimmed(end);
    const std::string label = corvel::parameterLabel(descriptor.displayType);
    if (!unit.empty() && lowered(unit) != lowered(label)) {
        problem = name + " \"" + cell + "\" has the unit \"" + unit + "\"; " +
                  (label.empty() ? std::string("it takes a plain number") : "its unit is " + label);
        return false;
    }
    // A table states the value the read-out shows, so the read-out's shortcut of taking a
    // magnitude as a cut does not apply: "35 dB" for Threshold is refused, not -35 dB.
    const double low = std::min(descriptor.minValue, descriptor.maxValue);
    // Taking the smaller and larger end keeps the check right for a descriptor whose minValue is
    // the larger one.
    const double high = std::max(descriptor.minValue, descriptor.maxValue);
    // Decimal text against float range ends: allow their rounding.
    const double slack = (high - low) * 1e-6;
    // For a range of 0 to 100 the slack is 0.0001: 100.00005 passes, 100.001 is refused.
    if (x < low - slack || x > high + slack) {
        problem = name + " \"" + cell + "\" is outside " + rangeText(descriptor);
        return false;
    }
    // x serves only the checks; the result is parsed from the whole cell again, this time with the
    // parameter's curve.
    value = corvel::parseValueText(cell.c_str(), descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
    return true;
}

bool CFactoryPresetTable::read(std::istream& in, const std::string& sourceName, std::string& error)
{
    entries.clear();
    // Filled here and moved to entries at the very end, so a failure half-way leaves entries
    // empty, not partial.
    std::vector<Preset> presets;
    std::optional<Columns> columns;
    // Folder and file keys in lower case: the first spelling seen, and the line of each file.
    std::map<std::string, std::string> folderSpellings;
    // Names that differ only in case would share one file where the file system ignores case,
    // hence the lower-case keys.
    std::map<std::string, int> fileLines;

    // Returns false so that a check can set the error and leave in one statement.
    const auto fail = [&](int line, const std::string& problem) {
        error = sourceName + ":" + std::to_string(line) + ": " + problem;
        return false;
    };

    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        // Comments and blank lines count too, so the number in a message matches the line in the
        // source.
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // Trimming the whole line drops tabs at its ends as well, so a row whose last cell is left
        // blank comes out one cell short and is refused.
        const std::string content = trimmed(text);
        if (content.empty() || content.front() == '#')
            continue;
        const std::vector<std::string> cells = cellsOf(content);
        if (!columns) {
            columns.emplace();
            const std::string problem = readHeader(cells, *columns);
            if (!problem.empty())
                return fail(line, problem);
            continue;
        }

        Preset preset;
        preset.line = line;
        const std::string problem = readPreset(cells, *columns, preset);
        if (!problem.empty())
            return fail(line, problem);

        const std::string folderKey = lowered(preset.folder);
        // emplace leaves an earlier entry as it is, so spelling is the first one seen: after
        // "Bass", a row with "bass" is refused.
        const auto spelling = folderSpellings.emplace(folderKey, preset.folder).first;
        if (spelling->second != preset.folder)
            return fail(line, "folder \"" + preset.folder + "\" is spelt \"" + spelling->second + "\" above");
        // Joining with a slash keeps the keys unambiguous, since pathPartProblem refuses it in
        // both parts.
        const auto file = fileLines.emplace(folderKey + "/" + lowered(preset.name), line);
        if (!file.second) {
            return fail(line, "preset \"" + preset.folder + "/" + preset.name + "\" is already on line " +
                                  std::to_string(file.first->second));
        }
        presets.push_back(std::move(preset));
    }
    // A read error ends the getline loop just as the end of the input does; this check keeps a
    // table cut short from being accepted.
    if (in.bad())
        return fail(line, "reading failed");
    if (!columns)
        return fail(line, "no header line");
    if (presets.empty())
        return fail(line, "the table holds no presets");
    // Reached only when the header and all rows have passed.
    entries = std::move(presets);
    return true;
}
