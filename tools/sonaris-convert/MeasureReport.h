#pragma once

// sonaris-convert --measure: one row of figures per file, as a table for a
// person or as CSV or JSON for a script. Figures without a value (the level
// of digital silence, the loudness of less than 0.4 s) are "-" in the
// table, empty in CSV and null in JSON.

#include "measure/FileMeasure.h"

#include <string>
#include <vector>

namespace sonaris::convert {

enum class MeasureFormat { Table, Csv, Json };

struct MeasuredFile {
    std::string file;
    FileMeasurement figures;
};

// The keys of a row, in their order: JSON's keys and CSV's header.
const std::vector<std::string>& MeasureKeys();

std::string FormatMeasurements(const std::vector<MeasuredFile>& files, MeasureFormat format);

} // namespace sonaris::convert
