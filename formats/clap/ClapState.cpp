// clap.state: the adapter's versioned envelope around the effect's bank chunk, so a
// project keeps all programs and the options that travel with them.

#include <vector>

#include "formats/clap/ClapPlugin.h"
#include "formats/common/Guarded.h"
#include "formats/common/StateEnvelope.h"

namespace formats::clap {
namespace {

bool saveState(const clap_plugin_t* record, const clap_ostream_t* stream)
{
    ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr || stream == nullptr || stream->write == nullptr || !self->onMainThread())
        return false;
    std::vector<uint8_t> bytes;
    if (!self->adapter()->saveState(bytes))
        return false;
    // A stream may take fewer bytes than offered; the rest follows in further writes.
    size_t written = 0;
    while (written < bytes.size()) {
        const int64_t taken = stream->write(stream, bytes.data() + written, bytes.size() - written);
        if (taken <= 0 || static_cast<uint64_t>(taken) > bytes.size() - written)
            return false;
        written += static_cast<size_t>(taken);
    }
    return true;
}

bool loadState(const clap_plugin_t* record, const clap_istream_t* stream)
{
    ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr || stream == nullptr || stream->read == nullptr || !self->onMainThread())
        return false;
    // Read to the end, but never more than the largest state could be plus one byte,
    // which is enough to know the stream is too long.
    constexpr size_t kLimit = kStateHeaderSize + kMaxStatePayload + 1;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    while (bytes.size() < kLimit) {
        const int64_t got = stream->read(stream, buffer, sizeof(buffer));
        if (got < 0 || static_cast<uint64_t>(got) > sizeof(buffer))
            return false;
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    if (bytes.size() >= kLimit || !self->adapter()->loadState(bytes.data(), bytes.size()))
        return false;
    self->valuesChanged();
    return true;
}

bool saveStateEntry(const clap_plugin_t* record, const clap_ostream_t* stream)
{
    return guarded(false, [&] { return saveState(record, stream); });
}

bool loadStateEntry(const clap_plugin_t* record, const clap_istream_t* stream)
{
    return guarded(false, [&] { return loadState(record, stream); });
}

}  // namespace

const clap_plugin_state_t kStateExtension = {saveStateEntry, loadStateEntry};

}  // namespace formats::clap
