/*
 * Turns measured files into one text: a padded table, CSV or JSON. Each row starts as the same
 * ordered list of figures, and the three writers differ in how they escape the file name, how many
 * decimals they keep and what they put for a missing value. The figures are matched to the keys
 * and to the table's headings by position alone, so a new figure has to go into the same place in
 * each of these lists.
 */
#include "MeasureReport.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace sonaris::convert {

namespace {

// A row's figures as text, each with its number of decimals, or none.
struct Figure {
    std::optional<double> value;
    int decimals;
};

// The order is that of MeasureKeys without its first key, the file: figure i belongs to key i + 1.
// Table also picks figures by index from this list.
std::vector<Figure> Figures(const FileMeasurement& m)
{
    const SpeechLevel& s = m.speech;
    // A sample count that was not found stays without a value instead of turning into 0 seconds.
    auto seconds = [&](const std::optional<uint64_t>& samples) -> std::optional<double> {
        if (!samples)
            return std::nullopt;
        return s.Seconds(*samples);
    };
    return {
        {m.Seconds(), 3},
        {s.peakDbfs, 2},
        {m.loudness.truePeakDbtp, 2},
        {s.activeDbov, 2},
        {s.activity, 3},
        {m.loudness.integratedLufs, 2},
        {m.loudness.rangeLu, 2},
        {s.noiseFloorDbfs, 2},
        {seconds(s.leadSamples), 3},
        {seconds(s.tailSamples), 3},
    };
}

std::string Number(const Figure& figure, const char* none)
{
    if (!figure.value)
        return none;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", figure.decimals, *figure.value);
    // "-0.00" says nothing that "0.00" does not.
    std::string number = text;
    // Rounding can leave a sign on zero: -0.004 with two decimals prints as "-0.00" and goes out
    // as "0.00", while "-0.01" has a 1 in it and keeps its sign.
    if (number.find_first_not_of("-0.") == std::string::npos && number.front() == '-')
        number.erase(0, 1);
    return number;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string CsvField(const std::string& text)
{
    // Quotes are added only where a reader needs them; a quote inside is doubled, so a"b.wav
    // becomes "a""b.wav".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Json(const std::vector<MeasuredFile>& files)
{
    const auto& keys = MeasureKeys();
    std::string out = "[";
    for (size_t row = 0; row < files.size(); ++row) {
        out += row == 0 ? "\n  {" : ",\n  {";
        out += JsonString(keys[0]) + ": " + JsonString(files[row].file);
        const std::vector<Figure> figures = Figures(files[row].figures);
        for (size_t i = 0; i < figures.size(); ++i)
            out += ", " + JsonString(keys[i + 1]) + ": " + Number(figures[i], "null");
        out += "}";
    }
    // No files give "[]" on one line; otherwise the closing bracket gets its own.
    return out + (files.empty() ? "]\n" : "\n]\n");
}

std::string Csv(const std::vector<MeasuredFile>& files)
{
    const auto& keys = MeasureKeys();
    std::string out;
    // The header is written even when there are no files.
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += ',';
        out += keys[i];
    }
    out += '\n';
    for (const MeasuredFile& file : files) {
        out += CsvField(file.file);
        for (const Figure& figure : Figures(file.figures)) {
            out += ',';
            out += Number(figure, "");
        }
        out += '\n';
    }
    return out;
}

std::string Table(const std::vector<MeasuredFile>& files)
{
    static const std::vector<std::string> heads{"duration", "peak",  "true peak", "speech", "activity",
                                                "loudness", "range", "noise",     "lead",   "tail"};
    static const std::vector<std::string> units{"s", "dBFS", "dBTP", "dBov", "%", "LUFS", "LU", "dBFS", "s", "s"};
    std::vector<std::vector<std::string>> cells;
    for (const MeasuredFile& file : files) {
        std::vector<Figure> figures = Figures(file.figures);
        // Activity is a share from 0 to 1, shown here under "%": 0.423 becomes 42.3.
        if (figures[4].value)
            figures[4] = {*figures[4].value * 100.0, 1};
        for (const size_t at : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{6}, size_t{7}})
            figures[at].decimals = 1;
        figures[0].decimals = figures[8].decimals = figures[9].decimals = 2;
        std::vector<std::string> row{file.file};
        for (const Figure& figure : figures)
            row.push_back(Number(figure, "-"));
        cells.push_back(std::move(row));
    }
    // Column 0 is the file name, so heading i has its width at i + 1.
    std::vector<size_t> widths{std::string_view("file").size()};
    for (size_t i = 0; i < heads.size(); ++i)
        widths.push_back(std::max(heads[i].size(), units[i].size()));
    for (const auto& row : cells)
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    // Names are padded on the right, figures on the left. The widths must be final before the
    // first call: a cell wider than its column would make the unsigned difference wrap.
    auto line = [&](const std::string& first, const std::vector<std::string>& rest) {
        std::string text = first + std::string(widths[0] - first.size(), ' ');
        for (size_t i = 0; i < rest.size(); ++i)
            text += "  " + std::string(widths[i + 1] - rest[i].size(), ' ') + rest[i];
        return text + "\n";
    };
    std::string out = line("file", heads) + line("", units);
    for (const auto& row : cells)
        out += line(row[0], std::vector<std::string>(row.begin() + 1, row.end()));
    return out;
}

} // namespace

// The list is built once and lives until the program ends, so callers may hold the reference.
const std::vector<std::string>& MeasureKeys()
{
    static const std::vector<std::string> keys{
        "file",          "duration_s",        "sample_peak_dbfs", "true_peak_dbtp", "speech_level_dbov", "activity",
        "loudness_lufs", "loudness_range_lu", "noise_floor_dbfs", "lead_silence_s", "tail_silence_s"};
    return keys;
}

std::string FormatMeasurements(const std::vector<MeasuredFile>& files, MeasureFormat format)
{
    switch (format) {
    case MeasureFormat::Csv: return Csv(files);
    case MeasureFormat::Json: return Json(files);
    case MeasureFormat::Table: break;
    }
    return Table(files);
}

} // namespace sonaris::convert
