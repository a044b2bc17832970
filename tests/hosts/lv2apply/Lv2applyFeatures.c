/* A preload library for Debian's lv2apply (lilv-utils), so that a host built by others can
 * run Edgeform.lv2 on each architecture (scripts/test-arm64.sh compares the two).
 *
 * lv2apply instantiates every plug-in with no features at all, and does not check whether
 * the plug-in refused: a plug-in that requires the URID map, as Edgeform does for its state,
 * gets no instance and lv2apply crashes. This library stands in front of lilv's
 * instantiate call and adds a URID map to the features lv2apply passes; nothing else of the
 * host changes. It is loaded into lv2apply only, never into a plug-in or a real host. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

/* lilv's types, opaque here: only pointers to them are passed on. */
typedef struct LilvPluginImpl LilvPlugin;
typedef struct LilvInstanceImpl LilvInstance;

typedef LilvInstance* (*InstantiateFunction)(const LilvPlugin*, double, const LV2_Feature* const*);

enum { kMaxUris = 256 };
static char* uris[kMaxUris]; /* URID i + 1 is uris[i] */
static uint32_t uriCount;

static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    (void)handle;
    if (uri == NULL) {
        return 0;
    }
    for (uint32_t i = 0; i < uriCount; ++i) {
        if (strcmp(uris[i], uri) == 0) {
            return i + 1;
        }
    }
    if (uriCount == kMaxUris) {
        return 0;
    }
    uris[uriCount] = strdup(uri);
    return uris[uriCount] != NULL ? ++uriCount : 0;
}

static LV2_URID_Map map = {NULL, mapUri};
static const LV2_Feature mapFeature = {LV2_URID__map, &map};

__attribute__((visibility("default"))) LilvInstance* lilv_plugin_instantiate(const LilvPlugin* plugin,
                                                                             double sampleRate,
                                                                             const LV2_Feature* const* features)
{
    const InstantiateFunction next = (InstantiateFunction)dlsym(RTLD_NEXT, "lilv_plugin_instantiate");
    if (next == NULL) {
        return NULL;
    }
    /* The host's features, then the map (lv2apply passes none). */
    const LV2_Feature* withMap[32];
    size_t count = 0;
    for (; features != NULL && features[count] != NULL && count < 30; ++count) {
        withMap[count] = features[count];
    }
    withMap[count++] = &mapFeature;
    withMap[count] = NULL;
    return next(plugin, sampleRate, withMap);
}
