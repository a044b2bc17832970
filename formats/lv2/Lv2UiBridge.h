#pragma once
// What the editor's binary finds behind an instance's handle (instance-access): plain
// records of data and function pointers, so the two binaries of the bundle share nothing
// but this layout. The DSP binary fills them; the UI binary checks the magic, the version
// and the effect's size before it uses anything else.

#include <cstddef>
#include <cstdint>

class CEdgeformEffect;

namespace formats::lv2 {

struct Lv2UiBridge;

/// The start of every instance: LV2_Handle points here.
struct Lv2InstanceHead {
    uint32_t magic;            ///< kInstanceMagic
    uint32_t version;          ///< kBridgeVersion
    const Lv2UiBridge* bridge; ///< the DSP binary's table
    void* owner;               ///< the DSP binary's instance object, for the table alone
};

/// How the window hears its own edits back from the instance, in port terms: the port
/// index, its new value in the port's units, and the start and end of each edit. Called on
/// the window's thread while the window is attached.
struct Lv2EditReport {
    void* context;
    void (*portEdited)(void* context, uint32_t port, float value);
    void (*portGesture)(void* context, uint32_t port, bool begin);
};

/// The DSP binary's services for the window. [UI thread]
struct Lv2UiBridge {
    uint32_t size;       ///< sizeof(Lv2UiBridge) in the DSP binary
    uint32_t effectSize; ///< sizeof(CEdgeformEffect) in the DSP binary: the layout both share
    /// The effect object of the instance, which the window's editor works on.
    CEdgeformEffect* (*effect)(Lv2InstanceHead* instance);
    /// Sends the effect's edit reports to `report` from now on; false when another window
    /// is attached already (one window per instance).
    bool (*attach)(Lv2InstanceHead* instance, const Lv2EditReport* report);
    /// Takes the window's editor off the effect and stops the reports. Returns once no call
    /// of the audio thread can still reach the editor, so it may be deleted then.
    void (*detach)(Lv2InstanceHead* instance);
};

/// "EdgL" read little-endian.
constexpr uint32_t kInstanceMagic = 0x4C676445u;
constexpr uint32_t kBridgeVersion = 1;

static_assert(offsetof(Lv2InstanceHead, magic) == 0 && offsetof(Lv2InstanceHead, version) == 4 &&
                  offsetof(Lv2InstanceHead, bridge) == 8 && offsetof(Lv2InstanceHead, owner) == 16,
              "both binaries read the instance's head at these offsets");
static_assert(offsetof(Lv2UiBridge, effect) == 8 && offsetof(Lv2UiBridge, attach) == 16 &&
                  offsetof(Lv2UiBridge, detach) == 24,
              "both binaries read the table at these offsets");
static_assert(offsetof(Lv2EditReport, portEdited) == 8 && offsetof(Lv2EditReport, portGesture) == 16,
              "both binaries read the report at these offsets");

} // namespace formats::lv2
