#pragma once

#include "workflow/BatchRun.h"

#include <optional>
#include <string>

namespace sonaris {

// Converts the recordings of the window's list as sonaris-convert converts
// each recording of a folder: the same job, the same run in memory, the
// same checks and messages, the output written under a temporary name and
// renamed into place once it is whole. The speech level of each written
// announcement is measured on it as it was written.
class ListConverter : public RecordingConverter {
public:
    // `workRoot` takes the working folders (empty: the system's temporary
    // folder); `coderDir` holds the coder libraries.
    // `speechDbov`: the speech level every recording is brought to, with
    // `levelDb` as the ceiling of its peaks; none for the peak level alone.
    ListConverter(TargetType target, int levelDb, std::optional<double> speechDbov, std::string workRoot,
                  std::string coderDir);

    BatchItemResult Convert(const BatchItem& item, const std::function<void(double)>& progress) override;

private:
    TargetType target_;
    int levelDb_;
    std::optional<double> speechDbov_;
    std::string workRoot_;
    std::string coderDir_;
};

} // namespace sonaris
