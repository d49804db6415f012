/*
 * Condenses the samples of a wave file into at most 2048 low/high pairs and paints them as
 * vertical lines, with the unselected ends shaded and the play position on top. Load fills the
 * pairs and SetSelection gives the length in seconds that scales the picture; until both have
 * supplied data, painting stops after the background. Painting takes its horizontal positions from
 * XOf, which ties the picture to the geometry of a slider.
 */
#include "WaveformOverview.h"

#include "ui/app/DialogUnits.h"
#include "ui/app/UiTexts.h"
#include "wave/WaveFile.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstring>

namespace sonaris {

namespace {
constexpr TextId kName{10128};
constexpr TextId kSelection{10129};
} // namespace

WaveformOverview::WaveformOverview(QWidget* parent, const ConversionState& state) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("waveformOverview"));
    setMinimumHeight(DialogUnits(this).y(24));
}

QSize WaveformOverview::sizeHint() const { return {DialogUnits(this).x(353), DialogUnits(this).y(40)}; }

void WaveformOverview::Load(const std::string& preparedFile)
{
    // Emptied before anything can fail, so an early return leaves no buckets of an earlier file.
    buckets_.clear();
    WaveFile wave;
    int formatRead = 0;
    if (preparedFile.empty() || !wave.Open(preparedFile) || !wave.Analyse(formatRead))
        return;
    const DataBuffer body = wave.GetData(0, 0);
    wave.Close();
    // Two bytes make a sample; the division drops an odd last byte.
    const size_t samples = body ? body.size / 2 : 0;
    if (samples == 0)
        return;
    const size_t count = std::min(Buckets, samples);
    buckets_.assign(count, {0, 0});
    for (size_t bucket = 0; bucket < count; ++bucket) {
        // Neighbouring buckets share a boundary, so no sample is skipped or counted twice: 5000
        // samples in 2048 buckets give 0-2, 2-4, 4-7 and so on. As count never exceeds samples,
        // each bucket holds at least one.
        const size_t first = bucket * samples / count;
        const size_t last = (bucket + 1) * samples / count;
        int16_t low = INT16_MAX;
        int16_t high = INT16_MIN;
        for (size_t i = first; i < last; ++i) {
            int16_t sample = 0;
            std::memcpy(&sample, body.data() + 2 * i, 2);
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
        buckets_[bucket] = {low, high};
    }
    update();
}

void WaveformOverview::SetSelection(uint32_t beginSeconds, uint32_t endSeconds, uint32_t totalSeconds)
{
    begin_ = beginSeconds;
    end_ = endSeconds;
    total_ = totalSeconds;
    // The description is built from the three fields, so they are set first.
    ReloadTexts();
    update();
}

void WaveformOverview::ReloadTexts()
{
    // A screen reader hears what the picture shows: the selection in seconds.
    const UiTexts texts(state_);
    if (const auto name = texts.Find(kName))
        setAccessibleName(*name);
    if (const auto selection = texts.Find(kSelection))
        setAccessibleDescription(selection->arg(begin_).arg(end_).arg(total_));
}

void WaveformOverview::SetPlayPosition(std::optional<double> seconds)
{
    play_ = seconds;
    update();
}

double WaveformOverview::XOf(double seconds) const
{
    // The slider's handle centre travels between half a handle from either
    // edge; the overview uses the same travel.
    QStyleOptionSlider option;
    option.initFrom(this);
    option.orientation = Qt::Horizontal;
    const int handle = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    const double travel = std::max(1, width() - handle);
    // With a width of 400 and a handle of 20 the travel is 380, so second 30 of 120 lies at 10 +
    // 95 = 105.
    return handle / 2.0 + (total_ == 0 ? 0.0 : seconds / total_ * travel);
}

void WaveformOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    if (buckets_.empty() || total_ == 0)
        return;
    const double left = XOf(0);
    const double right = XOf(total_);
    const double middle = height() / 2.0;
    // A full 16-bit swing fills the height less one pixel at either edge.
    const double scale = (height() - 2) / 65536.0;
    painter.setPen(QColor(31, 59, 90));
    const int columns = std::max(1, static_cast<int>(right - left));
    for (int column = 0; column < columns; ++column) {
        // The buckets under this column, joined, so that no peak is lost.
        const size_t first = static_cast<size_t>(column) * buckets_.size() / static_cast<size_t>(columns);
        // At least one bucket per column: with 100 buckets on 300 columns, columns 0 to 2 all draw
        // bucket 0.
        const size_t last =
            std::max(first + 1, static_cast<size_t>(column + 1) * buckets_.size() / static_cast<size_t>(columns));
        int low = INT16_MAX;
        int high = INT16_MIN;
        for (size_t b = first; b < last && b < buckets_.size(); ++b) {
            low = std::min<int>(low, buckets_[b].first);
            high = std::max<int>(high, buckets_[b].second);
        }
        const double x = left + column;
        painter.drawLine(QPointF(x, middle - high * scale), QPointF(x, middle - low * scale));
    }
    // Outside the selection the picture is shaded.
    const QColor shade(128, 128, 128, 150);
    painter.fillRect(QRectF(0, 0, XOf(begin_), height()), shade);
    painter.fillRect(QRectF(XOf(end_), 0, width() - XOf(end_), height()), shade);
    // Drawn last, so the line stays visible over the shading.
    if (play_) {
        painter.setPen(QPen(QColor(46, 139, 71), 2));
        const double x = XOf(*play_);
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

} // namespace sonaris
