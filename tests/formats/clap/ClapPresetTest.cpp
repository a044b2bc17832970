// The CLAP module's presets as a CLAP host's browser finds them: the preset-discovery
// factory's provider crawled over its two locations, each factory preset loaded through
// preset-load against the Load menu's load of its file in the effect, the remote-controls
// page, and crawls of folders that are large, broken or vanish half way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClapTestHost.h"
#include "editor/EdgeformLayout.h"
#include "effect/CEdgeformEffect.h"
#include "formats/FormatComparison.h"
#include "formats/clap/ClapExtensionsAbi.h"
#include "formats/common/StateEnvelope.h"
#include "support/SavedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace {

namespace fs = std::filesystem;
using clap_test::ClapModule;
using clap_test::ClapTestHost;
using Bytes = std::vector<uint8_t>;
using format_test::Channels;
using format_test::vstBank;
using format_test::VstInstance;
using format_test::vstLoadBank;
using testing_host::dispatch;

// The same two ids the presets are declared for: a preset fits either channel layout, and
// kBothPlugins is built from both.
constexpr const char* kStereoId = "com.keltplugins.corvel.edgeform";
constexpr const char* kMonoId = "com.keltplugins.corvel.edgeform.mono";

// One module serves all tests here, and PresetIndexer's constructor also reaches the discovery
// factory through it.
const ClapModule& clapModule()
{
    static ClapModule module(EDGEFORM_CLAP_PATH);
    return module;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is closed when the statement ends and can be read right after the call.
void writeBytes(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

/// The factory preset files the build wrote, as "<folder>/<name>" → path.
std::map<std::string, fs::path> builtFactoryPresets()
{
    // Goes exactly one folder deep: Drums/Punchy Kick.kpt is stored under "Drums/Punchy Kick", the
    // same form as the provider's load keys. The map is sorted, so begin() picks the same preset
    // on each run.
    std::map<std::string, fs::path> presets;
    for (const auto& folder : fs::directory_iterator(EDGEFORM_FACTORY_PRESET_DIR)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() == ".kpt")
                presets[folder.path().filename().string() + "/" + file.path().stem().string()] = file.path();
        }
    }
    return presets;
}

/// One preset as the host's receiver heard of it.
struct FoundPreset {
    std::string name;
    // Empty for a preset in the user's folder, which is loaded by its file path instead.
    std::string loadKey;
    // Each entry is the ABI, a colon and the id, such as "clap:" followed by a plug-in id. As a
    // set, it does not depend on the order in which the provider names them.
    std::set<std::string> pluginIds;
    // Stays 0 if the provider does not call set_flags.
    uint32_t flags = 0;
    std::vector<std::string> features;
};

