#pragma once
// The effect with its preset file served from memory, so that a fuzz input becomes a
// file's content without a trip through the file system.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effect/CEdgeformEffect.h"

/// An Edgeform effect whose preset files are one in-memory file, readable only. Saving
/// fails to open. [main thread]
class MemoryPresetEffect : public CEdgeformEffect {
public:
    /// Any path opens the in-memory file.
    static constexpr const char* kPath = "memory.kpt";

    explicit MemoryPresetEffect(corvel::EffectHost& host);

    /// The bytes the file holds from now on (copied); reading starts at the beginning.
    void setFileContent(const uint8_t* data, size_t size);

protected:
    bool openFile(const char* path, const char* mode) override;
    bool closeFile() override;
    size_t readFile(uint8_t* buffer, size_t count) override;
    bool writeFile(const uint8_t* data, size_t count) override;

private:
    std::vector<uint8_t> content;
    size_t position = 0;
    bool fileOpen = false;
};
