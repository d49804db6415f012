// The settings as DWORD values of the registry key
// HKEY_CURRENT_USER\Software\Norvik\Sonaris\Settings.

#include "Settings.h"
#include "WindowsText.h"

#include <utility>
#include <windows.h>

namespace sonaris {

namespace {

constexpr const wchar_t* kLevels[] = {nullptr, L"Norvik", L"Sonaris", L"Settings"};

// The longest value name the registry allows, and its terminator.
constexpr DWORD kNameRoom = 16384;

// An open registry key, closed when the object goes away.
class Key {
public:
    Key() = default;
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    Key(Key&& other) noexcept : key_(std::exchange(other.key_, nullptr)) { }
    Key& operator=(Key&& other) noexcept
    {
        if (this != &other) {
            if (key_)
                RegCloseKey(key_);
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    // Opens `name` below `parent`, creating it when it is missing.
    static Key Create(HKEY parent, const std::wstring& name, REGSAM access)
    {
        Key key;
        if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key.key_,
                            nullptr) != ERROR_SUCCESS)
            key.key_ = nullptr;
        return key;
    }

    // Opens `name` below `parent` when it exists.
    static Key Open(HKEY parent, const std::wstring& name, REGSAM access)
    {
        Key key;
        if (RegOpenKeyExW(parent, name.c_str(), 0, access, &key.key_) != ERROR_SUCCESS)
            key.key_ = nullptr;
        return key;
    }

    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

} // namespace

// Level 0 is this key below HKEY_CURRENT_USER.
std::string Settings::UserConfigFolder() { return "Software"; }

int Settings::Open()
{
    values_.clear();
    const std::wstring root = WideFromUtf8(root_);
    Key key = root.empty() ? Key() : Key::Create(HKEY_CURRENT_USER, root, KEY_CREATE_SUB_KEY);
    if (!key)
        return 0;
    for (int level = 1; level <= 3; ++level) {
        key = Key::Create(key.get(), kLevels[level], level < 3 ? KEY_CREATE_SUB_KEY : KEY_QUERY_VALUE);
        if (!key)
            return level;
    }

    // Every DWORD value is kept as its decimal text, as the file keeps it on
    // other systems, and every string value as its UTF-8; values of other
    // types are not ours and read as missing.
    std::wstring name(kNameRoom, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kNameRoom;
        DWORD type = 0;
        DWORD size = 0;
        const LSTATUS status =
            RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            return 3;
        const std::wstring valueName = name.substr(0, nameLength);
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD value = 0;
            DWORD got = sizeof value;
            if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                 &got) == ERROR_SUCCESS &&
                got == sizeof value)
                values_[Utf8FromWide(valueName)] = std::to_string(value);
        } else if (type == REG_SZ) {
            std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
            DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
            if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                                 &got) != ERROR_SUCCESS)
                continue;
            text.resize(got / sizeof(wchar_t));
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            texts_[Utf8FromWide(valueName)] = Utf8FromWide(text);
        }
    }
    file_ = root_ + "\\Norvik\\Sonaris\\Settings";
    return -1;
}

// One value is set at a time, which the registry does as a whole or not at all.
bool Settings::Write(const std::string& name, uint32_t value)
{
    if (file_.empty())
        return false;
    const std::wstring wideName = WideFromUtf8(name);
    if (wideName.empty() && !name.empty())
        return false;
    const Key key = Key::Open(HKEY_CURRENT_USER, WideFromUtf8(file_), KEY_SET_VALUE);
    const DWORD data = value;
    if (!key || RegSetValueExW(key.get(), wideName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                               sizeof data) != ERROR_SUCCESS)
        return false;
    values_[name] = std::to_string(value);
    return true;
}

std::optional<std::string> Settings::ReadText(const std::string& name) const
{
    const auto it = texts_.find(name);
    return it == texts_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool Settings::WriteText(const std::string& name, const std::string& text)
{
    if (file_.empty() || text.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::wstring wideName = WideFromUtf8(name);
    const std::wstring wideText = WideFromUtf8(text);
    if ((wideName.empty() && !name.empty()) || (wideText.empty() && !text.empty()))
        return false;
    const Key key = Key::Open(HKEY_CURRENT_USER, WideFromUtf8(file_), KEY_SET_VALUE);
    const auto bytes = static_cast<DWORD>((wideText.size() + 1) * sizeof(wchar_t));
    if (!key || RegSetValueExW(key.get(), wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideText.c_str()),
                               bytes) != ERROR_SUCCESS)
        return false;
    texts_[name] = text;
    return true;
}

} // namespace sonaris