/// A host's indexer and metadata receiver: what the provider declared, what it described,
/// and the errors it reported.
class PresetIndexer {
public:
    // Both callback tables are filled before the provider is made, because init() declares its
    // file type and locations through the indexer. If the factory, the provider or init() fails,
    // `provider` is left null for the test to check.
    PresetIndexer()
    {
        indexer.clap_version = CLAP_VERSION;
        indexer.name = "Edgeform Test Indexer";
        indexer.vendor = "Tests";
        indexer.url = "";
        indexer.version = "1.0";
        // The C callbacks find their way back through this pointer. The object must therefore stay
        // at one address, which is why copying is deleted.
        indexer.indexer_data = this;
        // Lambdas without captures turn into plain C function pointers, so the object is reached
        // through self() or me() instead.
        indexer.declare_filetype = [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_filetype_t* f) {
            self(i)->extensions.push_back(f->file_extension != nullptr ? f->file_extension : "");
            return true;
        };
        // The null location is kept as a separate flag, because the string cannot tell null from
        // empty and the plug-in's own location must be null.
        indexer.declare_location = [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
            self(i)->locations.push_back({l->flags, l->name != nullptr ? l->name : "", l->kind,
                                          l->location != nullptr ? l->location : "", l->location == nullptr});
            return true;
        };
        // Soundpacks are accepted and not recorded.
        indexer.declare_soundpack = [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) {
            return true;
        };
        indexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* {
            return nullptr;
        };

        receiver.receiver_data = this;
        // A missing message is still stored, as an empty text, so the number of errors stays
        // right.
        receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
            me(r)->errors.push_back(message != nullptr ? message : "");
        };
        // Opens a new entry, and the callbacks for ids, flags and features write to the last one.
        // The provider must call this first: with no entry, back() would be undefined.
        receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name,
                                   const char* key) {
            me(r)->found.push_back({name != nullptr ? name : "", key != nullptr ? key : "", {}, 0, {}});
            return true;
        };
        receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                    const clap_universal_plugin_id_t* id) {
            me(r)->found.back().pluginIds.insert(std::string(id->abi) + ":" + id->id);
        };
        // This and the other empty callbacks have nothing to record but must be set, since the
        // provider refuses a receiver that lacks a function.
        receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) {
            me(r)->found.back().flags = flags;
        };
        receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_description = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {};
        receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
            me(r)->found.back().features.push_back(feature);
        };
        receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};

        const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
            clapModule().entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
        // Exactly one provider is expected. With a different number `provider` stays null.
        if (factory == nullptr || factory->count(factory) != 1)
            return;
        const clap_preset_discovery_provider_descriptor_t* descriptor = factory->get_descriptor(factory, 0);
        provider = factory->create(factory, &indexer, descriptor->id);
        // A provider whose init() fails is destroyed here and the pointer cleared, so the
        // destructor does not destroy it a second time.
        if (provider != nullptr && !provider->init(provider)) {
            provider->destroy(provider);
            provider = nullptr;
        }
    }
    // The provider goes first: members are destroyed after this body, so the indexer table it was
    // given is still valid while it shuts down.
    ~PresetIndexer()
    {
        if (provider != nullptr)
            provider->destroy(provider);
    }
    PresetIndexer(const PresetIndexer&) = delete;
    PresetIndexer& operator=(const PresetIndexer&) = delete;

    // The order of the fields matters, because declare_location fills them by position.
    struct Location {
        uint32_t flags;
        std::string name;
        uint32_t kind;
        std::string path;
        bool isNull;
    };

    /// The provider's answer for one location or file.
    bool metadata(uint32_t kind, const char* location)
    {
        // Results are added to `found` and `errors`, which are not cleared between calls. A test
        // that counts one request on its own has to clear them itself.
        return provider->get_metadata(provider, kind, location, &receiver);
    }

    /// Crawls a folder as a host does: lists the files with the declared extension, then
    /// asks for each one's metadata, calling `during` after the `at`-th file. Answers how
    /// many files the provider described.
    size_t crawl(const fs::path& folder, size_t at = SIZE_MAX, const std::function<void()>& during = {})
    {
        // The whole list is made before the first request. A `during` that deletes the folder then
        // leaves paths to vanished files, as a real host would hold, and does not disturb the
        // directory walk.
        std::vector<fs::path> files;
        // The error-code forms end the loop quietly when a folder is missing or unreadable, where
        // the plain ones would throw.
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".kpt")
                files.push_back(it->path());
        }
        // Directory order is unspecified; sorting fixes which files come before the `at`-th.
        std::sort(files.begin(), files.end());
        size_t described = 0;
        for (size_t i = 0; i < files.size(); ++i) {
            // With `at` 10, indices 0 to 9 have been answered when `during` runs, and index 10 is
            // the first request after it. The default SIZE_MAX is never reached.
            if (i == at && during)
                during();
            described += metadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, files[i].c_str()) ? 1u : 0u;
        }
        return described;
    }

    clap_preset_discovery_indexer_t indexer{};
    clap_preset_discovery_metadata_receiver_t receiver{};
    // Owned by this object, and null when the module gave no usable provider.
    const clap_preset_discovery_provider_t* provider = nullptr;
    std::vector<std::string> extensions;
    std::vector<Location> locations;
    std::vector<FoundPreset> found;
    std::vector<std::string> errors;

