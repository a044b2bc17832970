// The format faces other than VST2 reach the effect through its typed calls: none of their
// sources includes the VST2 interface's headers or names one of its opcodes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The VST2 names a line holds: an include of the interface's headers, a dispatcher or
/// host-callback opcode.
std::vector<std::string> vst2Names(const std::string& line)
{
    static const std::regex pattern(
        R"(#\s*include\s*["<]sdk/(AEffect|AEffEditor|AudioEffect|AudioEffectX)\.h[">]|\b(eff[A-Z]\w*|audioMaster\w*)\b)");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(line.begin(), line.end(), pattern); match != std::sregex_iterator();
         ++match)
        names.push_back(match->str());
    return names;
}

TEST(FormatLayering, TheCheckFindsEveryKindOfVst2Name)
{
    struct Case {
        const char* line;
        size_t names;
    };
    for (const Case c : {Case{"#include \"sdk/AEffect.h\"", 1}, Case{"#include <sdk/AudioEffectX.h>", 1},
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
        const std::string relative = fs::relative(path, root).generic_string();
        if (!entry.is_regular_file() || relative.rfind("vst2/", 0) == 0 ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        ++files;
        std::ifstream file(path);
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            for (const std::string& name : vst2Names(line))
                ADD_FAILURE() << "formats/" << relative << ":" << number << " names " << name;
        }
    }
    EXPECT_GT(files, 20u) << "the formats' sources were not found under " << root;
}

}  // namespace
