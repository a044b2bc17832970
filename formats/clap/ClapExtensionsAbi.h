#pragma once
// The CLAP interfaces the module answers that Debian's CLAP headers (CLAP 1.1's core and a
// few extensions) do not declare: the preset-discovery factory, the preset-load extension
// and the remote-controls extension, written from CLAP's published interface. Each record
// a host reads or fills, and each id it asks for, is pinned below, so a slip fails the build
// instead of a host.

#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/string-sizes.h>
#include <clap/version.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// -- Shared records ---------------------------------------------------------------------------

/// Seconds since 1970-01-01 00:00 UTC; 0 when unknown.
typedef uint64_t clap_timestamp;
static const clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

/// A plug-in of any format: its ABI ("clap", "vst3", ...) and its id in that ABI.
typedef struct clap_universal_plugin_id {
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;

// -- The preset-discovery factory -------------------------------------------------------------

/// The factory ids clap_entry.get_factory answers; the draft's is kept for hosts that ask by it.
static CLAP_CONSTEXPR const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
static CLAP_CONSTEXPR const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

enum clap_preset_discovery_location_kind {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,    ///< a file or folder; the location is its path
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,  ///< inside the plug-in; the location is null
};

enum clap_preset_discovery_flags {
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

/// The host's receiver of one preset file's metadata. begin_preset opens each preset (name
/// and load key mandatory for a container); answering false means stop.
typedef struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void (CLAP_ABI *on_error)(const struct clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                     const char* error_message);
    bool (CLAP_ABI *begin_preset)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    void (CLAP_ABI *add_plugin_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id_t* plugin_id);
    void (CLAP_ABI *set_soundpack_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                             const char* soundpack_id);
    void (CLAP_ABI *set_flags)(const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (CLAP_ABI *add_creator)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (CLAP_ABI *set_description)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* description);
    void (CLAP_ABI *set_timestamps)(const struct clap_preset_discovery_metadata_receiver* receiver,
                           clap_timestamp creation_time, clap_timestamp modification_time);
    void (CLAP_ABI *add_feature)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (CLAP_ABI *add_extra_info)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* key,
                           const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;     ///< may be null
    const char* file_extension;  ///< without the '.'
} clap_preset_discovery_filetype_t;

typedef struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
} clap_preset_discovery_location_t;

typedef struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

/// One provider; not thread-safe: the host calls it from one thread at a time.
typedef struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool (CLAP_ABI *init)(const struct clap_preset_discovery_provider* provider);
    void (CLAP_ABI *destroy)(const struct clap_preset_discovery_provider* provider);
    bool (CLAP_ABI *get_metadata)(const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                         const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void* (CLAP_ABI *get_extension)(const struct clap_preset_discovery_provider* provider, const char* extension_id);
} clap_preset_discovery_provider_t;

/// The host's indexer, which the provider declares its file types and locations to in init.
typedef struct clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (CLAP_ABI *declare_filetype)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype_t* filetype);
    bool (CLAP_ABI *declare_location)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location_t* location);
    bool (CLAP_ABI *declare_soundpack)(const struct clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_soundpack_t* soundpack);
    const void* (CLAP_ABI *get_extension)(const struct clap_preset_discovery_indexer* indexer, const char* extension_id);
} clap_preset_discovery_indexer_t;

/// Every function thread-safe.
typedef struct clap_preset_discovery_factory {
    uint32_t (CLAP_ABI *count)(const struct clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor_t* (CLAP_ABI *get_descriptor)(
        const struct clap_preset_discovery_factory* factory, uint32_t index);
    const clap_preset_discovery_provider_t* (CLAP_ABI *create)(const struct clap_preset_discovery_factory* factory,
                                                      const clap_preset_discovery_indexer_t* indexer,
                                                      const char* provider_id);
} clap_preset_discovery_factory_t;

// -- preset-load ------------------------------------------------------------------------------

static CLAP_CONSTEXPR const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
static CLAP_CONSTEXPR const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

typedef struct clap_plugin_preset_load {
    /// Loads the preset a provider named by location and load key. [main thread]
    bool (CLAP_ABI *from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
} clap_plugin_preset_load_t;

typedef struct clap_host_preset_load {
    /// A from_location call failed. [main thread]
    void (CLAP_ABI *on_error)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key,
                     int32_t os_error, const char* msg);
    /// A preset was loaded; load_key null unless it came from a container. [main thread]
    void (CLAP_ABI *loaded)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
} clap_host_preset_load_t;

// -- remote-controls --------------------------------------------------------------------------

static CLAP_CONSTEXPR const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
static CLAP_CONSTEXPR const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";

enum { CLAP_REMOTE_CONTROLS_COUNT = 8 };

typedef struct clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];  ///< CLAP_INVALID_ID for an empty control
    bool is_for_preset;
} clap_remote_controls_page_t;

