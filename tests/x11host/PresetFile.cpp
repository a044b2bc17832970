#include "PresetFile.h"

#include "effect/CEdgeformEffect.h"

namespace x11host_test {
namespace {

// The writer is nobody's instance: its host hears nothing and answers nothing.
intptr_t silentHost(AEffect* /*effect*/, int32_t /*opcode*/, int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/,
                    float /*opt*/)
{
    return 0;
}

} // namespace

bool writePresetFile(const std::string& path, const std::vector<ParameterChange>& changes, std::string& error)
{
    auto* writer = new CEdgeformEffect(&silentHost);
    AEffect* record = writer->getAeffect();
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    for (const auto& [index, value] : changes) {
        record->setParameter(record, index, value);
    }
    char reason[CCorvelAudioEffectX::kErrorTextSize] = {};
    const bool saved = writer->savePresetFile(path.c_str(), reason);
    error = reason;
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f); // destroys the writer
    return saved;
}

} // namespace x11host_test
