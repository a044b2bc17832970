/*
 * Reduces every path to a canonical location and looks for outputs that land on an input or on an
 * earlier output. Inputs are indexed first, then each output is checked and only afterwards
 * indexed itself, so it is never compared with itself. Each lookup tries the path map first and
 * falls back to a pairwise search among the hard-linked files.
 */
#include "tools/edgeform/OutputPathCheck.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "tools/edgeform/PartialOutputFile.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

namespace fs = std::filesystem;

/// Where a file is: its canonical path, and whether other names may share it.
struct FileLocation {
    std::string path;
    bool exists = false;
    bool hardLinked = false;
};

FileLocation locate(const std::string& canonical)
{
    std::error_code error;
    FileLocation location;
    location.path = canonical;
    location.exists = fs::exists(canonical, error);
    // On failure hard_link_count returns the largest unsigned value, which would pass the > 1
    // test, so the error is checked as well.
    location.hardLinked = location.exists && fs::hard_link_count(canonical, error) > 1 && !error;
    return location;
}

/// Whether two located files are one: one path, or hard links of one file.
bool sameLocation(const FileLocation& a, const FileLocation& b)
{
    if (a.path == b.path)
        return true;
    std::error_code error;
    // Asking the file system is worthwhile only when both files have several links, since a file
    // with a single link has no second name to be found under.
    return a.hardLinked && b.hardLinked && fs::equivalent(a.path, b.path, error) && !error;
}

} // namespace

void checkOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    // Only hard-linked files can share a file under different canonical paths, so the
    // rest are found by their path alone.
    std::unordered_map<std::string, std::size_t> inputByPath;
    std::vector<std::size_t> hardLinkedInputs;
    std::vector<FileLocation> inputLocations(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code error;
        const fs::path canonical = fs::canonical(inputs[i].path, error);
        if (error)
            continue; // a missing input is refused when it is read
        inputLocations[i] = locate(canonical.string());
        // emplace keeps the first entry, so when two inputs share a path, errors name the earlier
        // one.
        inputByPath.emplace(inputLocations[i].path, i);
        if (inputLocations[i].hardLinked)
            hardLinkedInputs.push_back(i);
    }

    std::unordered_map<std::string, std::size_t> outputByPath;
    std::vector<std::size_t> hardLinkedOutputs;
    std::vector<FileLocation> outputLocations(outputs.size());
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        const NamedFile& output = outputs[o];
        outputLocations[o] = locate(resolveOutputPath(output.path)); // refuses a FIFO, a device or a folder
        const FileLocation& location = outputLocations[o];

        // An output that does not exist yet cannot be an existing input, but it is still compared
        // with the other outputs below, since two new files may share one path.
        if (location.exists) {
            // The list's size stands for "no match"; it also lets the loop below stop at the first
            // hit and not run at all after a path hit.
            std::size_t match = inputs.size();
            const auto byPath = inputByPath.find(location.path);
            if (byPath != inputByPath.end())
                match = byPath->second;
            for (std::size_t i = 0; match == inputs.size() && i < hardLinkedInputs.size(); ++i) {
                if (sameLocation(location, inputLocations[hardLinkedInputs[i]]))
                    match = hardLinkedInputs[i];
            }
            if (match < inputs.size()) {
                // The input's path is added only when it is spelled differently, as in "output
                // ./a.wav is the input file a.wav".
                const NamedFile& input = inputs[match];
                throw ToolError(output.role + " " + output.path + " is " + input.role +
                                (input.path == output.path ? "" : " " + input.path));
            }
        }

        std::size_t other = outputs.size();
        const auto byPath = outputByPath.find(location.path);
        if (byPath != outputByPath.end())
            other = byPath->second;
        for (std::size_t i = 0; other == outputs.size() && i < hardLinkedOutputs.size(); ++i) {
            if (sameLocation(location, outputLocations[hardLinkedOutputs[i]]))
                other = hardLinkedOutputs[i];
        }
        if (other < outputs.size())
            throw ToolError("the " + output.role + " " + output.path + " and the " + outputs[other].role + " " +
                            outputs[other].path + " are the same file");
        outputByPath.emplace(location.path, o);
        if (location.hardLinked)
            hardLinkedOutputs.push_back(o);
    }
}

} // namespace edgeform_tool
