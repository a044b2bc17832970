/*
 * Backs the three FUnknown entries of every table: objectOf leads from the host's interface
 * pointer to the object, whose single count all its interfaces share, and query, addReference or
 * release then acts on it.
 */
#include "formats/vst3/Vst3Object.h"

namespace formats::vst3 {

uint32_t Vst3Object::release()
{
    // The last release must see every write made through the other references.
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // `left` comes from this call's own atomic step, so just one caller sees zero and deletes.
    if (left == 0)
        delete this;
    return left;
}

v3_result Vst3Object::query(const v3_tuid iid, void** answer)
{
    if (answer == nullptr)
        return V3_INVALID_ARG;
    Interface* found = iid != nullptr ? find(iid) : nullptr;
    *answer = found;
    if (found == nullptr)
        return V3_NO_INTERFACE;
    // Counted only on success: a failed query leaves the caller nothing to release.
    addReference();
    return V3_OK;
}

v3_result V3_API queryEntry(void* self, const v3_tuid iid, void** answer)
{
    Vst3Object* object = objectOf<Vst3Object>(self);
    if (object == nullptr) {
        if (answer != nullptr)
            *answer = nullptr;
        return V3_NO_INTERFACE;
    }
    return object->query(iid, answer);
}

uint32_t V3_API refEntry(void* self)
{
    Vst3Object* object = objectOf<Vst3Object>(self);
    return object != nullptr ? object->addReference() : 0u;
}

uint32_t V3_API unrefEntry(void* self)
{
    Vst3Object* object = objectOf<Vst3Object>(self);
    return object != nullptr ? object->release() : 0u;
}

} // namespace formats::vst3
