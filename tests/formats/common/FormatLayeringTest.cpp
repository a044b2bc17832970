// The format faces other than VST2 reach the effect through its typed calls: none of their
// sources includes the VST2 interface's headers or names one of its opcodes.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The cast matters: `isalnum` is undefined for negative values, which a plain `char` can hold for
// bytes outside ASCII.
bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

/// The header an include line names ("sdk/AEffect.h" of `#include "sdk/AEffect.h"`), or
/// an empty text for any other line.
std::string includedHeader(const std::string& line)
{
    // Blanks are skipped before the `#`, after it and after the word, since the preprocessor
    // allows them in all three places.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    // If nothing follows the word, the search finds no position and the line is rejected.
    // `#include_next <x>` is rejected too, because the character after the seven letters is `_`
    // and not a quote or bracket.
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
        return {};
    // The closing mark has to match the opening one; without it the line names no header.
    const size_t close = line.find(line[at] == '"' ? '"' : '>', at + 1);
    return close == std::string::npos ? std::string() : line.substr(at + 1, close - at - 1);
}

/// The VST2 names a line holds: an include of the interface's headers, a dispatcher
/// (`eff` and a capital) or host-callback (`audioMaster`) opcode.
std::vector<std::string> vst2Names(const std::string& line)
{
    std::vector<std::string> names;
    const std::string header = includedHeader(line);
    for (const char* vst2 : {"sdk/AEffect.h", "sdk/AEffEditor.h", "sdk/AudioEffect.h", "sdk/AudioEffectX.h"}) {
        if (header == vst2)
            names.push_back(header);
    }
    // Goes through the line word by word, so a match must start at the beginning of an identifier.
    // Comments and string literals are not skipped: a name in them counts too.
    for (size_t at = 0; at < line.size();) {
        if (!isWordCharacter(line[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < line.size() && isWordCharacter(line[end]))
            ++end;
        const std::string word = line.substr(at, end - at);
        // The capital tells an opcode from ordinary words: `effEditIdle` has `E` in fourth place
        // and counts, `effect` has `e` and does not. The length test comes first because `word[3]`
        // is read.
        const bool dispatcherOpcode =
            word.size() > 3 && word.rfind("eff", 0) == 0 && std::isupper(static_cast<unsigned char>(word[3])) != 0;
        const bool opcode = dispatcherOpcode || word.rfind("audioMaster", 0) == 0;
        if (opcode)
            names.push_back(word);
        at = end;
    }
    return names;
}

TEST(FormatLayering, TheCheckFindsEveryKindOfVst2Name)
{
    struct Case {
        const char* line;
        size_t names;
    };
    // The fourth line yields two names, one in code and one in its comment. In the fifth,
    // `audioMaster` counts even with nothing after it.
    for (const Case c : {Case{"#include \"sdk/AEffect.h\"", 1}, Case{"#include <sdk/AudioEffectX.h>", 1},
                         Case{"  #  include \"sdk/AEffEditor.h\"", 1},
                         Case{"dispatch(effEditIdle); // audioMasterSizeWindow", 2},
                         Case{"host(audioMaster, effect->effectHost());", 1},
                         Case{"effect->setEditorScale(scale); // the effect's own", 0},
                         Case{"#include \"formats/common/EffectAdapter.h\"", 0}})
        EXPECT_EQ(vst2Names(c.line).size(), c.names) << c.line;
}

TEST(FormatLayering, NoFaceButVst2NamesTheVst2Interface)
{
    const fs::path root = fs::path(EDGEFORM_SOURCE_DIR) / "formats";
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path path = entry.path();
        // `generic_string` uses forward slashes on each platform, so the `vst2/` prefix also
        // matches on Windows.
        const std::string relative = fs::relative(path, root).generic_string();
        if (!entry.is_regular_file() || relative.rfind("vst2/", 0) == 0 ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        ++files;
        std::ifstream file(path);
        std::string line;
        // `ADD_FAILURE` does not stop the test, so one run lists all the offending lines with file
        // and number.
        for (int number = 1; std::getline(file, line); ++number) {
            for (const std::string& name : vst2Names(line))
                ADD_FAILURE() << "formats/" << relative << ":" << number << " names " << name;
        }
    }
    // Without this, a wrong directory with few or no sources would pass, as there would be nothing
    // to complain about.
    EXPECT_GT(files, 20u) << "the formats' sources were not found under " << root;
}

}  // namespace
