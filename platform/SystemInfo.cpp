/*
 * Holds the conversions that need no system call: a kernel release to a version, a locale name to
 * a Windows language identifier, a path to a file URL. They share no changing state, so each
 * result depends on the argument and the calls can come in any order. On Unix the first two are
 * fed from uname and the locale variables.
 */
#include "SystemInfo.h"

#include <cctype>
#include <cstdio>

namespace sonaris {

std::optional<OsVersion> OsVersionFromRelease(const std::string& release)
{
    int major = 0;
    int minor = 0;
    char dot = 0;
    // The %c takes whatever character follows the major number, so the dot is checked apart:
    // "6.1.0-18-amd64" gives 6 and 1, while "6-1" and a bare "6" give nothing.
    if (std::sscanf(release.c_str(), "%d%c%d", &major, &dot, &minor) != 3 || dot != '.')
        return std::nullopt;
    return OsVersion{major, minor, PlatformUnix};
}

namespace {

struct LocaleId {
    const char* locale; // language, or language_TERRITORY
    uint16_t id;
};

// Windows language identifiers of common locales; a language alone stands
// for its main country.
constexpr LocaleId kLocaleIds[] = {
    {"de_DE", 0x0407}, {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"de", 0x0407},
    {"en_GB", 0x0809}, {"en_US", 0x0409}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en", 0x0409},    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr", 0x040C},    {"pt_PT", 0x0816}, {"pt_BR", 0x0416}, {"pt", 0x0816},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"it", 0x0410},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nl", 0x0413},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A}, {"es_US", 0x540A},
    {"es", 0x0C0A},    {"da_DK", 0x0406}, {"da", 0x0406},    {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"sv", 0x041D},
    {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"fi_FI", 0x040B}, {"fi", 0x040B},    {"pl_PL", 0x0415}, {"pl", 0x0415},
    {"cs_CZ", 0x0405}, {"cs", 0x0405},    {"sk_SK", 0x041B}, {"hu_HU", 0x040E}, {"ro_RO", 0x0418}, {"ru_RU", 0x0419},
    {"ru", 0x0419},    {"tr_TR", 0x041F}, {"el_GR", 0x0408}, {"ja_JP", 0x0411}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404},
    {"ko_KR", 0x0412}, {"C", 0x0409},     {"POSIX", 0x0409},
};

} // namespace

uint16_t LanguageIdForLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    const std::string language = name.substr(0, name.find('_'));
    // The full name goes first, so that "de_AT.UTF-8" gives 0x0C07 and not the 0x0407 of "de".
    for (const LocaleId& entry : kLocaleIds)
        if (name == entry.locale)
            return entry.id;
    // An unlisted territory falls back to its language: "de_BE" gives 0x0407. "sk" has no entry of
    // its own, so "sk" alone gives 0.
    for (const LocaleId& entry : kLocaleIds)
        if (language == entry.locale)
            return entry.id;
    return 0;
}

std::string FileUrl(const std::string& path)
{
    std::string normal = path;
    for (char& c : normal)
        if (c == '\\')
            c = '/';
    // file:/// is followed by the path without its leading slash.
    size_t start = 0;
    while (start < normal.size() && normal[start] == '/')
        ++start;
    std::string url = "file:///";
    static const char* const kHex = "0123456789ABCDEF";
    for (size_t i = start; i < normal.size(); ++i) {
        // Unsigned, because isalnum must not get a negative value and the shift below has to give
        // 0 to 15.
        const unsigned char c = static_cast<unsigned char>(normal[i]);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High four bits first, then the low ones: a space, 0x20, gives "%20".
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

} // namespace sonaris
