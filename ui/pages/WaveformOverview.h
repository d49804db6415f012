#pragma once

#include "workflow/ConversionState.h"

#include <QWidget>

#include <string>
#include <vector>

namespace sonaris {

// The prepared source at a glance, below the trimming sliders: one line from
// the lowest to the highest sample per column, the part outside the
// selection shaded, and the play position while a preview plays. Its
// columns line up with the sliders' travel, so a user trims by sight as
// well as by ear.
class WaveformOverview : public QWidget {
    Q_OBJECT
public:
    // Columns kept of a source, whatever its length; drawing picks from them.
    static constexpr size_t Buckets = 2048;

    WaveformOverview(QWidget* parent, const ConversionState& state);

    // Reads the prepared 8 kHz file once; an unreadable file shows nothing.
    void Load(const std::string& preparedFile);
    void SetSelection(uint32_t beginSeconds, uint32_t endSeconds, uint32_t totalSeconds);
    // Its name and the selection it shows for a screen reader, in the
    // current language.
    void ReloadTexts();
    // The play position in seconds from the start of the source, or none.
    void SetPlayPosition(std::optional<double> seconds);

    // Lowest and highest sample of each bucket.
    const std::vector<std::pair<int16_t, int16_t>>& buckets() const { return buckets_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The x of a second, on the same scale as the sliders' handles.
    double XOf(double seconds) const;

    const ConversionState& state_;
    std::vector<std::pair<int16_t, int16_t>> buckets_;
    uint32_t begin_ = 0;
    uint32_t end_ = 0;
    uint32_t total_ = 0;
    std::optional<double> play_;
};

} // namespace sonaris