private:
    static PresetIndexer* self(const clap_preset_discovery_indexer_t* i)
    {
        return static_cast<PresetIndexer*>(i->indexer_data);
    }
    static PresetIndexer* me(const clap_preset_discovery_metadata_receiver_t* r)
    {
        return static_cast<PresetIndexer*>(r->receiver_data);
    }
};

/// A private home for the run: the default presets folder and the settings live there.
class ClapPresetTest : public ::testing::Test {
protected:
    // Must run before a provider or plug-in is made in the test, so that they see the private
    // folders and not the real home of whoever runs the tests.
    void SetUp() override
    {
        environment.set("XDG_DATA_HOME", (home.path / "data").string());
        environment.set("XDG_CONFIG_HOME", (home.path / "config").string());
        // Has to match the folder the module derives from the data home. The first test checks
        // that the provider declares this very path.
        userFolder = home.path / "data" / "Tamrel" / "Corvel Plugins" / "Presets" / "Native" / "Corvel Edgeform";
    }
    // Puts the variables back, so later tests in the same process do not look into this test's
    // folder.
    void TearDown() override { environment.restore(); }

    testing_host::ScratchFolder home{"edgeform-clap-presets-"};
    testing_host::SavedEnvironment environment;
    fs::path userFolder;
};

// Written in the form the add_plugin_id callback stores, so the sets can be compared directly.
const std::set<std::string> kBothPlugins = {std::string("clap:") + kStereoId, std::string("clap:") + kMonoId};

