#pragma once
// Loads a built DLL the way a Windows host does (LoadLibraryA, GetProcAddress) and
// keeps copies of it under chosen names in a scratch folder.

#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "formats/vst2/AEffect.h"
#include "support/HostRequests.h"

namespace testing_host {

using EntryPoint = AEffect* (*)(audioMasterCallback);

/// One loaded DLL; unloaded on destruction.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::filesystem::path& file)
    {
        handle = LoadLibraryA(file.string().c_str());
        if (handle == nullptr)
            throw std::runtime_error("LoadLibraryA failed for " + file.string() + ", error " +
                                     std::to_string(GetLastError()));
    }
    ~LoadedLibrary() { FreeLibrary(handle); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE module() const { return handle; }

    /// Address of the export `name`, null when there is none.
    void* symbol(const char* name) const { return reinterpret_cast<void*>(GetProcAddress(handle, name)); }

    EntryPoint entry(const char* name) const { return reinterpret_cast<EntryPoint>(symbol(name)); }

    AEffect* create(audioMasterCallback host, const char* name = "VSTPluginMain") const
    {
        EntryPoint main = entry(name);
        return main != nullptr ? main(host) : nullptr;
    }

    /// The names in the DLL's export table, in table order.
    std::vector<std::string> exportedNames() const
    {
        const auto* base = reinterpret_cast<const BYTE*>(handle);
        const IMAGE_DATA_DIRECTORY& directory = ntHeaders().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        std::vector<std::string> names;
        if (directory.Size == 0)
            return names;
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
        const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            names.emplace_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
        return names;
    }

    /// The processor the image is built for (IMAGE_FILE_MACHINE_I386, _AMD64).
    WORD machine() const { return ntHeaders().FileHeader.Machine; }

    /// The DLLs this one imports from, as named in its import table.
    std::vector<std::string> importedLibraries() const
    {
        const auto* base = reinterpret_cast<const BYTE*>(handle);
        const IMAGE_DATA_DIRECTORY& directory = ntHeaders().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        std::vector<std::string> names;
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
             directory.Size != 0 && entry->Name != 0; ++entry)
            names.emplace_back(reinterpret_cast<const char*>(base + entry->Name));
        return names;
    }

private:
    const IMAGE_NT_HEADERS& ntHeaders() const
    {
        const auto* base = reinterpret_cast<const BYTE*>(handle);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        return *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    }

    HMODULE handle = nullptr;
};

/// The Windows DLLs a plug-in module may import from, in capitals: the kernel, the C
/// runtime, the window and its drawing, the registry, the shell's folders and dialogs, and
/// COM for the image decoder. The C and C++ runtimes and the threads library are linked
/// in, so no MinGW DLL (libstdc++-6, libgcc_s, libwinpthread-1) appears among them.
inline const std::vector<std::string>& systemLibraries()
{
    static const std::vector<std::string> names = {"KERNEL32.DLL", "USER32.DLL",   "MSVCRT.DLL",
                                                   "GDI32.DLL",    "MSIMG32.DLL",  "ADVAPI32.DLL",
                                                   "SHELL32.DLL",  "COMDLG32.DLL", "OLE32.DLL"};
    return names;
}

/// The processor of this program's own build: a module must be built for it to load.
constexpr WORD kThisMachine = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;

/// A scratch folder under the user's temporary folder holding copies of a built DLL
/// under chosen names; removed on destruction (after the copies are unloaded).
class LibraryCopies {
public:
    LibraryCopies()
    {
        std::random_device entropy;
        do
            folder = std::filesystem::temp_directory_path() / ("edgeform-dlls-" + std::to_string(entropy()));
        while (!std::filesystem::create_directory(folder));
    }
    ~LibraryCopies()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    LibraryCopies(const LibraryCopies&) = delete;
    LibraryCopies& operator=(const LibraryCopies&) = delete;

    /// Copies `built` to folder\relative and answers the full path. An existing copy is
    /// kept: a loaded DLL cannot be overwritten.
    std::filesystem::path copy(const std::filesystem::path& built, const std::string& relative) const
    {
        const std::filesystem::path target = folder / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(built, target, std::filesystem::copy_options::skip_existing);
        return target;
    }

private:
    std::filesystem::path folder;
};

} // namespace testing_host
