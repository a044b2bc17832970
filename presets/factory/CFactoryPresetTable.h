#pragma once
// The factory preset table: the settings the build writes into preset files, as a person
// reads and edits them.

#include <array>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "CommonPluginCode/EffectProgram.h"
#include "effect/EdgeformParameters.h"

/// Reads and checks the factory preset table.
///
/// The table is text: blank lines and lines starting with '#' are ignored; the first
/// other line is the header, every later one a preset. Columns are separated by one or
/// more tabs, so they can be lined up. The header names the columns "Folder", "Name",
/// "Attacks" and every parameter of the effect by its full name, each exactly once, in
/// any order. Cells:
///   - Folder: the folder of the Load menu the preset sits in;
///   - Name: the program name, at most kMaxNameLength bytes; folder and name become the
///     file "<Folder>/<Name>.kpt", so neither may hold '/', '\', ':' or control
///     characters, start with '.' or end with a space;
///   - Attacks: what the preset does to attacks, "louder" or "softer";
///   - a parameter: its value as the editor's read-out shows it: "In" or "Out" for the
///     switch, otherwise a number within the parameter's range, optionally followed by
///     its unit ("-35 dB", "+0.48", "12 ms", "0 %"; unit letters in any case).
/// Two presets with the same folder and name (letter case aside) are refused: they would
/// share a file, or collide on a file system that ignores case.
///
/// Not thread-safe; one reader per table.
class CFactoryPresetTable {
public:
    /// Longest program name in bytes: a program keeps its name in a terminated field.
    static constexpr std::size_t kMaxNameLength = corvel::kProgramNameSize - 1;

    /// What a preset is meant to do to the attacks of the material.
    enum class Attacks { Louder, Softer };

    struct Preset {
        std::string folder;
        std::string name;
        Attacks attacks = Attacks::Louder;
        /// The value cell of each parameter as written, by parameter index.
        std::array<std::string, edgeform::kEdgeformParameterCount> valueTexts;
        /// The normalised value 0..1 each cell gives, by parameter index.
        std::array<float, edgeform::kEdgeformParameterCount> values{};
        int line = 0; ///< line of the table the preset came from, from 1
    };

    /// Reads the whole table from `in`. Answers true and holds every preset, in table
    /// order; or answers false, holds none, and `error` gives "<sourceName>:<line>: "
    /// and the first problem found. `sourceName` only labels the messages.
    bool read(std::istream& in, const std::string& sourceName, std::string& error);

    const std::vector<Preset>& presets() const { return entries; }

    /// The normalised value 0..1 that `text` gives the parameter `descriptor`, read as a
    /// table cell (see the class comment); false with `problem` set when the text is not a
    /// value of that parameter. Pure.
    static bool parseValue(const corvel::ParameterDescriptor& descriptor, const std::string& text, float& value,
                           std::string& problem);

private:
    std::vector<Preset> entries;
};
