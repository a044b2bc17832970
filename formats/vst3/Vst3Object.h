#pragma once
// Reference counting and queryInterface for every object the module hands a host, in one
// place: an object lists its interfaces, and each interface's table starts with the three
// FUnknown entries below, which lead back to the object.

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "formats/vst3/Vst3Abi.h"

namespace formats::vst3 {

class Vst3Object;

/// One interface of an object as a host holds it: the host's pointer points here, at
/// `table`, the interface's function table; `object` leads back to the object.
struct Interface {
    const void* table;
    Vst3Object* object;
};

/// An object with one count of references for all its interfaces. The count starts at one,
/// the creator's; the release that brings it to zero deletes the object. [any thread]
class Vst3Object {
public:
    Vst3Object() = default;
    virtual ~Vst3Object() = default;
    Vst3Object(const Vst3Object&) = delete;
    Vst3Object& operator=(const Vst3Object&) = delete;

    uint32_t addReference() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release();
    /// Sets *answer to the interface `iid` names, with a reference for the caller; null
    /// and V3_NO_INTERFACE when the object has no such interface.
    v3_result query(const v3_tuid iid, void** answer);

protected:
    /// The interface `iid` names; null when none. FUnknown is the object's first interface.
    virtual Interface* find(const v3_tuid iid) = 0;

private:
    std::atomic<uint32_t> references{1};
};

/// The FUnknown entries of every table.
v3_result V3_API queryEntry(void* self, const v3_tuid iid, void** answer);
uint32_t V3_API refEntry(void* self);
uint32_t V3_API unrefEntry(void* self);
constexpr v3_funknown kUnknownEntries = {queryEntry, refEntry, unrefEntry};

/// The object behind an interface pointer the host passes back; null for null.
template <typename T> T* objectOf(void* self)
{
    return self != nullptr ? static_cast<T*>(static_cast<Interface*>(self)->object) : nullptr;
}

/// Whether `iid` is one of `ids`.
inline bool isOneOf(const v3_tuid iid, std::initializer_list<const uint8_t*> ids)
{
    for (const uint8_t* id : ids) {
        if (iid != nullptr && v3_tuid_match(iid, id))
            return true;
    }
    return false;
}

} // namespace formats::vst3
