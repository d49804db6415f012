// System facts of Windows: the version of its kernel library, the user's
// language, the browser registered for web addresses.

#include "ProgramVersion.h"
#include "SystemInfo.h"
#include "WindowsText.h"

// First, as the headers after it build on its declarations.
#include <windows.h>

#include <shlwapi.h>

namespace sonaris {

LocalTime CurrentLocalTime()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay, local.wDayOfWeek, local.wHour, local.wMinute};
}

std::optional<OsVersion> CurrentOsVersion()
{
    // GetVersionExW reports the version the program was declared for, not
    // the one it runs on. The kernel's own RtlGetVersion tells the truth;
    // where it is missing, the product version of kernel32.dll.
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW running{};
        running.dwOSVersionInfoSize = sizeof running;
        if (rtlGetVersion && rtlGetVersion(&running) == 0)
            return OsVersion{static_cast<int>(running.dwMajorVersion), static_cast<int>(running.dwMinorVersion),
                             static_cast<int>(running.dwPlatformId)};
    }
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        const std::wstring kernel = std::wstring(folder, length) + L"\\kernel32.dll";
        if (const std::optional<ProductVersion> version = ReadProductVersion(Utf8FromWide(kernel)))
            return OsVersion{(*version)[0], (*version)[1], PlatformWindowsNt};
    }
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        return std::nullopt;
    return OsVersion{static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
                     static_cast<int>(info.dwPlatformId)};
}

uint16_t UserLanguageId() { return GetUserDefaultLangID(); }

// The program that opens http addresses, which opens file URLs as well.
std::string FindBrowser()
{
    DWORD size = 0;
    if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", nullptr, &size) != S_FALSE || size == 0)
        return {};
    std::wstring program(size, L'\0');
    if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"http", L"open", program.data(), &size) != S_OK)
        return {};
    program.resize(wcsnlen(program.c_str(), program.size()));
    return Utf8FromWide(program);
}

void StartProgram(const std::string& program, const std::string& argument)
{
    const std::wstring application = WideFromUtf8(program);
    if (application.empty())
        return;
    // Both in quotes; a file URL carries no quote of its own and does not end
    // in a backslash, so no character needs escaping.
    std::wstring command = L"\"" + application + L"\" \"" + WideFromUtf8(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                       nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace sonaris
