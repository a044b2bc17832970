// The module's plug-in factory: the stereo and the mono audio class, named, versioned and
// signed with the effect's own strings. The class ids never change.

#include <cstdio>
#include <cstring>
#include <new>

#include "CommonPluginCode/CCorvelEffect.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformConfig.h"
#include "effect/EdgeformCreate.h"
#include "formats/common/Guarded.h"
#include "formats/vst3/Vst3Factory.h"
#include "formats/vst3/Vst3Ids.h"
#include "formats/vst3/Vst3Plugin.h"
#include "formats/vst3/Vst3Text.h"

namespace formats::vst3 {
namespace {

/// Instances may be made without limit.
constexpr int32_t kManyInstances = 0x7FFFFFFF;

/// One audio class as the factory describes it.
struct ClassEntry {
    // Borrowed pointer to one of the 16-byte class ids, which live as long as the module, so an
    // entry owns nothing.
    const uint8_t* id;
    int32_t channels;
};
// A class's position here is the index hosts pass to classInfo: 0 is stereo, 1 is mono.
// createInstance goes by id instead, so the order matters only for listing.
const ClassEntry kClasses[] = {{kStereoClassId, 2}, {kMonoClassId, 1}};
constexpr int32_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// The index is used unchecked, so callers test it against kClassCount first. A name too long for
// `size` is cut and still terminated.
void className(int32_t index, char* out, size_t size)
{
    std::snprintf(out, size, "%s%s", edgeform::kEffectName, kClasses[index].channels == 1 ? kMonoNameSuffix : "");
}

// Splits a decimal number into thousands, hundreds and the last two digits: 1234 gives "1.2.34",
// and 1205 gives "1.2.5", since the last part is not padded.
void versionText(char* out, size_t size)
{
    const int number = edgeform::kVendorVersion;
    std::snprintf(out, size, "%d.%d.%d", number / 1000, number / 100 % 10, number % 100);
}

/// The factory object; each GetPluginFactory call makes one for its caller.
class Vst3Factory final : public Vst3Object {
public:
    Interface face;
    Vst3Factory();

private:
    // One face answers for FUnknown and all three factory versions, because kFactoryTable holds
    // their entries one after another and each older version is a prefix of the newer one.
    Interface* find(const v3_tuid iid) override
    {
        return isOneOf(iid, {v3_funknown_iid, v3_plugin_factory_iid, v3_plugin_factory_2_iid, v3_plugin_factory_3_iid})
                   ? &face
                   : nullptr;
    }
};

v3_result V3_API factoryInfo(void* /*face*/, v3_factory_info* info)
{
    if (info == nullptr)
        return V3_INVALID_ARG;
    // Clearing the whole struct first leaves every field not set below as zero or an empty string,
    // not as whatever the host's memory held.
    std::memset(info, 0, sizeof(*info));
    std::snprintf(info->vendor, sizeof(info->vendor), "%s", CCorvelEffect::kVendorName);
    // Unicode: the classes' strings are UTF-16 through the third factory.
    info->flags = 0x10;
    return V3_OK;
}

int32_t V3_API classCount(void* /*face*/)
{
    return kClassCount;
}

v3_result V3_API classInfo(void* /*face*/, int32_t index, v3_class_info* info)
{
    if (info == nullptr || index < 0 || index >= kClassCount)
        return V3_INVALID_ARG;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->class_id, kClasses[index].id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    std::snprintf(info->category, sizeof(info->category), "%s", kAudioEffectCategory);
    className(index, info->name, sizeof(info->name));
    return V3_OK;
}

// Finds the class by id, makes an instance with its channel count and hands out the interface
// asked for. `*instance` is nulled before the ids are checked, so a refused call with a valid
// `instance` leaves null there.
v3_result V3_API createInstance(void* /*face*/, const v3_tuid classId, const v3_tuid iid, void** instance)
{
    if (instance == nullptr)
        return V3_INVALID_ARG;
    *instance = nullptr;
    if (classId == nullptr || iid == nullptr)
        return V3_INVALID_ARG;
    return guarded<v3_result>(V3_NOMEM, [&]() -> v3_result {
        for (const ClassEntry& entry : kClasses) {
            if (!v3_tuid_match(classId, entry.id))
                continue;
            auto* plugin = new (std::nothrow) Vst3Plugin(entry.channels, makeEdgeformEffect);
            if (plugin == nullptr)
                return V3_NOMEM;
            // The caller's reference comes from the query; the creator's goes.
            const v3_result result = plugin->query(iid, instance);
            // The count starts at 1, a successful query makes it 2, and this release leaves 1, the
            // host's. After a failed query the release brings it to 0 and deletes the plug-in, so
            // `plugin` must not be used past this line.
            plugin->release();
            return result;
        }
        return V3_NO_INTERFACE;
    });
}

// Builds on classInfo for the index check and the shared fields, so the two descriptions of a
// class cannot drift apart. A null `info` is refused before anything is filled in.
v3_result V3_API classInfo2(void* face, int32_t index, v3_class_info_2* info)
{
    v3_class_info plain{};
    if (info == nullptr || classInfo(face, index, &plain) != V3_OK)
        return V3_INVALID_ARG;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->class_id, plain.class_id, sizeof(v3_tuid));
    info->cardinality = plain.cardinality;
    // The copy length is the destination's size, so the source array must be at least as long; the
    // same holds for the name below.
    std::memcpy(info->category, plain.category, sizeof(info->category));
    std::memcpy(info->name, plain.name, sizeof(info->name));
    info->class_flags = 0;
    std::snprintf(info->sub_categories, sizeof(info->sub_categories), "%s", kSubCategories);
    std::snprintf(info->vendor, sizeof(info->vendor), "%s", CCorvelEffect::kVendorName);
    versionText(info->version, sizeof(info->version));
    std::snprintf(info->sdk_version, sizeof(info->sdk_version), "%s", kSdkVersion);
    return V3_OK;
}

// Takes everything from classInfo2 and widens only the name, vendor, version and SDK version. The
// category and sub-categories stay byte strings and are copied as they are.
v3_result V3_API classInfoUnicode(void* face, int32_t index, v3_class_info_3* info)
{
    v3_class_info_2 narrow{};
    if (info == nullptr || classInfo2(face, index, &narrow) != V3_OK)
        return V3_INVALID_ARG;
    std::memset(info, 0, sizeof(*info));
    std::memcpy(info->class_id, narrow.class_id, sizeof(v3_tuid));
    info->cardinality = narrow.cardinality;
    std::memcpy(info->category, narrow.category, sizeof(info->category));
    // The limit of 64 counts UTF-16 units, not bytes, so sizeof would be wrong here.
    toUtf16(narrow.name, info->name, 64);
    info->class_flags = narrow.class_flags;
    std::memcpy(info->sub_categories, narrow.sub_categories, sizeof(info->sub_categories));
    toUtf16(narrow.vendor, info->vendor, 64);
    toUtf16(narrow.version, info->version, 64);
    toUtf16(narrow.sdk_version, info->sdk_version, 64);
    return V3_OK;
}

// The classes need nothing of the host before an instance is made.
v3_result V3_API setHostContext(void* /*face*/, v3_funknown** /*host*/)
{
    // The host pointer is not kept, so no reference is taken on it.
    return V3_OK;
}

// Hosts call these entries by position, so their order is fixed by the interface: FUnknown, then
// the first, second and third factory versions.
const v3_plugin_factory_cpp kFactoryTable = {
    kUnknownEntries,
    {factoryInfo, classCount, classInfo, createInstance},
    {classInfo2},
    {classInfoUnicode, setHostContext},
};

// Defined out of line because the table it points to comes after the class.
Vst3Factory::Vst3Factory() : face{&kFactoryTable, this} {}

} // namespace

void* makeFactory()
{
    // The new object's count of one passes straight to the caller, so no reference is added here.
    auto* factory = new (std::nothrow) Vst3Factory;
    // The host must get the address of `face`, not of the object: objectOf and the FUnknown
    // entries read the pointer they are given as an Interface.
    return factory != nullptr ? &factory->face : nullptr;
}

} // namespace formats::vst3
