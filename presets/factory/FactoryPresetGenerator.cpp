// Writes the factory presets: reads the preset table, sets each preset's values on an
// Edgeform instance as a host would, and saves it with the effect's own preset writer.
//
//   edgeform_factory_preset_generator TABLE OUTPUT_FOLDER [VST3_FOLDER [SOURCE_FILE]]
//
// Writes OUTPUT_FOLDER/<Folder>/<Name>.kpt for every preset, and removes the .kpt files
// one folder down that the table no longer names. With VST3_FOLDER, also writes each preset
// as a VST3 preset file for the stereo and the mono class, in the layout of the VST3 preset
// folders: VST3_FOLDER/<vendor>/<class name>/<Folder>/<Name>.vstpreset (the folder
// VST3_FOLDER/<vendor> is the generator's alone and is written anew). With SOURCE_FILE, also
// writes there the C++ definition of factory_presets::kPresetFiles (FactoryPresetFiles.h):
// every .kpt file's bytes, for a module that offers them itself. The whole table is
// checked before anything is written: a table with a problem leaves the output as it was
// and exits with status 1, naming the line and the problem on standard error.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformConfig.h"
#include "effect/EdgeformParameters.h"
#include "formats/common/StateEnvelope.h"
#include "formats/vst3/Vst3ClassIds.h"
#include "formats/vst3/Vst3PresetFile.h"
#include "presets/factory/CFactoryPresetTable.h"

namespace {

namespace fs = std::filesystem;

bool fail(const std::string& message)
{
    std::fprintf(stderr, "edgeform_factory_preset_generator: %s\n", message.c_str());
    return false;
}

/// Writes one preset to `path` through a fresh instance, and checks that the file's
/// program carries the preset's name and values.
bool writePreset(const CFactoryPresetTable::Preset& preset, const fs::path& path)
{
    // No automation lanes, no time info, no window.
    corvel::SilentEffectHost host;
    CEdgeformEffect effect(host);
    effect.open();
    for (int32_t p = 0; p < edgeform::kEdgeformParameterCount; ++p)
        effect.setParameterAutomated(p, preset.values[static_cast<std::size_t>(p)]);

    char error[CCorvelEffect::kErrorTextSize] = {};
    if (!effect.savePresetFile(path.string().c_str(), error))
        return fail(path.string() + ": " + error);

    // Read the file back into another instance: what a user's Load gives.
    CEdgeformEffect check(host);
    check.open();
    if (!check.loadPresetFile(path.string().c_str(), error))
        return fail(path.string() + ": does not load back: " + error);
    const std::string programName = check.programName();
    if (preset.name != programName)
        return fail(path.string() + ": the program is named \"" + programName + "\", not \"" + preset.name + "\"");
    for (int32_t p = 0; p < edgeform::kEdgeformParameterCount; ++p) {
        if (check.getParameter(p) != preset.values[static_cast<std::size_t>(p)]) {
            return fail(path.string() + ": " + edgeform::kEdgeformParameters[p].name + " does not load back as \"" +
                        preset.valueTexts[static_cast<std::size_t>(p)] + "\"");
        }
    }
    return true;
}

/// The area of a program chunk that holds the bank-wide options (the dither setting):
/// blank in a VST3 preset, so that loading one changes the playing program alone.
constexpr std::size_t kOptionsOffset = 8;
constexpr std::size_t kOptionsSize = 256;

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? true : fail(path.string() + ": cannot write");
}

/// Writes the preset file `kpt` as a VST3 preset of each class below `vst3Folder`: the
/// component state is the state envelope of that one program.
bool writeVst3Presets(const CFactoryPresetTable::Preset& preset, const fs::path& kpt, const fs::path& vst3Folder)
{
    std::ifstream in(kpt, std::ios::binary);
    std::vector<uint8_t> chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (chunk.size() < kOptionsOffset + kOptionsSize)
        return fail(kpt.string() + ": cannot read back");
    std::fill(chunk.begin() + kOptionsOffset, chunk.begin() + kOptionsOffset + kOptionsSize, uint8_t{0});
    const std::vector<uint8_t> state = formats::wrapProgramState(chunk.data(), chunk.size());
    const struct {
        const uint32_t* classWords;
        std::string name;
    } classes[] = {
        {formats::vst3::kStereoClassWords, edgeform::kEffectName},
        {formats::vst3::kMonoClassWords, std::string(edgeform::kEffectName) + formats::vst3::kMonoNameSuffix},
    };
    for (const auto& target : classes) {
        const fs::path folder = vst3Folder / CCorvelEffect::kVendorName / target.name / preset.folder;
        std::error_code created;
        fs::create_directories(folder, created);
        if (created)
            return fail(folder.string() + ": cannot create: " + created.message());
        if (!writeFile(folder / (preset.name + ".vstpreset"),
                       formats::vst3::presetFileBytes(target.classWords, state.data(), state.size())))
            return false;
    }
    return true;
}