TEST_F(ClapPresetTest, TheProviderDescribesTheFactoryPresetsAndTheUsersFiles)
{
    const std::map<std::string, fs::path> factory = builtFactoryPresets();
    ASSERT_FALSE(factory.empty());
    // The user's folder: an installed copy of a factory preset, an edited one, the user's
    // own in a folder and at the top, and a file that is no preset.
    const Bytes punchy = fileBytes(factory.at("Drums/Punchy Kick"));
    writeBytes(userFolder / "Drums" / "Punchy Kick.kpt", punchy);
    Bytes edited = fileBytes(factory.at("Drums/Snare Snap"));
    // Flips one bit of the last byte. The file keeps its name, place and length but no longer
    // equals the factory preset, so it must be described as the user's own.
    edited.back() ^= 0x01;
    writeBytes(userFolder / "Drums" / "Snare Snap.kpt", edited);
    // Holds the same bytes as the factory preset but under another name and folder. It must still
    // be described, as must the loose one below, so equal bytes alone do not make a file a copy to
    // skip.
    writeBytes(userFolder / "Drums" / "Kicks" / "My Kick.kpt", punchy);
    writeBytes(userFolder / "Loose.kpt", punchy);
    writeBytes(userFolder / "Broken.kpt", Bytes(400, 0x5A));

    PresetIndexer host;
    ASSERT_NE(host.provider, nullptr);
    EXPECT_EQ(host.extensions, std::vector<std::string>{"kpt"});
    ASSERT_EQ(host.locations.size(), 2u);
    EXPECT_EQ(host.locations[0].flags, uint32_t{CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT});
    EXPECT_EQ(host.locations[0].kind, uint32_t{CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN});
    EXPECT_TRUE(host.locations[0].isNull);
    EXPECT_EQ(host.locations[1].flags, uint32_t{CLAP_PRESET_DISCOVERY_IS_USER_CONTENT});
    EXPECT_EQ(host.locations[1].kind, uint32_t{CLAP_PRESET_DISCOVERY_LOCATION_FILE});
    // Compared as paths, so a difference in the separators alone does not count.
    EXPECT_EQ(fs::path(host.locations[1].path), userFolder);

    // Inside the plug-in: every factory preset, by its folder and name.
    ASSERT_TRUE(host.metadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr));
    ASSERT_EQ(host.found.size(), factory.size());
    for (const FoundPreset& preset : host.found) {
        SCOPED_TRACE(preset.loadKey);
        EXPECT_EQ(factory.count(preset.loadKey), 1u);
        // For "Drums/Punchy Kick" the folder is "Drums". The preset's name must then be "Punchy
        // Kick" and its one feature "Drums".
        const std::string folder = preset.loadKey.substr(0, preset.loadKey.find('/'));
        EXPECT_EQ(preset.loadKey, folder + "/" + preset.name);
        EXPECT_EQ(preset.features, std::vector<std::string>{folder});
        EXPECT_EQ(preset.pluginIds, kBothPlugins);
        EXPECT_EQ(preset.flags, uint32_t{CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT});
    }

    // The user's folder, crawled: the unchanged copy is not described twice; the broken
    // file is reported.
    host.found.clear();
    // Five files are asked for. The installed copy is answered with success but adds no entry,
    // three files are described, and the broken one fails: four successes, three names and one
    // error.
    EXPECT_EQ(host.crawl(userFolder), 4u);
    std::map<std::string, FoundPreset> byName;
    for (const FoundPreset& preset : host.found)
        byName[preset.name] = preset;
    ASSERT_EQ(byName.size(), 3u);
    const struct {
        const char* name;
        std::vector<std::string> features;
    } expected[] = {{"Snare Snap", {"Drums"}}, {"My Kick", {"Drums/Kicks"}}, {"Loose", {}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(byName.count(e.name), 1u);
        EXPECT_EQ(byName[e.name].features, e.features);
        EXPECT_EQ(byName[e.name].pluginIds, kBothPlugins);
        EXPECT_EQ(byName[e.name].flags, uint32_t{CLAP_PRESET_DISCOVERY_IS_USER_CONTENT});
        EXPECT_EQ(byName[e.name].loadKey, "");
    }
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Broken.kpt"), std::string::npos);

    // Calls a host should not make are refused.
    const auto* factoryTable = static_cast<const clap_preset_discovery_factory_t*>(
        clapModule().entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    // The older factory id must give the very same table, not a second one.
    EXPECT_EQ(clapModule().entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factoryTable);
    EXPECT_EQ(factoryTable->get_descriptor(factoryTable, 1), nullptr);
    EXPECT_EQ(factoryTable->create(factoryTable, &host.indexer, "com.example.other"), nullptr);
    EXPECT_EQ(factoryTable->create(factoryTable, nullptr, factoryTable->get_descriptor(factoryTable, 0)->id), nullptr);
    EXPECT_FALSE(host.metadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "somewhere"));
    EXPECT_FALSE(host.metadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr));
    // A receiver with a missing function must be refused before it is called. This comes last
    // because the receiver can no longer be used.
    host.receiver.add_feature = nullptr;
    EXPECT_FALSE(host.metadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr));
}

