#pragma once
// What the effect tells the preset bar while the editor window is open.

/// Effect-to-preset-bar notifications. [main thread]
class CPresetBarObserver {
public:
    virtual ~CPresetBarObserver() = default;

    /// Marks the active compare slot as unchanged since its last load or save.
    virtual void setClean() = 0;
    /// Shows a program name; lookUp asks the bar to find a preset file of that name.
    virtual void showPresetName(const char* name, bool lookUp) = 0;
    /// A preset file was loaded other than through the bar: `path` is the file's own, or
    /// a path inside the presets folder. The bar selects and shows it as its Load menu's
    /// load of that file would.
    virtual void showPresetFile(const char* path) = 0;
};
