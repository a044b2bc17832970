#pragma once

#include <cstdint>
#include <istream>

namespace edgeform_tool {

/// The frame count a WAV or AIFF file's own header states, read from `file` at its
/// start: a WAV file's data chunk size over the block size of its format chunk, an
/// AIFF or AIFF-C file's frame count in its common chunk. Answers -1 when the stream is
/// neither, the header is cut short before it says, or it states no length (a streamed
/// WAV writes 0 or 0xFFFFFFFF there). The audio decoder trims a count that runs past
/// the file's end, so this is where a promise the file does not keep is seen. Reads
/// and seeks `file`; no other effect.
int64_t framesPromisedByHeader(std::istream& file);

} // namespace edgeform_tool
