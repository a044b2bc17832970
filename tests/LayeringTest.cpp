// The layering of the product's sources: the VST2 interface is named only inside its own
// face (formats/vst2/), and each folder includes only the layers below it, so that the
// formats reach the engine through the core and the core knows no format.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

/// The header an include line names ("dsp/Math.h" of `#include "dsp/Math.h"`), or an
/// empty text for any other line.
std::string includedHeader(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return {};
    const size_t close = line.find(line[at] == '"' ? '"' : '>', at + 1);
    return close == std::string::npos ? std::string() : line.substr(at + 1, close - at - 1);
}

/// The VST2 names a line holds: an include of the face's headers, a dispatcher (`eff` and a
/// capital) or host-callback (`audioMaster`) opcode.
std::vector<std::string> vst2Names(const std::string& line)
{
    std::vector<std::string> names;
    const std::string header = includedHeader(line);
    if (header.rfind("formats/vst2/", 0) == 0)
        names.push_back(header);
    for (size_t at = 0; at < line.size();) {
        if (!isWordCharacter(line[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && isWordCharacter(line[end]))
            ++end;
        const std::string word = line.substr(at, end - at);
        const bool dispatcherOpcode =
            word.size() > 3 && word.rfind("eff", 0) == 0 && std::isupper(static_cast<unsigned char>(word[3])) != 0;
        if (dispatcherOpcode || word.rfind("audioMaster", 0) == 0)
            names.push_back(word);
        at = end;
    }
    return names;
}

/// Every C and C++ source below `folder` of the tree, as paths relative to the tree.
std::vector<std::string> sourcesIn(const std::string& folder)
{
    std::vector<std::string> sources;
    const fs::path root(EDGEFORM_SOURCE_DIR);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
        const fs::path& path = entry.path();
        const std::string extension = path.extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h" || extension == ".c" ||
                                        extension == ".in"))
            sources.push_back(fs::relative(path, root).generic_string());
    }
    return sources;
}

std::vector<std::string> linesOf(const std::string& source)
{
    std::ifstream file(fs::path(EDGEFORM_SOURCE_DIR) / source);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST(Layering, TheCheckFindsEveryKindOfVst2Name)
{
    struct Case {
        const char* line;
        size_t names;
    };
    for (const Case c : {Case{"#include \"formats/vst2/AEffect.h\"", 1}, Case{"#include <formats/vst2/AudioEffectX.h>", 1},
                         Case{"  #  include \"formats/vst2/AEffEditor.h\"", 1},
                         Case{"dispatch(effEditIdle); // audioMasterSizeWindow", 2},
                         Case{"host(audioMaster, effect->effectHost());", 1},
                         Case{"effect->setEditorScale(scale); // the effect's own", 0},
                         Case{"#include \"formats/common/EffectAdapter.h\"", 0}})
        EXPECT_EQ(vst2Names(c.line).size(), c.names) << c.line;
}

TEST(Layering, NothingButTheVst2FaceNamesTheVst2Interface)
{
    size_t files = 0;
    for (const char* folder : {"CommonPluginCode", "dsp", "effect", "editor", "presets", "platform", "sdk", "formats",
                               "resources"}) {
        for (const std::string& source : sourcesIn(folder)) {
            if (startsWith(source, "formats/vst2/"))
                continue;
            ++files;
            const std::vector<std::string> lines = linesOf(source);
            for (size_t number = 0; number < lines.size(); ++number) {
                for (const std::string& name : vst2Names(lines[number]))
                    ADD_FAILURE() << source << ":" << number + 1 << " names " << name;
            }
        }
    }
    EXPECT_GT(files, 200u) << "the sources were not found under " << EDGEFORM_SOURCE_DIR;
}

TEST(Layering, EachLayerIncludesOnlyTheLayersBelowIt)
{
    struct Rule {
        const char* folder;
        std::vector<std::string> allowed;  ///< folders of the tree its sources may include from
    };
    const Rule rules[] = {
        {"dsp", {"dsp/"}},
        {"platform", {"platform/"}},
        {"sdk", {"sdk/", "platform/"}},
        // The core: no format, no window, no kit.
        {"CommonPluginCode", {"CommonPluginCode/", "platform/"}},
        {"effect", {"effect/", "CommonPluginCode/", "dsp/", "platform/"}},
        // The window and the preset bar work on the core, never on a format.
        {"editor", {"editor/", "presets/", "effect/", "CommonPluginCode/", "sdk/", "platform/"}},
        {"presets", {"presets/", "effect/", "CommonPluginCode/", "sdk/", "platform/"}},
        {"formats/common", {"formats/common/", "CommonPluginCode/", "platform/"}},
    };
    for (const Rule& rule : rules) {
        for (const std::string& source : sourcesIn(rule.folder)) {
            // The factory presets' generator writes each format's preset files.
            if (startsWith(source, "presets/factory/"))
                continue;
            const std::vector<std::string> lines = linesOf(source);
            for (size_t number = 0; number < lines.size(); ++number) {
                const std::string header = includedHeader(lines[number]);
                if (header.find('/') == std::string::npos)
                    continue;  // a system or library header
                bool allowed = false;
                for (const std::string& prefix : rule.allowed)
                    allowed = allowed || startsWith(header, prefix);
                // Generated headers of the build (the version) sit beside their layer.
                if (!allowed && fs::exists(fs::path(EDGEFORM_SOURCE_DIR) / header))
                    ADD_FAILURE() << source << ":" << number + 1 << " includes " << header;
            }
        }
    }
}

}  // namespace
