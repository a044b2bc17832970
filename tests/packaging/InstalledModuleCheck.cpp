// Loads an installed plug-in as a host does and runs audio through it, for the package
// checks (scripts/test-packages.sh), which name the files where a package put them:
//
//   edgeform_installed_module_check vst2|clap|vst3 FILE
//
// vst2: a VST 2.x module (its file name chooses stereo or mono); clap: a .clap file, its
// first plug-in; vst3: the module inside a bundle, its first class. Each instance takes a
// tone and must give back finite samples that are not all silent. Prints one line and
// exits 0 when it worked, 1 (with the reason) otherwise.

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/clap/ClapTestHost.h"
#include "formats/vst3/Vst3TestHost.h"
#include "platform/PluginModule.h"
#include "formats/vst2/AEffect.h"

namespace {

constexpr int32_t kFrames = 512;
constexpr int kBlocks = 8;

/// Blocks of a 1 kHz tone at half scale on `channels` channels, processed in place.
struct Audio {
    explicit Audio(size_t channels) : samples(channels, std::vector<float>(kFrames)), pointers(channels) {}
    void fill(int block)
    {
        for (size_t c = 0; c < samples.size(); ++c) {
            for (int32_t i = 0; i < kFrames; ++i)
                samples[c][i] =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * (block * kFrames + i) / 48000.0));
            pointers[c] = samples[c].data();
        }
    }
    /// The loudest sample; NaN when any is not finite.
    double peak() const
    {
        double peak = 0.0;
        for (const std::vector<float>& channel : samples) {
            for (float sample : channel) {
                if (!std::isfinite(sample))
                    return NAN;
                peak = std::fmax(peak, std::fabs(sample));
            }
        }
        return peak;
    }
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

/// Fails unless the blocks' output was finite and not all silent.
void expectSound(double peak)
{
    if (std::isnan(peak))
        throw std::runtime_error("the output holds samples that are not finite");
    if (peak <= 0.0)
        throw std::runtime_error("the output is silent");
}

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    constexpr int32_t kMasterVersion = 1;
    return opcode == kMasterVersion ? 2400 : 0;
}

std::string checkVst2(const std::string& file)
{
    platform::PluginModule library;
    if (!library.open(file))
        throw std::runtime_error("the module did not load: " + library.errorText());
    using Main = AEffect* (*)(audioMasterCallback);
    auto main = reinterpret_cast<Main>(library.findSymbol("VSTPluginMain"));
    if (main == nullptr)
        throw std::runtime_error("no VSTPluginMain");
    AEffect* effect = main(hostCallback);
    if (effect == nullptr || effect->magic != kEffectMagic)
        throw std::runtime_error("VSTPluginMain gave no effect");
    auto dispatch = [&](int32_t opcode, intptr_t value = 0, float option = 0.0f) {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, option);
    };
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 48000.0f);
    dispatch(effSetBlockSize, kFrames);
    dispatch(effMainsChanged, 1);
    Audio audio(static_cast<size_t>(effect->numInputs));
    double peak = 0.0;
    for (int block = 0; block < kBlocks && !std::isnan(peak); ++block) {
        audio.fill(block);
        effect->processReplacing(effect, audio.pointers.data(), audio.pointers.data(), kFrames);
        peak = std::isnan(audio.peak()) ? NAN : std::fmax(peak, audio.peak());
    }
    const int32_t channels = effect->numInputs;
    dispatch(effMainsChanged, 0);
    dispatch(effClose);
    library.keepLoaded();
    expectSound(peak);
    return std::to_string(channels) + " channels";
}

std::string checkClap(const std::string& file)
{
    clap_test::ClapModule module(file);
    if (module.factory == nullptr || module.factory->get_plugin_count(module.factory) == 0)
        throw std::runtime_error("the factory offers no plug-in");
    const clap_plugin_descriptor_t* descriptor = module.factory->get_plugin_descriptor(module.factory, 0);
    clap_test::ClapTestHost host(module, descriptor->id);
    if (!host.start(48000.0, kFrames))
        throw std::runtime_error("the plug-in did not activate");
    Audio audio(2);
    double peak = 0.0;
    for (int block = 0; block < kBlocks && !std::isnan(peak); ++block) {
        audio.fill(block);
        if (host.process(audio.pointers, audio.pointers, kFrames) == CLAP_PROCESS_ERROR)
            throw std::runtime_error("process failed");
        peak = std::isnan(audio.peak()) ? NAN : std::fmax(peak, audio.peak());
    }
    host.stop();
    expectSound(peak);
    return descriptor->name + std::string(" ") + descriptor->version;
}

std::string checkVst3(const std::string& file)
{
    vst3_test::Vst3Module module(file);
    v3_class_info_2 info{};
    if (module.table().v2.get_class_info_2(module.factory, 0, &info) != V3_OK)
        throw std::runtime_error("the factory describes no class");
    vst3_test::Vst3Instance plugin(module, info.class_id);
    if (!plugin.start(48000.0, kFrames))
        throw std::runtime_error("the instance did not start");
    Audio audio(2);
    double peak = 0.0;
    for (int block = 0; block < kBlocks && !std::isnan(peak); ++block) {
        audio.fill(block);
        if (plugin.process(audio.pointers, audio.pointers, kFrames) != V3_OK)
            throw std::runtime_error("process failed");
        peak = std::isnan(audio.peak()) ? NAN : std::fmax(peak, audio.peak());
    }
    plugin.stop();
    expectSound(peak);
    return info.name + std::string(" ") + info.version;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s vst2|clap|vst3 FILE\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const std::string file = argv[2];
    try {
        std::string what;
        if (kind == "vst2")
            what = checkVst2(file);
        else if (kind == "clap")
            what = checkClap(file);
        else if (kind == "vst3")
            what = checkVst3(file);
        else
            throw std::runtime_error("unknown kind " + kind);
        std::printf("loaded and processed: %s %s (%s)\n", kind.c_str(), file.c_str(), what.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s %s: %s\n", kind.c_str(), file.c_str(), error.what());
        return 1;
    }
}
