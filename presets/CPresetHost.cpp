/*
 * Passes the preset bar's requests on to the effect, which keeps all the state. Strings go out as
 * C strings, and error text comes back through a zeroed local buffer that is copied into the
 * caller's string.
 */
#include "presets/CPresetHost.h"

#include <cstring>
#include <vector>

#include "CommonPluginCode/CCorvelEffect.h"
#include "CommonPluginCode/EffectProgram.h"
#include "sdk/gui/CTextEdit.h"

std::string CPresetHost::getProgramName()
{
    return effect.programName();
}

void CPresetHost::setProgramName(const std::string& name)
{
    // Program names hold 23 bytes: cut at a character boundary.
    std::string cut = cutAtCharacterBoundary(name, corvel::kProgramNameSize - 1);
    std::vector<char> buffer(cut.begin(), cut.end());
    // The vector holds just the characters, so the terminator is added here; an empty name becomes
    // a one-byte buffer.
    buffer.push_back('\0');
    effect.setProgramName(buffer.data());
}

bool CPresetHost::loadPresetFile(const std::string& path, std::string& error, bool acceptNewer, bool& wasNewer)
{
    char text[CCorvelEffect::kErrorTextSize] = {};
    effect.answerNewerVersion(acceptNewer ? CCorvelEffect::NewerVersionAnswer::Load
                                          : CCorvelEffect::NewerVersionAnswer::Decline);
    const bool loaded = effect.loadPresetFile(path.c_str(), text);
    // The answer holds for this load only, also when the file could not be read.
    effect.answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Ask);
    // False after a successful load, even of a newer file that was accepted.
    wasNewer = !loaded && effect.lastLoadWasNewer();
    // Ends the text inside the array even if the effect filled it completely.
    text[sizeof text - 1] = '\0';
    error = text;
    return loaded;
}

bool CPresetHost::savePresetFile(const std::string& path, std::string& error)
{
    char text[CCorvelEffect::kErrorTextSize] = {};
    const bool saved = effect.savePresetFile(path.c_str(), text);
    text[sizeof text - 1] = '\0';
    error = text;
    return saved;
}

void CPresetHost::deletePresetFile(const std::string& path)
{
    // The error text is dropped, so the caller learns nothing of a failed delete.
    char text[CCorvelEffect::kErrorTextSize] = {};
    effect.deletePresetFile(path.c_str(), text);
}

bool CPresetHost::swapCompare()
{
    return effect.swapCompare();
}

bool CPresetHost::copyToCompare()
{
    return effect.copyToCompare();
}
