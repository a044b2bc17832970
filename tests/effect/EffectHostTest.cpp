// An effect made with a host of its own tells that host what it does, in order, and asks
// it for its names: the route every format face other than VST2 relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "CommonPluginCode/EffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace {

// Checks what an effect built on its own host object reports to that host, and in what order. The
// recording host turns parameter and gesture calls into lines of text in one list, so comparing
// the list checks kind, index, value and order together; latency is held apart as the last value
// reported. Tests clear the list, or reset the latency, just before the calls they judge. The host
// is declared before the effect that refers to it, so it is destroyed after it. One test goes
// through the VST2 face and its scripted host instead.
struct RecordingHost : corvel::EffectHost {
    std::vector<std::string> reports;
    std::string product = "Studio Host";
    std::string vendor = "Host Maker";
    // No case expects -1, so it stands for "nothing reported yet".
    int32_t latency = -1;

    void parameterEdited(int32_t index, float value) override
    {
        char text[64];
        // Values are compared as text, so differences that vanish at four decimals go unnoticed.
        std::snprintf(text, sizeof(text), "edit %d %.4f", static_cast<int>(index), static_cast<double>(value));
        reports.emplace_back(text);
    }
    void parameterRestated(int32_t index, float value) override
    {
        char text[64];
        // The different first word keeps a restated value from passing for a user's edit.
        std::snprintf(text, sizeof(text), "again %d %.4f", static_cast<int>(index), static_cast<double>(value));
        reports.emplace_back(text);
    }
    bool gestureBegan(int32_t index) override
    {
        reports.push_back("begin " + std::to_string(index));
        return true;
    }
    bool gestureEnded(int32_t index) override
    {
        reports.push_back("end " + std::to_string(index));
        return true;
    }
    void latencyChanged(int32_t samples) override { latency = samples; }
    bool resizeRequested(int32_t /*width*/, int32_t /*height*/) override { return false; }
    bool productName(char* text, size_t size) override
    {
        std::snprintf(text, size, "%s", product.c_str());
        return true;
    }
    bool vendorName(char* text, size_t size) override
    {
        std::snprintf(text, size, "%s", vendor.c_str());
        return true;
    }
    int32_t vendorVersion() override { return 0; }
};

// Must format exactly as parameterEdited does, or the comparison of whole lists fails.
std::string editText(int32_t index, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "edit %d %.4f", static_cast<int>(index), static_cast<double>(value));
    return text;
}

TEST(EffectHost, AnEditInTheWindowReachesTheHostBetweenItsGestureReports)
{
    RecordingHost host;
    CEdgeformEffect effect(host, 2);
    effect.open();
    host.reports.clear();

    effect.beginEdit(edgeform::kRatio);
    effect.setParameterAutomated(edgeform::kRatio, 0.25f);
    // Leaves no line in the expected list, yet moves the value, so the final check can tell a
    // replaced NaN from an ignored one.
    effect.setParameter(edgeform::kRatio, 0.9f);
    // NaN is expected to come out as the parameter's default, both in the report and in the stored
    // value.
    effect.setParameterAutomated(edgeform::kRatio, std::numeric_limits<float>::quiet_NaN());
    effect.endEdit(edgeform::kRatio);

    const float fallback = edgeform::kEdgeformParameters[edgeform::kRatio].defaultValue;
    const std::vector<std::string> expected = {"begin " + std::to_string(edgeform::kRatio),
                                               editText(edgeform::kRatio, 0.25f), editText(edgeform::kRatio, fallback),
                                               "end " + std::to_string(edgeform::kRatio)};
    EXPECT_EQ(host.reports, expected) << "a host's value during the edit is not the user's and is not reported";
    EXPECT_EQ(effect.getParameter(edgeform::kRatio), fallback);
    effect.close();
}

TEST(EffectHost, LatencyIsReportedAtConstructionAndAtEachResume)
{
    RecordingHost host;
    CEdgeformEffect effect(host, 2);
    // Read before open and resume, so only construction can have reported it.
    EXPECT_EQ(host.latency, 20);
    effect.open();
    struct Case {
        float rate;
        int32_t latency;
    };
    // Latency follows the rate, 20 samples at 48000 and 80 at 192000, but 250000 expects 20 again
    // where proportion would give about 104.
    for (const Case c : {Case{96000, 40}, Case{192000, 80}, Case{48000, 20}, Case{250000, 20}}) {
        // Without this reset, a resume that reported nothing would pass at 250000, since the case
        // before it also leaves 20.
        host.latency = -1;
        effect.setSampleRate(c.rate);
        effect.resume();
        EXPECT_EQ(host.latency, c.latency) << c.rate;
        effect.suspend();
    }
    effect.close();
}

TEST(EffectHost, AResumeRestatesTheProgramAndEditsNothing)
{
    RecordingHost host;
    CEdgeformEffect effect(host, 2);
    effect.open();
    effect.setParameter(edgeform::kRatio, 0.25f);
    host.reports.clear();
    effect.resume();
    // A rate change while running restarts the effect, which restates it again.
    effect.setSampleRate(96000.0f);
    // Two full passes, one from the resume and one from the rate change; an assertion, because the
    // loop below relies on whole passes.
    ASSERT_EQ(host.reports.size(), 2u * edgeform::kEdgeformParameterCount);
    for (size_t i = 0; i < host.reports.size(); ++i) {
        // The index wraps at the parameter count, so the second pass must start again from
        // parameter 0.
        const auto index = static_cast<int32_t>(i % edgeform::kEdgeformParameterCount);
        char expected[64];
        std::snprintf(expected, sizeof(expected), "again %d %.4f", static_cast<int>(index),
                      static_cast<double>(effect.getParameter(index)));
        EXPECT_EQ(host.reports[i], expected) << i;
    }
    effect.close();
}

TEST(EffectHost, TheVst2HostHearsEachRestatementAsAutomation)
{
    testing_host::ScriptedHost host;
    testing_host::Vst2Face face(&testing_host::ScriptedHost::callback);
    AEffect* record = face.record();
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    host.automated.clear();
    // Value 1 switches the effect on, which is how a VST2 host asks for a resume.
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);
    ASSERT_EQ(host.automated.size(), static_cast<size_t>(edgeform::kEdgeformParameterCount));
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i) {
        EXPECT_EQ(host.automated[static_cast<size_t>(i)].index, i);
        // Compared as exact floats, unlike the rounded text of the recording host.
        EXPECT_EQ(host.automated[static_cast<size_t>(i)].value, face->getParameter(i)) << i;
    }
}

TEST(EffectHost, TheErrorBoxIsCaptionedWithTheHostsProductName)
{
    // The stub's messages outlast a single effect, so they are cleared before counting and again
    // at the end.
    platform::stubReset();
    RecordingHost host;
    CEdgeformEffect effect(host, 2);
    EXPECT_TRUE(effect.reportError(4));
    // The host still answers true, but with empty text, and the caption falls back to "Unknown";
    // the change also shows that the name is not kept from the first report.
    host.product = "";
    EXPECT_TRUE(effect.reportError(4));
    const std::vector<platform::ShownMessage> shown = platform::stubShownMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Studio Host");
    EXPECT_EQ(shown[1].caption, "Unknown");
    platform::stubReset();
}

}  // namespace
