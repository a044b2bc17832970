// Writes the bundle's description: the effect's own parameter table and strings, read from
// an instance as a host would see it, and the factory preset table, so the description
// cannot drift from the code.
//
//   edgeform_lv2_bundle_generator FACTORY_TABLE BUNDLE_FOLDER
//
// Writes BUNDLE_FOLDER/manifest.ttl, Edgeform.ttl (both plug-ins and the window) and
// presets.ttl (the factory presets, with the port values of their settings). Everything is
// checked before a file is written: a problem leaves the folder as it was, names itself on
// standard error and exits with status 1.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformConfig.h"
#include "effect/EdgeformCreate.h"
#include "formats/common/EffectAdapter.h"
#include "formats/lv2/Lv2Ids.h"
#include "formats/lv2/Lv2PortValues.h"
#include "presets/factory/CFactoryPresetTable.h"

namespace {

namespace fs = std::filesystem;
using formats::lv2::kControlPortCount;

/// The vendor's pages: its home, and the licence every copy of the product is sold under.
constexpr const char* kVendorHome = "https://keltplugins.com/";
constexpr const char* kLicenceUri = "https://keltplugins.com/licence/edgeform";
/// The rates hosts offer, up to the highest in practice. The look-ahead does not grow with
/// the rate everywhere (the fastest rates run the base one), so the latency port's maximum
/// is the largest latency the effect reports at any of them.
constexpr double kHostRates[] = {8000.0,   11025.0,  16000.0,  22050.0,  24000.0,  32000.0,  44100.0,
                                 48000.0,  64000.0,  88200.0,  96000.0,  128000.0, 176400.0, 192000.0,
                                 352800.0, 384000.0, 705600.0, 768000.0};

// Ignores both notices: the generator never drains parameter events, and it asks for the latency
// itself after each activation.
struct SilentHost : formats::AdapterHost {
    void parameterEventsPending() override {}
    void latencyChanged() override {}
};

// Always answers false, so a function that reports success as a bool can print its message and
// leave in one statement.
bool fail(const std::string& message)
{
    std::fprintf(stderr, "edgeform_lv2_bundle_generator: %s\n", message.c_str());
    return false;
}

/// A Turtle string literal.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Inside a Turtle string a bare quote would end the literal and a bare backslash would
        // start an escape, so each gets a backslash in front: 3" becomes "3\"".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

/// A Turtle decimal or double literal that reads back as the same float.
std::string number(double value)
{
    char text[40];
    // Nine significant digits are enough to tell any two floats apart, so reading the text back as
    // a float gives the same value: 0.1f is written as 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", value);
    std::string out = text;
    // Digits alone would be a Turtle integer. 20 therefore becomes 20.0, while 0.5 and 1e-05
    // already carry a point or an exponent and stay as they are.
    if (out.find_first_of(".eE") == std::string::npos)
        out += ".0";
    return out;
}

/// A preset's path below the preset URI base: "Mix Bus"/"Glue Punch" gives "mix-bus/glue-punch".
std::string slug(const std::string& text)
{
    std::string out;
    // The characters are taken as unsigned because std::isalnum and std::tolower are undefined for
    // negative values, which bytes above 127 can be as plain char.
    for (const unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    // The loop joins a run of other characters into one dash and drops those at the start, but a
    // run at the end still leaves a dash to remove: "Punch (2)" reaches here as "punch-2-". Text
    // with no letter or digit gives an empty string.
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out;
}

// Gives the object of a units:unit statement: a name from the units vocabulary where one fits, or
// else a whole unit written in place. A new display type lands in the default branch and is
// labelled a ratio until it gets a case of its own.
std::string unitOf(const corvel::ParameterDescriptor& d)
{
    switch (d.displayType) {
    case corvel::kDisplayDecibels: return "units:db";
    case corvel::kDisplayMilliseconds: return "units:ms";
    case corvel::kDisplayPercent: return "units:pc";
    default:
        // The signed ratio: positive values make attacks louder, negative ones softer.
        return "[\n            a units:Unit ;\n            rdfs:label \"ratio\" ;\n            units:symbol \"\" ;\n"
               "            units:render \"%+.2f\"\n        ]";
    }
}

// Writes one complete lv2:port statement that ends in a semicolon, so the caller must go on with
// another property of the same plug-in. The limits and the default are port values from the
// descriptor, not normalised ones.
std::string controlPort(uint32_t index, const corvel::ParameterDescriptor& d)
{
    using namespace formats::lv2;
    std::ostringstream out;
    out << "    lv2:port [\n"
        << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(d.symbol) << " ;\n"
        << "        lv2:name " << quoted(d.name) << " ;\n"
        << "        lv2:shortName " << quoted(d.shortName) << " ;\n"
        << "        lv2:default " << number(portDefault(d)) << " ;\n"
        << "        lv2:minimum " << number(portMinimum(d)) << " ;\n"
        << "        lv2:maximum " << number(portMaximum(d)) << " ;\n";
    // A switch gets two named points and no unit. The other ports get a unit, and the logarithmic
    // hint if their curve is one.
    if (d.isSwitch) {
        out << "        lv2:portProperty lv2:toggled ;\n"
            << "        lv2:scalePoint [ rdfs:label \"In\" ; rdf:value 1.0 ] , [ rdfs:label \"Out\" ; rdf:value 0.0 "
               "]\n";
    } else {
        if (d.curve == corvel::kCurveLogarithmic)
            out << "        lv2:portProperty pprops:logarithmic ;\n";
        // The last property inside the brackets, so no semicolon follows it; a property added to
        // this branch belongs above it.
        out << "        units:unit " << unitOf(d) << "\n";
    }
    out << "    ] ;\n";
    return out.str();
}

/// One audio port; the first of a list of them (`first`) names the property.
std::string audioPort(uint32_t index, bool input, const char* symbol, const char* name, bool first = false)
{
    std::ostringstream out;
    // Neither a comma nor a full stop is written after the bracket: the caller adds them, because
    // only it knows which port is the last.
    out << (first ? "    lv2:port [\n" : "    [\n") << "        a lv2:AudioPort, "
        << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(symbol) << " ;\n"
        << "        lv2:name " << quoted(name) << "\n"
        << "    ]";
    return out.str();
}

// Put at the head of all three files, since prefixes declared in one Turtle file do not hold in
// another. A vocabulary used in any of them has to be declared here.
const char* kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                        "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                        "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Adds the brackets only and escapes nothing, so the text must already be a valid URI. Preset
// names go through slug first for that reason.
std::string uri(const std::string& text)
{
    return "<" + text + ">";
}

// What tells the two plug-ins apart: the URI each is published under and the channel count its
// instance is made with.
struct Plugin {
    const char* uri;
    int32_t channels;
};
const Plugin kPlugins[] = {{formats::lv2::kStereoPluginUri, 2}, {formats::lv2::kMonoPluginUri, 1}};

/// The description of one plug-in, from an instance of it.
bool describePlugin(const Plugin& plugin, std::ostringstream& out)
{
    using namespace formats::lv2;
    // Declared before the adapter, which keeps a reference to it, so that it is destroyed after
    // the adapter.
    SilentHost host;
    formats::EffectAdapter adapter(makeEdgeformEffect, plugin.channels, host, "LV2 bundle generator", "");
    // The count has to match because the port loop below dereferences parameter(i), which is null
    // out of range.
    if (!adapter.valid() || adapter.parameterCount() != static_cast<int32_t>(kControlPortCount))
        return fail("the effect did not start, or its parameters are not the ports'");
    uint32_t latencyMaximum = 0;
    for (const double rate : kHostRates) {
        if (!adapter.activate(rate, 512))
            return fail("the effect does not run at " + std::to_string(rate) + " Hz");
        // Read while the effect is active at this rate. The largest value seen becomes the latency
        // port's maximum further down.
        latencyMaximum = std::max(latencyMaximum, adapter.latency());
    }
    adapter.deactivate();
    // The hundreds digit becomes the minor version and the last two digits the micro version: 1301
    // would give 1301 / 100 % 10 = 3 and 1301 % 100 = 1. The thousands digit is not written.
    // Within this function the name hides the number() helper.
    const int number = edgeform::kVendorVersion;
    const std::string name = std::string(adapter.effectName()) + (plugin.channels == 1 ? kMonoNameSuffix : "");

    // Each plug-in is a release of the project as well: hosts read its maintainer from it.
    out << uri(plugin.uri) << "\n"
        << "    a lv2:Plugin, lv2:DynamicsPlugin, doap:Project ;\n"
        << "    doap:name " << quoted(name) << " ;\n"
        << "    rdfs:comment " << quoted(edgeform::kEffectDescription) << " ;\n"
        << "    doap:license " << uri(kLicenceUri) << " ;\n"
        << "    doap:maintainer [\n        a foaf:Person ;\n        foaf:name " << quoted(adapter.vendorName())
        << " ;\n        foaf:homepage " << uri(kVendorHome) << "\n    ] ;\n"
        << "    lv2:project " << uri(std::string(kStereoPluginUri) + "#project") << " ;\n"
        << "    lv2:minorVersion " << number / 100 % 10 << " ;\n"
        << "    lv2:microVersion " << number % 100 << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << uri(kUiUri) << " ;\n";
    // A port's index is its parameter's index, so the control ports take 0 up to kControlPortCount
    // - 1 in table order.
    for (uint32_t i = 0; i < kControlPortCount; ++i)
        out << controlPort(i, *adapter.parameter(static_cast<int32_t>(i)));
    // Latency is counted in whole frames, so its limits are written as plain integers and not
    // through number().
    out << "    lv2:port [\n"
        << "        a lv2:OutputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << kLatencyPort << " ;\n"
        << "        lv2:symbol \"latency\" ;\n"
        << "        lv2:name \"Latency\" ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum " << latencyMaximum << " ;\n"
        << "        lv2:portProperty lv2:reportsLatency, lv2:integer, pprops:notOnGUI ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        units:unit units:frame\n"
        << "    ] ;\n";
    if (plugin.channels == 1) {
        // The audio ports come last: the first opens one lv2:port property, the commas continue
        // its list, and the full stop ends the whole statement begun with the plug-in's URI. Any
        // further property must be written before them.
        out << audioPort(firstInputPort(1), true, "audio_in", "Mono In", true) << " ,\n"
            << audioPort(firstOutputPort(1), false, "audio_out", "Mono Out") << " .\n\n";
    } else {
        out << audioPort(firstInputPort(2), true, "audio_in_l", "Left In", true) << " ,\n"
            << audioPort(firstInputPort(2) + 1, true, "audio_in_r", "Right In") << " ,\n"
            << audioPort(firstOutputPort(2), false, "audio_out_l", "Left Out") << " ,\n"
            << audioPort(firstOutputPort(2) + 1, false, "audio_out_r", "Right Out") << " .\n\n";
    }
    return true;
}

std::string describeProjectAndUi()
{
    using namespace formats::lv2;
    std::ostringstream out;
    // Written once for the bundle. Both plug-in descriptions name this same URI as their
    // lv2:project, so the two spellings must stay equal.
    out << uri(std::string(kStereoPluginUri) + "#project") << "\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << quoted(edgeform::kEffectName) << " ;\n"
        << "    doap:shortdesc " << quoted(edgeform::kEffectDescription) << " ;\n"
        << "    doap:homepage " << uri(kVendorHome) << " ;\n"
        << "    doap:license " << uri(kLicenceUri) << " ;\n"
        << "    doap:maintainer [\n        a foaf:Person ;\n        foaf:name "
        << quoted(CCorvelEffect::kVendorName) << " ;\n        foaf:homepage " << uri(kVendorHome)
        << "\n    ] .\n\n";
    // The window reaches the effect through the instance; the host embeds it, at one size.
    out << uri(kUiUri) << "\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface, ui:parent, <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, ui:portMap, ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
    return out.str();
}

// The URI is kept apart from the finished text because the manifest lists each preset by URI
// alone, while the text goes to presets.ttl.
struct PresetEntry {
    std::string uri;
    std::string text;
};

// Adds one entry per preset in table order. On false, `entries` may already hold the presets
// before the refused one, so the caller must not use it.
bool describePresets(const CFactoryPresetTable& table, std::vector<PresetEntry>& entries)
{
    using namespace formats::lv2;
    for (const CFactoryPresetTable::Preset& preset : table.presets()) {
        PresetEntry entry;
        entry.uri = std::string(kPresetUriBase) + slug(preset.folder) + "/" + slug(preset.name);
        // Different names can give the same path: "Glue Punch" and "Glue-Punch" in one folder both
        // end in glue-punch. Two presets under one URI would merge into one for a reader, so the
        // second is refused.
        for (const PresetEntry& other : entries) {
            if (other.uri == entry.uri)
                return fail("line " + std::to_string(preset.line) + ": the preset's URI " + entry.uri +
                            " is another preset's");
        }
        std::ostringstream out;
        out << uri(entry.uri) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kStereoPluginUri) << " , " << uri(kMonoPluginUri) << " ;\n"
            << "    rdfs:label " << quoted(preset.folder + " \u00BB " + preset.name) << " ;\n";
        for (uint32_t i = 0; i < kControlPortCount; ++i) {
            // Preset values and descriptors are matched by position alone, so both must keep the
            // same parameter order.
            const corvel::ParameterDescriptor& d = edgeform::kEdgeformParameters[i];
            const float value = portValue(d, preset.values[i]);
            float back = 0.0f;
            // The comparison is exact on purpose. A preset stores normalised values and the file
            // stores port values, so a setting that came back even slightly different would make
            // the LV2 preset differ from the factory one.
            if (!normalisedValue(d, value, back) || back != preset.values[i])
                return fail("line " + std::to_string(preset.line) + ": " + d.name + " (" + preset.valueTexts[i] +
                            ") has no port value that reads back as itself");
            // The first port names the property and the later ones are lined up below it. With n
            // ports, the first n - 1 end in a comma and the last in the full stop that closes the
            // preset.
            out << (i == 0 ? "    lv2:port " : "        ") << "[ lv2:symbol " << quoted(d.symbol) << " ; pset:value "
                << number(value) << " ]" << (i + 1 < kControlPortCount ? " ,\n" : " .\n\n");
        }
        entry.text = out.str();
        entries.push_back(entry);
    }
    return true;
}

// Writes to a neighbouring ".part" file and renames it into place, so a write that fails does not
// leave a half-written file under the final name. Both names are in one folder, which keeps the
// rename within one file system.
bool writeFile(const fs::path& path, const std::string& text)
{
    const fs::path temporary = path.string() + ".part";
    {
        // The enclosing block closes the stream before the rename. Binary mode keeps line ends as
        // "\n" on every platform.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out errors that buffering would otherwise hide until the destructor,
        // which cannot report them.
        if (!(file << text) || !file.flush())
            return fail(temporary.string() + ": cannot write");
    }
    std::error_code renamed;
    fs::rename(temporary, path, renamed);
    return renamed ? fail(path.string() + ": cannot write: " + renamed.message()) : true;
}

// Builds all three texts in memory first and touches the disk only at the end, so a bad table, an
// effect that does not start or a preset that does not convert stops the run before the folder is
// created.
bool run(const std::string& tablePath, const fs::path& bundle)
{
    using namespace formats::lv2;
    std::ifstream stream(tablePath);
    if (!stream)
        return fail(tablePath + ": cannot open");
    CFactoryPresetTable table;
    std::string error;
    // The table's reader supplies the message, and it is printed as it stands.
    if (!table.read(stream, tablePath, error))
        return fail(error);

    std::ostringstream plugins;
    plugins << kPrefixes;
    for (const Plugin& plugin : kPlugins) {
        if (!describePlugin(plugin, plugins))
            return false;
    }
    plugins << describeProjectAndUi();

    std::vector<PresetEntry> presets;
    if (!describePresets(table, presets))
        return false;
    std::ostringstream presetText;
    presetText << kPrefixes;
    for (const PresetEntry& entry : presets)
        presetText << entry.text;

    // Hosts read the manifest to discover what a bundle holds, so it names just the types,
    // binaries and links; rdfs:seeAlso leads to the file with the details.
    std::ostringstream manifest;
    manifest << kPrefixes;
    for (const Plugin& plugin : kPlugins) {
        manifest << uri(plugin.uri) << "\n    a lv2:Plugin, lv2:DynamicsPlugin ;\n    lv2:binary <" << kDspBinary
                 << "> ;\n    rdfs:seeAlso <Edgeform.ttl> .\n\n";
    }
    manifest << uri(kUiUri) << "\n    a ui:X11UI ;\n    ui:binary <" << kUiBinary
             << "> ;\n    rdfs:seeAlso <Edgeform.ttl> .\n\n";
    for (const PresetEntry& entry : presets) {
        manifest << uri(entry.uri) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(kStereoPluginUri) << " , "
                 << uri(kMonoPluginUri) << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    }

    std::error_code created;
    // Makes missing parent folders too; a folder that already exists is not an error.
    fs::create_directories(bundle, created);
    if (created)
        return fail(bundle.string() + ": cannot create: " + created.message());
    // The manifest goes last, and && stops at the first failure, so a new manifest is put in place
    // only after the two files it points to.
    return writeFile(bundle / "Edgeform.ttl", plugins.str()) && writeFile(bundle / "presets.ttl", presetText.str()) &&
           writeFile(bundle / "manifest.ttl", manifest.str());
}

} // namespace

// Exits with 0 on success, 1 when the run fails or throws, and 2 for wrong arguments, so a build
// script can tell them apart.
int main(int argc, char** argv)
{
    // The count is tested first, since the arguments may be read only once they are known to
    // exist. Empty ones are refused like missing ones.
    if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: edgeform_lv2_bundle_generator FACTORY_TABLE BUNDLE_FOLDER\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2]) ? 0 : 1;
    } catch (const std::exception& exception) {
        // Only the printing matters here; the false it answers is dropped and control falls to the
        // return below.
        fail(exception.what());
    }
    return 1;
}
