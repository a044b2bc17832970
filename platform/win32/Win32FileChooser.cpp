// The save dialog and folder chooser on Windows (to be written).
#include "platform/FileChooser.h"

namespace platform {

std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest&) { return nullptr; }

} // namespace platform
