/*
 * Asks the Windows shell for folder paths and for the contents of saved links. The Programs folder
 * functions differ in the folder number they pass to SpecialFolderPath, which turns it into a
 * path. ReadLink creates the shell's link object, loads the file through its IPersistFile
 * interface and copies out the fields it can get.
 */
#include "shell_links.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

namespace testutil {

std::string SpecialFolderPath(int folder)
{
    LPITEMIDLIST list = nullptr;
    // Stays empty when the lookup fails, and so does the result.
    char path[MAX_PATH] = "";
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folder, &list))) {
        SHGetPathFromIDListA(list, path);
        CoTaskMemFree(list);
    }
    return path;
}

std::string ProgramsFolder()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    return SpecialFolderPath(version.dwPlatformId == VER_PLATFORM_WIN32_NT ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
}

std::string UserProgramsFolder()
{
    return SpecialFolderPath(CSIDL_PROGRAMS);
}

LinkInfo ReadLink(const std::string& path)
{
    LinkInfo info;
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    // A failure up to and including the load leaves loaded false, which tells an unreadable link
    // from one with empty fields.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return info;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char text[1024];
            info.loaded = true;
            // SLGP_RAWPATH gives the path as stored, with environment variables unexpanded.
            if (SUCCEEDED(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) info.target = text;
            if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text))) info.workingFolder = text;
            if (SUCCEEDED(link->GetArguments(text, sizeof text))) info.arguments = text;
            if (SUCCEEDED(link->GetDescription(text, sizeof text))) info.description = text;
            int index = -1;
            if (SUCCEEDED(link->GetIconLocation(text, sizeof text, &index))) {
                info.icon = text;
                info.iconIndex = index;
            }
        }
        file->Release();
    }
    link->Release();
    return info;
}

}  // namespace testutil
