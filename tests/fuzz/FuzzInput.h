#pragma once
// One fuzz input driven into a fresh effect, with the checks that must hold after it.

#include <cstddef>
#include <cstdint>

/// What the input's bytes are handed to.
enum class FuzzedLoad {
    ProgramChunk,   ///< setChunk with the preset flag
    BankChunk,      ///< setChunk without it
    PresetFile,     ///< loadPresetFile of a file holding the bytes
};

/// Runs one input. Byte 0 is a control byte: bit 0 set answers the newer-version
/// question with Cancel (clear: OK), bits 4..7 select the current program before the
/// load. The remaining bytes are the chunk or the file content. Traps when the effect
/// breaks an invariant afterwards: a refused load (or a cancelled one) left the state
/// changed, a program holds a value that is not finite in 0..1 or a name without its
/// terminator, a program chunk changed another program, the current program moved,
/// the host's bytes were changed, the host was handed a NaN, or a failed file load
/// gave no error text.
void runFuzzInput(FuzzedLoad load, const uint8_t* data, size_t size);
