// Cost of scanning a presets folder into the tree the Load menu shows: a folder of 10 000
// files (the tree keeps 128 entries a folder), and a chain of 32 nested folders with a
// preset at the bottom. Both must stay bounded and fast: the scan runs when the window
// opens and after every save, Browse and delete.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "presets/CPresetFolder.h"

namespace {

namespace fs = std::filesystem;

/// A scratch folder under the system's temporary folder, removed at the end.
struct ScratchTree {
    fs::path root;
    ScratchTree()
    {
        std::string pattern = (fs::temp_directory_path() / "edgeform-scan-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    ~ScratchTree() { fs::remove_all(root); }
};

void BM_ScanFolderOfTenThousandFiles(benchmark::State& state)
{
    ScratchTree tree;
    for (int i = 0; i < 10000; ++i) {
        std::ofstream(tree.root / ("Preset " + std::to_string(i) + ".kpt")) << "x";
    }
    for (auto _ : state) {
        auto scanned = CPresetFolder::scan(tree.root.string());
        benchmark::DoNotOptimize(scanned);
    }
}
BENCHMARK(BM_ScanFolderOfTenThousandFiles)->Unit(benchmark::kMillisecond);

void BM_ScanThirtyTwoLevels(benchmark::State& state)
{
    ScratchTree tree;
    fs::path deepest = tree.root;
    for (int level = 0; level < 32; ++level) {
        deepest /= "Level " + std::to_string(level);
    }
    fs::create_directories(deepest);
    std::ofstream(deepest / "Bottom.kpt") << "x";
    // A link back to the top at the bottom: the scan must enter every folder once.
    fs::create_directory_symlink(tree.root, deepest / "Loop");
    for (auto _ : state) {
        auto scanned = CPresetFolder::scan(tree.root.string());
        benchmark::DoNotOptimize(scanned);
    }
}
BENCHMARK(BM_ScanThirtyTwoLevels)->Unit(benchmark::kMicrosecond);

}  // namespace