TEST_F(ClapPresetTest, BigBrokenAndVanishingFoldersAreCrawledToTheEndAndTheBadFilesReported)
{
    const Bytes good = fileBytes(builtFactoryPresets().begin()->second);
    // Ten thousand files: most garbage of every length up to a program's, some good ones.
    constexpr size_t kFiles = 10000;
    // Every 50th file is good, which makes 200 of the 10000 and leaves 9800 errors to expect.
    size_t goodFiles = 0;
    for (size_t i = 0; i < kFiles; ++i) {
        // Spread over 20 folders of 500 files each, so the crawl has to go down into subfolders.
        const fs::path file = userFolder / ("Folder " + std::to_string(i % 20)) / ("File " + std::to_string(i) + ".kpt");
        if (i % 50 == 0) {
            writeBytes(file, good);
            ++goodFiles;
        } else {
            // The length runs from 0 up to that of a good preset and then starts again, so some
            // garbage is empty and some has exactly the right size.
            Bytes garbage(i % (good.size() + 1));
            // The bytes depend on the file's number as well as on the position, so the contents
            // vary from file to file.
            for (size_t b = 0; b < garbage.size(); ++b)
                garbage[b] = static_cast<uint8_t>(i * 7 + b * 13);
            writeBytes(file, garbage);
        }
    }
    PresetIndexer big;
    ASSERT_NE(big.provider, nullptr);
    EXPECT_EQ(big.crawl(userFolder), goodFiles);
    EXPECT_EQ(big.found.size(), goodFiles);
    EXPECT_EQ(big.errors.size(), kFiles - goodFiles);
    // Clears the folder, so the next part starts with nothing but its own files.
    fs::remove_all(userFolder);

    // Files that cannot be read: a folder named like a preset, a link to nothing.
    fs::create_directories(userFolder / "Folder.kpt");
    fs::create_symlink(home.path / "nowhere.kpt", userFolder / "Dangling.kpt");
    writeBytes(userFolder / "Good.kpt", good);
    PresetIndexer broken;
    std::vector<std::string> named;
    // The files are asked for by name because a crawl could not list the last one, which does not
    // exist.
    for (const char* file : {"Folder.kpt", "Dangling.kpt", "Good.kpt", "Missing.kpt"})
        named.push_back((userFolder / file).string());
    size_t described = 0;
    for (const std::string& file : named)
        described += broken.metadata(CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str()) ? 1u : 0u;
    EXPECT_EQ(described, 1u);
    EXPECT_EQ(broken.found.size(), 1u);
    // The folder, the dangling link and the missing file each give one error, while the good file
    // among them is still described.
    EXPECT_EQ(broken.errors.size(), 3u);
    fs::remove_all(userFolder);

    // A folder deleted while it is crawled: the rest are reported as gone.
    for (int i = 0; i < 40; ++i)
        writeBytes(userFolder / ("Preset " + std::to_string(i) + ".kpt"), good);
    PresetIndexer vanishing;
    // The folder goes after ten of the 40 files, so ten are described. Each of the remaining 30
    // requests must fail with its own error, and the provider must not give up at the first.
    EXPECT_EQ(vanishing.crawl(userFolder, 10, [&] { fs::remove_all(userFolder); }), 10u);
    EXPECT_EQ(vanishing.errors.size(), 30u);
}

/// The preset-load host extension, recording each error it hears of.
struct HostPresetLoad {
    clap_host_preset_load_t table{};
    std::vector<std::string> errors;
    std::vector<std::string> loaded;
    // The callbacks are passed the host's record, not this struct, so they find it through this
    // pointer. Just one HostPresetLoad can be in use at a time.
    static HostPresetLoad* current;
    HostPresetLoad()
    {
        current = this;
        table.on_error = [](const clap_host_t*, uint32_t, const char* location, const char* key, int32_t,
                            const char* message) {
            // Joined as location, bar, key, bar, message, with null written as empty. A missing
            // file with no key thus shows two bars in a row before the message.
            current->errors.push_back(std::string(location != nullptr ? location : "") + "|" +
                                      (key != nullptr ? key : "") + "|" + (message != nullptr ? message : ""));
        };
        // Does nothing, but has to be there for the plug-in to call after a successful load.
        table.loaded = [](const clap_host_t*, uint32_t, const char*, const char*) {};
    }
    // Once the pointer is cleared, on_error must not be called. A plug-in using this table has to
    // be gone before it.
    ~HostPresetLoad() { current = nullptr; }
};
HostPresetLoad* HostPresetLoad::current = nullptr;

// ClapPresetTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ClapPresetLoadTest : public ClapPresetTest, public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t channels() const { return GetParam(); }
    const char* pluginId() const { return channels() == 1 ? kMonoId : kStereoId; }

    /// The state the Load menu's load of `file` gives a fresh effect once its window is
    /// closed: the program is named for the file the bar showed.
    Bytes loadMenuBank(const fs::path& file)
    {
        // Declared before the effect that calls it, so it is destroyed after it.
        testing_host::ScriptedHost scripted;
        testing_host::Vst2Face menu(&testing_host::ScriptedHost::callback, channels());
        dispatch(menu.record(), effOpen);
        char error[CCorvelEffect::kErrorTextSize] = {};
        // A failed load is recorded with the effect's own error text, and a bank is returned all
        // the same.
        EXPECT_TRUE(menu.effect().loadPresetFile(file.string().c_str(), error)) << error;
        // Must come before the bank is taken, because the name is part of the state the CLAP side
        // is compared with.
        menu.effect().setProgramName(file.stem().string().c_str());
        return vstBank(menu.record());
    }

    // A failed save marks the test as failed but still returns the bytes written so far.
    Bytes clapState(ClapTestHost& host)
    {
        clap_test::MemoryStream stream;
        const clap_ostream_t out = stream.output();
        EXPECT_TRUE(host.stateExt()->save(host.plugin, &out));
        return stream.bytes;
    }
};

TEST_P(ClapPresetLoadTest, EachFactoryPresetLoadsAsTheLoadMenuLoadsItsFile)
{
    constexpr uint32_t kFrames = 512;
    PresetIndexer indexer;
    ASSERT_TRUE(indexer.metadata(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr));
    const std::map<std::string, fs::path> factory = builtFactoryPresets();
    // Fatal, so the loop cannot pass by checking too few presets.
    ASSERT_EQ(indexer.found.size(), factory.size());
    for (const FoundPreset& preset : indexer.found) {
        SCOPED_TRACE(preset.loadKey);
        const Bytes expected = loadMenuBank(factory.at(preset.loadKey));
        // A new instance for each preset, so nothing left over from the one before can hide a
        // value the load failed to set.
        ClapTestHost host(clapModule(), pluginId());
        const auto* load = host.get<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        ASSERT_NE(load, nullptr);
        ASSERT_TRUE(load->from_location(host.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                        preset.loadKey.c_str()));
        // The whole state is compared, so the program's name and the settings outside the
        // parameters count as well.
        EXPECT_EQ(clapState(host), format_test::envelope(expected));

        VstInstance reference(channels(), 48000.0f, kFrames);
        // The reference is switched off, loaded and switched on again. It thus starts its audio
        // with the preset already in place, just as the CLAP instance loads before it is
        // activated.
        dispatch(reference.effect, effMainsChanged, 0, 0);
        ASSERT_TRUE(vstLoadBank(reference.effect, expected));
        dispatch(reference.effect, effMainsChanged, 0, 1);
        ASSERT_TRUE(host.start(48000.0, kFrames));
        Channels clap(channels(), kFrames);
        Channels vst2(channels(), kFrames);
        ASSERT_EQ(host.process(clap.pointers, clap.pointers, kFrames), CLAP_PROCESS_CONTINUE);
        reference.effect->processReplacing(reference.effect, vst2.pointers.data(), vst2.pointers.data(), kFrames);
        for (int32_t c = 0; c < channels(); ++c)
            EXPECT_EQ(clap.samples[c], vst2.samples[c]) << "channel " << c;
        host.stop();
    }
}