/// `text` as a C++ string literal.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || code < 0x20 || code >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\%03o", code);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

/// Writes the definition of the compiled-in preset files: the .kpt files at `paths`, in
/// the order of the table's `presets`.
bool writeSource(const fs::path& source, const std::vector<CFactoryPresetTable::Preset>& presets,
                 const std::vector<fs::path>& paths)
{
    std::ostringstream out;
    out << "// Written by edgeform_factory_preset_generator from the factory preset table.\n\n"
        << "#include \"presets/factory/FactoryPresetFiles.h\"\n\nnamespace factory_presets {\nnamespace {\n\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return fail(paths[i].string() + ": cannot read back");
        out << "const uint8_t kFile" << i << "[] = {";
        for (std::size_t b = 0; b < bytes.size(); ++b)
            out << (b % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[b]) << ",";
        out << "\n};\n\n";
    }
    out << "}  // namespace\n\nconst PresetFile kPresetFiles[] = {\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out << "    {" << quoted(presets[i].folder) << ", " << quoted(presets[i].name) << ", kFile" << i
            << ", sizeof(kFile" << i << ")},\n";
    }
    out << "};\nconst size_t kPresetFileCount = " << paths.size() << ";\n\n}  // namespace factory_presets\n";
    const std::string text = out.str();
    // Unchanged content is not rewritten, so the module is not rebuilt for nothing.
    std::ifstream existing(source, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
    if (old == text)
        return true;
    return writeFile(source, std::vector<uint8_t>(text.begin(), text.end()));
}

/// Removes the .kpt files in the folders of `output` that `written` does not hold, and a
/// folder left empty by that, so that a renamed or dropped preset does not linger in the
/// build and get installed. Only preset files one folder down are touched.
bool removeStalePresets(const fs::path& output, const std::set<fs::path>& written)
{
    std::error_code listed;
    for (const fs::directory_entry& folder : fs::directory_iterator(output, listed)) {
        std::error_code ignored;
        if (!folder.is_directory(ignored))
            continue;
        bool removed = false;
        std::error_code listedFolder;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path(), listedFolder)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".kpt" || written.count(file) != 0)
                continue;
            std::error_code removal;
            if (!fs::remove(file, removal))
                return fail(file.string() + ": cannot remove: " + removal.message());
            removed = true;
        }
        if (listedFolder)
            return fail(folder.path().string() + ": cannot list: " + listedFolder.message());
        if (removed && fs::is_empty(folder.path(), ignored))
            fs::remove(folder.path(), ignored);
    }
    if (listed)
        return fail(output.string() + ": cannot list: " + listed.message());
    return true;
}

bool run(const std::string& tablePath, const fs::path& output, const fs::path& vst3Output, const fs::path& source)
{
    std::ifstream stream(tablePath);
    if (!stream)
        return fail(tablePath + ": cannot open");
    CFactoryPresetTable table;
    std::string error;
    if (!table.read(stream, tablePath, error))
        return fail(error);

    if (!vst3Output.empty()) {
        std::error_code removal;
        fs::remove_all(vst3Output / CCorvelEffect::kVendorName, removal);
        if (removal)
            return fail(vst3Output.string() + ": cannot clear: " + removal.message());
    }
    std::set<fs::path> written;
    std::vector<fs::path> order;
    for (const CFactoryPresetTable::Preset& preset : table.presets()) {
        const fs::path folder = output / preset.folder;
        std::error_code created;
        fs::create_directories(folder, created);
        if (created)
            return fail(folder.string() + ": cannot create: " + created.message());
        const fs::path path = folder / (preset.name + ".kpt");
        if (!writePreset(preset, path))
            return false;
        if (!vst3Output.empty() && !writeVst3Presets(preset, path, vst3Output))
            return false;
        written.insert(path);
        order.push_back(path);
    }
    if (!source.empty() && !writeSource(source, table.presets(), order))
        return false;
    return removeStalePresets(output, written);
}

} // namespace

int main(int argc, char** argv)
{
    bool usable = argc >= 3 && argc <= 5;
    for (int i = 1; usable && i < argc; ++i)
        usable = argv[i][0] != '\0';
    if (!usable) {
        std::fprintf(stderr,
                     "usage: edgeform_factory_preset_generator TABLE OUTPUT_FOLDER [VST3_FOLDER [SOURCE_FILE]]\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2], argc >= 4 ? fs::path(argv[3]) : fs::path(),
                   argc == 5 ? fs::path(argv[4]) : fs::path())
                   ? 0
                   : 1;
    } catch (const std::exception& exception) {
        fail(exception.what());
    }
    return 1;
}