typedef struct clap_plugin_remote_controls {
    uint32_t (CLAP_ABI *count)(const clap_plugin_t* plugin);  ///< [main thread]
    bool (CLAP_ABI *get)(const clap_plugin_t* plugin, uint32_t page_index,
                clap_remote_controls_page_t* page);  ///< [main thread]
} clap_plugin_remote_controls_t;

}  // extern "C"

namespace formats::clap {

constexpr bool textIs(const char* text, const char* expected)
{
    for (; *text != 0 || *expected != 0; ++text, ++expected) {
        if (*text != *expected)
            return false;
    }
    return true;
}

// Records: 64-bit layouts (Linux and Windows agree on these).
static_assert(sizeof(void*) == 8, "the CLAP module is built for 64-bit hosts");
static_assert(sizeof(clap_universal_plugin_id_t) == 16, "clap_universal_plugin_id");
static_assert(sizeof(clap_preset_discovery_metadata_receiver_t) == 11 * sizeof(void*) &&
                  offsetof(clap_preset_discovery_metadata_receiver_t, begin_preset) == 16 &&
                  offsetof(clap_preset_discovery_metadata_receiver_t, set_flags) == 40 &&
                  offsetof(clap_preset_discovery_metadata_receiver_t, add_feature) == 72,
              "clap_preset_discovery_metadata_receiver");
static_assert(sizeof(clap_preset_discovery_filetype_t) == 24, "clap_preset_discovery_filetype");
static_assert(sizeof(clap_preset_discovery_location_t) == 32 && offsetof(clap_preset_discovery_location_t, kind) == 16 &&
                  offsetof(clap_preset_discovery_location_t, location) == 24,
              "clap_preset_discovery_location");
static_assert(sizeof(clap_preset_discovery_soundpack_t) == 64, "clap_preset_discovery_soundpack");
static_assert(sizeof(clap_preset_discovery_provider_descriptor_t) == 40 &&
                  offsetof(clap_preset_discovery_provider_descriptor_t, id) == 16,
              "clap_preset_discovery_provider_descriptor");
static_assert(sizeof(clap_preset_discovery_provider_t) == 6 * sizeof(void*) &&
                  offsetof(clap_preset_discovery_provider_t, get_metadata) == 32,
              "clap_preset_discovery_provider");
static_assert(sizeof(clap_preset_discovery_indexer_t) == 88 &&
                  offsetof(clap_preset_discovery_indexer_t, indexer_data) == 48 &&
                  offsetof(clap_preset_discovery_indexer_t, declare_location) == 64,
              "clap_preset_discovery_indexer");
static_assert(sizeof(clap_preset_discovery_factory_t) == 3 * sizeof(void*), "clap_preset_discovery_factory");
static_assert(sizeof(clap_plugin_preset_load_t) == sizeof(void*), "clap_plugin_preset_load");
static_assert(sizeof(clap_host_preset_load_t) == 2 * sizeof(void*), "clap_host_preset_load");
static_assert(sizeof(clap_remote_controls_page_t) == 552 && offsetof(clap_remote_controls_page_t, page_id) == 256 &&
                  offsetof(clap_remote_controls_page_t, page_name) == 260 &&
                  offsetof(clap_remote_controls_page_t, param_ids) == 516 &&
                  offsetof(clap_remote_controls_page_t, is_for_preset) == 548,
              "clap_remote_controls_page");
static_assert(sizeof(clap_plugin_remote_controls_t) == 2 * sizeof(void*), "clap_plugin_remote_controls");
// Constants a host compares against.
static_assert(CLAP_PRESET_DISCOVERY_LOCATION_FILE == 0 && CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN == 1,
              "location kinds");
static_assert(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT == 1 && CLAP_PRESET_DISCOVERY_IS_USER_CONTENT == 2,
              "content flags");
static_assert(CLAP_REMOTE_CONTROLS_COUNT == 8 && CLAP_NAME_SIZE == 256, "remote-control page sizes");
static_assert(textIs(CLAP_PRESET_DISCOVERY_FACTORY_ID, "clap.preset-discovery-factory/2") &&
                  textIs(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT, "clap.preset-discovery-factory/draft-2"),
              "the preset-discovery factory's ids");
static_assert(textIs(CLAP_EXT_PRESET_LOAD, "clap.preset-load/2") &&
                  textIs(CLAP_EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2"),
              "the preset-load extension's ids");
static_assert(textIs(CLAP_EXT_REMOTE_CONTROLS, "clap.remote-controls/2") &&
                  textIs(CLAP_EXT_REMOTE_CONTROLS_COMPAT, "clap.remote-controls.draft/2"),
              "the remote-controls extension's ids");

}  // namespace formats::clap
