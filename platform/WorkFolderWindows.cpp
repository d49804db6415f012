// The working folders of a Windows user: below the local application data
// folder, whose access rights new folders inherit (the user's own). A run
// folder is held by its lock file, open without sharing: while that program
// runs nobody else can delete the file, and it closes when the program ends.

#include "WindowsText.h"
#include "WorkFolder.h"

// First, as the headers after it build on its declarations.
#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sonaris {

namespace {

HANDLE OpenUnshared(const std::wstring& path, DWORD disposition)
{
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Removes the run folders of `workFolder` whose lock file can be deleted,
// or that have none. Called with the creation lock held.
void RemoveEndedRuns(const std::wstring& workFolder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = workFolder + WideFromUtf8(RunFolder::Prefix) + L"*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& name : names) {
        const std::wstring lock = workFolder + name + L"\\" + WideFromUtf8(RunFolder::LockName);
        if (DeleteFileW(lock.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
            std::error_code ignored;
            std::filesystem::remove_all(workFolder + name, ignored);
        }
    }
}

} // namespace

std::string UserStateFolder()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return {};
    const std::string base = Utf8FromWide(folder);
    return base.empty() ? std::string() : base + "\\Norvik\\Sonaris\\";
}

bool CreatePrivateFolder(const std::string& folder)
{
    const std::wstring path = WideFromUtf8(folder);
    if (path.empty())
        return false;
    // Each level in turn, the folder itself last; levels that exist stay.
    for (size_t separator = path.find_first_of(L"\\/"); separator != std::wstring::npos;
         separator = path.find_first_of(L"\\/", separator + 1))
        if (separator > 0)
            CreateDirectoryW(path.substr(0, separator).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<RunFolder> RunFolder::Create(const std::string& workFolder)
{
    const std::wstring work = WideFromUtf8(workFolder);
    if (work.empty())
        return std::nullopt;
    // Held while ended runs are removed and the new folder gets its lock;
    // another program holds it for a moment at most.
    const std::wstring creationPath = work + WideFromUtf8(CreationLockName);
    HANDLE creation = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && creation == INVALID_HANDLE_VALUE; ++attempt) {
        creation = OpenUnshared(creationPath, OPEN_ALWAYS);
        if (creation == INVALID_HANDLE_VALUE)
            Sleep(50);
    }
    if (creation == INVALID_HANDLE_VALUE)
        return std::nullopt;
    RemoveEndedRuns(work);

    std::optional<RunFolder> made;
    const std::wstring stem = work + WideFromUtf8(Prefix) + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int number = 0; number < 1000 && !made; ++number) {
        const std::wstring folder = stem + std::to_wstring(number);
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            break;
        }
        const HANDLE lock = OpenUnshared(folder + L"\\" + WideFromUtf8(LockName), CREATE_NEW);
        if (lock == INVALID_HANDLE_VALUE) {
            RemoveDirectoryW(folder.c_str());
            break;
        }
        made = RunFolder(Utf8FromWide(folder) + "\\", reinterpret_cast<std::intptr_t>(lock));
    }
    CloseHandle(creation);
    return made;
}

void RunFolder::Release() noexcept
{
    // The lock file must be closed before the folder can go.
    if (lock_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(std::exchange(lock_, -1)));
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(WideFromUtf8(path_.substr(0, path_.size() - 1)), ignored);
        path_.clear();
    }
}

} // namespace sonaris
