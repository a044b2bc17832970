// The dispatcher's decoding and the defaults the effect base gives the host.

#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/vst2/AudioEffectX.h"

namespace {

// Lives outside ProbeEffect because effClose destroys the object, and a counter inside it could
// not be read afterwards. Each probe in this file adds to it, so a test that checks it has to
// reset it first.
int gDestroyed = 0;

class ProbeEffect : public AudioEffectX {
public:
    ProbeEffect() : AudioEffectX(nullptr, 4, 3) {}
    ~ProbeEffect() override { ++gDestroyed; }
    void processReplacing(float**, float**, int32_t) override {}
    // The base runs first, so the program effGetProgram reports is still stored; the counter then
    // shows how many selections the dispatcher let through.
    void setProgram(int32_t program) override { AudioEffectX::setProgram(program); ++programCalls; }
    bool getEffectName(char* name) override
    {
        name[0] = 'P';
        name[1] = 0;
        return true;
    }
    int programCalls = 0;
};

// Calls through the record's own function pointer, as a host does. The defaulted null ptr is what
// the null pointer test relies on.
intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

TEST(AudioEffectX, RecordCarriesTheDefaultsHostsRead)
{
    ProbeEffect probe;
    AEffect* effect = probe.getAeffect();
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->object, &probe);
    EXPECT_EQ(effect->numPrograms, 4);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->version, 1);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_FALSE(effect->flags & effFlagsHasEditor);
    EXPECT_FLOAT_EQ(probe.getSampleRate(), 44100.0f);
    EXPECT_EQ(probe.getBlockSize(), 1024);
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effect, effIdentify), fourCharCode('N', 'v', 'E', 'f'));
}

TEST(AudioEffectX, ProgramSelectionOutsideTheCountIsNotPassedOn)
{
    ProbeEffect probe;
    AEffect* effect = probe.getAeffect();
    dispatch(effect, effSetProgram, 0, 3);
    // The probe has four programs, 0 to 3, so 4 is the first number past the end and -1 the last
    // before the start. Only the earlier selection of 3 is counted and remains current.
    dispatch(effect, effSetProgram, 0, 4);
    dispatch(effect, effSetProgram, 0, -1);
    EXPECT_EQ(probe.programCalls, 1);
    EXPECT_EQ(dispatch(effect, effGetProgram), 3);
}

TEST(AudioEffectX, NullPointersFromTheHostAreAnsweredWithZero)
{
    ProbeEffect probe;
    AEffect* effect = probe.getAeffect();
    for (int32_t opcode : {effGetEffectName, effGetParamName, effGetParamDisplay, effGetChunk, effSetChunk,
                           effCanDo, effGetInputProperties, effGetParameterProperties, effEditGetRect,
                           effGetSpeakerArrangement, effGetProgramNameIndexed})
        EXPECT_EQ(dispatch(effect, opcode), 0) << "opcode " << opcode;
    // Called directly, since the helper would pass the record itself; here the record argument is
    // the null one.
    EXPECT_EQ(effect->dispatcher(nullptr, effOpen, 0, 0, nullptr, 0.0f), 0);
}

TEST(AudioEffectX, CloseDestroysTheEffect)
{
    gDestroyed = 0;
    // Made with new because effClose deletes the effect; an object on the stack would be destroyed
    // a second time at the end of the test.
    auto* probe = new ProbeEffect;
    EXPECT_EQ(dispatch(probe->getAeffect(), effClose), 1);
    EXPECT_EQ(gDestroyed, 1);
}

}  // namespace

// An editor that fails by throwing, in each window call the host makes: the dispatcher
// answers each as a refusal, and no exception reaches the host.
class ThrowingEditor : public AEffEditor {
public:
    bool getRect(ERect**) override { throw std::runtime_error("size"); }
    bool open(void*) override
    {
        // Counted before the throw, so the test can tell that the call reached the editor although
        // it ended in an exception.
        ++opens;
        throw std::runtime_error("open");
    }
    void close() override { throw std::runtime_error("close"); }
    void idle() override
    {
        ++idles;
        throw std::runtime_error("idle");
    }
    int opens = 0;
    int idles = 0;
};

TEST(AudioEffectX, AnEditorThatThrowsIsAnsweredWithZeroByTheDispatcher)
{
    ProbeEffect* effect = new ProbeEffect;
    AEffect* record = effect->getAeffect();
    auto* editor = new ThrowingEditor;
    effect->setEditor(editor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(dispatch(record, effEditOpen), 0);
    EXPECT_EQ(dispatch(record, effEditIdle), 0);
    EXPECT_EQ(dispatch(record, effEditIdle), 0);
    EXPECT_EQ(editor->idles, 2);
    // A failed open does not block a later one: the second attempt reaches the editor again, which
    // makes two opens.
    EXPECT_EQ(dispatch(record, effEditOpen), 0);
    EXPECT_EQ(editor->opens, 2);
    EXPECT_EQ(dispatch(record, effEditClose), 0);
    // The editor is detached before it is deleted, so closing the effect afterwards finds no
    // pointer to freed memory.
    effect->setEditor(nullptr);
    delete editor;
    dispatch(record, effClose);
}