TEST_P(ClapPresetLoadTest, AUsersFileLoadsAsTheLoadMenuLoadsItAndRefusalsAreReportedAndChangeNothing)
{
    const fs::path file = userFolder / "Drums" / "Mine.kpt";
    writeBytes(file, fileBytes(builtFactoryPresets().begin()->second));
    writeBytes(userFolder / "Garbage.kpt", Bytes(324, 0x33));
    // Declared before the plug-in host that is given its table, so it is destroyed after it and
    // the table stays valid for as long as the plug-in may use it.
    HostPresetLoad hostLoad;
    ClapTestHost host(clapModule(), pluginId());
    host.moreExtensions.push_back({CLAP_EXT_PRESET_LOAD, &hostLoad.table});
    const auto* load = host.get<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(load, nullptr);
    // The draft's id answers the same extension.
    EXPECT_EQ(host.get<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD_COMPAT), load);
    const Bytes before = clapState(host);

    // Kept in named strings because the table below stores bare pointers into them.
    const std::string missing = (userFolder / "Missing.kpt").string();
    const std::string garbage = (userFolder / "Garbage.kpt").string();
    // The first two rows are matched by position with the error texts checked later, so new cases
    // belong at the end. The last row uses a location kind that is neither a file nor the plug-in.
    const struct {
        uint32_t kind;
        const char* location;
        const char* key;
    } refused[] = {
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.c_str(), nullptr},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, garbage.c_str(), nullptr},
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, nullptr, nullptr},
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "Drums/No Such Preset"},
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr},
        {7, missing.c_str(), nullptr},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(load->from_location(host.plugin, r.kind, r.location, r.key));
        EXPECT_EQ(clapState(host), before);
    }
    // Exactly one report for each refusal: none passes in silence and none is reported twice.
    ASSERT_EQ(hostLoad.errors.size(), std::size(refused));
    EXPECT_EQ(hostLoad.errors[0], missing + "||Unable to open preset file");
    EXPECT_EQ(hostLoad.errors[1], garbage + "||Unable to load incompatible preset data");

    // Uses the same instance that refused six loads, so a refusal must not leave it unable to
    // load.
    ASSERT_TRUE(load->from_location(host.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
    EXPECT_EQ(clapState(host), format_test::envelope(loadMenuBank(file)));
    // A load that works must add no error.
    EXPECT_EQ(hostLoad.errors.size(), std::size(refused));
}

TEST_P(ClapPresetLoadTest, TheRemoteControlsPageHasTheContinuousParametersInTheEditorsOrder)
{
    ClapTestHost host(clapModule(), pluginId());
    const auto* controls = host.get<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(host.get<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS_COMPAT), controls);
    ASSERT_EQ(controls->count(host.plugin), 1u);
    clap_remote_controls_page_t page{};
    ASSERT_TRUE(controls->get(host.plugin, 0, &page));
    EXPECT_FALSE(controls->get(host.plugin, 1, &page));
    // Fetched again because the refused call was handed the same record and may have written to
    // it.
    ASSERT_TRUE(controls->get(host.plugin, 0, &page));
    EXPECT_STREQ(page.page_name, "Edgeform");
    EXPECT_STREQ(page.section_name, "Edgeform");
    EXPECT_FALSE(page.is_for_preset);

    // The window's sliders and knobs read left to right, then top to bottom.
    namespace layout = edgeform::layout;
    // Each entry is a position, left edge then top edge, followed by a parameter index. Pairs sort
    // by their first part, so (10, 50), (40, 5) and (10, 20) become (10, 20), (10, 50) and (40,
    // 5).
    std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> placed;
    for (size_t i = 0; i < layout::kSliders.size(); ++i)
        placed.push_back({{layout::kSliders[i].left, layout::kSliders[i].top}, layout::kSliderParameters[i]});
    for (size_t i = 0; i < layout::kKnobs.size(); ++i)
        placed.push_back({{layout::kKnobs[i].left, layout::kKnobs[i].top}, layout::kKnobParameters[i]});
    std::sort(placed.begin(), placed.end());
    // A page has eight slots and there are eight continuous parameters, so the sliders and knobs
    // fill it exactly.
    ASSERT_EQ(placed.size(), size_t{CLAP_REMOTE_CONTROLS_COUNT});
    for (size_t i = 0; i < placed.size(); ++i) {
        clap_param_info_t info{};
        // The layout names parameters by index and the page by id, so get_info translates between
        // them: index 1 must appear on the page as id 2.
        ASSERT_TRUE(host.paramsExt()->get_info(host.plugin, static_cast<uint32_t>(placed[i].second), &info));
        EXPECT_EQ(page.param_ids[i], info.id) << "control " << i << ": " << info.name;
        EXPECT_EQ(info.flags & CLAP_PARAM_IS_STEPPED, 0u) << info.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapPresetLoadTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Ends each test name with the channel layout instead of an index.
                             return info.param == 1 ? std::string("Mono") : std::string("Stereo");
                         });

}  // namespace
