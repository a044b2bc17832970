// The component's state: the versioned envelope of formats/common around the effect's bank
// and the host's bypass parameter, the same bytes the CLAP module stores while the effect is
// not bypassed (CLAP hosts bypass a plug-in themselves). A preset file's component state is
// the envelope of one program, which replaces the playing program alone. Streams may move
// fewer bytes per call than asked.

#include <algorithm>
#include <vector>

#include "formats/common/StateEnvelope.h"
#include "formats/vst3/Vst3Plugin.h"

namespace formats::vst3 {
namespace {

/// Reads exactly `size` bytes into `out`; false when the stream ends or fails first.
bool readExactly(v3_bstream** stream, uint8_t* out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const auto asked = static_cast<int32_t>(std::min<size_t>(size - got, 1u << 16));
        int32_t read = 0;
        if (v3_cpp_obj(stream)->read(stream, out + got, asked, &read) != V3_OK || read <= 0 || read > asked)
            return false;
        got += static_cast<size_t>(read);
    }
    return true;
}

/// Reads one envelope: its header, then as many bytes as the header gives, never past it
/// (a host's stream may hold more after it). Empty when the stream holds no envelope.
std::vector<uint8_t> readEnvelope(v3_bstream** stream)
{
    std::vector<uint8_t> bytes(kStateHeaderSize);
    if (stream == nullptr || !readExactly(stream, bytes.data(), bytes.size()))
        return {};
    const size_t total = stateEnvelopeSize(bytes.data(), bytes.size());
    if (total == 0)
        return {};
    bytes.resize(total);
    if (!readExactly(stream, bytes.data() + kStateHeaderSize, total - kStateHeaderSize))
        return {};
    return bytes;
}

} // namespace

v3_result Vst3Plugin::saveState(v3_bstream** stream)
{
    std::vector<uint8_t> bytes;
    if (effect == nullptr)
        return V3_NOT_INITIALIZED;
    if (stream == nullptr || !effect->saveState(bytes))
        return V3_INVALID_ARG;
    size_t written = 0;
    while (written < bytes.size()) {
        const auto offered = static_cast<int32_t>(std::min<size_t>(bytes.size() - written, 1u << 16));
        int32_t taken = 0;
        if (v3_cpp_obj(stream)->write(stream, bytes.data() + written, offered, &taken) != V3_OK || taken <= 0 ||
            taken > offered)
            return V3_FALSE;
        written += static_cast<size_t>(taken);
    }
    return V3_OK;
}

v3_result Vst3Plugin::loadState(v3_bstream** stream)
{
    if (effect == nullptr)
        return V3_NOT_INITIALIZED;
    const std::vector<uint8_t> bytes = readEnvelope(stream);
    return !bytes.empty() && effect->loadState(bytes.data(), bytes.size(), true) ? V3_OK : V3_FALSE;
}

v3_result Vst3Plugin::controllerComponentState(v3_bstream** stream)
{
    if (effect == nullptr)
        return V3_NOT_INITIALIZED;
    const std::vector<uint8_t> bytes = readEnvelope(stream);
    if (bytes.empty() || unwrapState(bytes.data(), bytes.size(), nullptr) != StateCheck::kOk)
        return V3_FALSE;
    // The component is this object: the state is normally the one it has just loaded (a
    // preset's single program, loaded twice, gives the same program).
    std::vector<uint8_t> current;
    if (!effect->saveState(current) || current != bytes) {
        if (!effect->loadState(bytes.data(), bytes.size(), true))
            return V3_FALSE;
    }
    restart(V3_RESTART_PARAM_VALUES_CHANGED);
    return V3_OK;
}

} // namespace formats::vst3
