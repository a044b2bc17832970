#pragma once
// The effect operations the preset bar calls.

#include <string>

class CCorvelEffect;

/// What the preset bar asks of the effect: its program name, preset files and the two
/// compare operations. Error texts are the effect's own, "" when it already told the
/// user. [main thread]
class CPresetHost {
public:
    explicit CPresetHost(CCorvelEffect& effect) : effect(effect) {}
    virtual ~CPresetHost() = default;

    virtual std::string getProgramName();
    virtual void setProgramName(const std::string& name);
    /// Loads a preset file. One from a newer version is loaded only with `acceptNewer`;
    /// otherwise it fails with `wasNewer` set and nothing asked, so the window can ask.
    virtual bool loadPresetFile(const std::string& path, std::string& error, bool acceptNewer, bool& wasNewer);
    virtual bool savePresetFile(const std::string& path, std::string& error);
    virtual void deletePresetFile(const std::string& path);
    virtual bool swapCompare();
    virtual bool copyToCompare();

private:
    CCorvelEffect& effect;
};
