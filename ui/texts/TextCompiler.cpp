// Turns one language's text file into the C++ source of its text library.
//
// The text file holds one text per line: the number, a tab, the text, in
// UTF-8. "\n" in a text stands for a line break and "\\" for a backslash.
// Lines that are empty or start with "#" are comments for the translator.
//
//   text-compiler TEXTFILE SOURCE

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// A C++ string literal for UTF-8 text; non-ASCII bytes as octal escapes so
// that the literal means the same bytes under any source character set.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Resolves the "\n" and "\\" escapes of the text file.
bool Unescape(const std::string& raw, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            text += raw[i];
            continue;
        }
        if (++i == raw.size())
            return false;
        if (raw[i] == 'n')
            text += '\n';
        else if (raw[i] == '\\')
            text += '\\';
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: text-compiler TEXTFILE SOURCE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::map<int, std::string> texts;
    std::string line;
    for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        std::string text;
        int number = 0;
        try {
            size_t used = 0;
            number = std::stoi(line.substr(0, tab), &used);
            if (tab == std::string::npos || used != tab)
                throw std::invalid_argument("number");
        } catch (const std::exception&) {
            std::cerr << argv[1] << ":" << lineNumber << ": expected a number, a tab and the text\n";
            return 1;
        }
        if (!Unescape(line.substr(tab + 1), text)) {
            std::cerr << argv[1] << ":" << lineNumber << ": only \\n and \\\\ may be escaped\n";
            return 1;
        }
        if (!texts.emplace(number, text).second) {
            std::cerr << argv[1] << ":" << lineNumber << ": text " << number << " given twice\n";
            return 1;
        }
    }

    std::ostringstream source;
    source << "// Generated from " << argv[1] << "; edit that file instead.\n"
           << "#include \"platform/TextLibrary.h\"\n\n"
           << "namespace {\n"
           << "struct Entry {\n    int number;\n    const char* text;\n};\n"
           << "const Entry kTexts[] = {\n";
    for (const auto& [number, text] : texts)
        source << "    {" << number << ", " << Literal(text) << "},\n";
    source << "};\n} // namespace\n\n"
           << "extern \"C\" SONARIS_TEXT_EXPORT const char* SONARIS_TEXT_ENTRY(int number)\n{\n"
           << "    for (const Entry& entry : kTexts)\n"
           << "        if (entry.number == number)\n"
           << "            return entry.text;\n"
           << "    return nullptr;\n}\n";

    std::ofstream out(argv[2]);
    out << source.str();
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
