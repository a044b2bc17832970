// Writes this build's reference results into a folder:
//   edgeform_cross_build_writer <folder>
// block.f32 (the processed reference block), program.chunk and bank.chunk (the state
// as handed to a host), Cross.kpt (the current program saved as a preset file) and the
// same program saved through the editor's preset bar.
// The results of the Linux and the Windows builds are kept in tests/fixtures/cross-build.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "CrossBuildBarSave.h"
#include "CrossBuildReference.h"
#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);

    corvel::SilentEffectHost host;
    CEdgeformEffect effect(host);
    effect.open();
    cross_build::applyReferenceState(effect);
    bool ok = cross_build::writeBytes(folder / cross_build::kBlockFile,
                                      cross_build::samplesToBytes(cross_build::renderReferenceBlock()));
    ok = cross_build::writeBytes(folder / cross_build::kProgramFile, cross_build::programChunk(effect)) && ok;
    ok = cross_build::writeBytes(folder / cross_build::kBankFile, cross_build::bankChunk(effect)) && ok;
    // Saving names the current program after the file, so it comes last.
    char message[64] = {};
    ok = effect.savePresetFile((folder / cross_build::kPresetFile).string().c_str(), message) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the results into %s %s\n", folder.string().c_str(), message);
        return 1;
    }
    // The same program saved by a user in the window's preset bar.
    cross_build::applyReferenceState(effect);
    const fs::path scratch = fs::temp_directory_path() / "edgeform-cross-build-writer";
    std::string failure;
    ok = cross_build::savePresetThroughBar(effect, scratch, folder / cross_build::kBarPresetFile, failure);
    fs::remove_all(scratch, error);
    if (!ok) {
        std::fprintf(stderr, "could not save through the preset bar: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
