/*
 * Cuts a signal that arrives in pieces into the fixed blocks or groups its kernels work on. What
 * one piece leaves over is buffered, and the next call fills that remainder before it works on the
 * caller's memory directly. One object serves one signal, with the pieces passed in order, because
 * remainder, carry and filter history live in its members.
 */
#include "SampleStream.h"

#include <algorithm>
#include <cstring>

namespace sonaris {

void StreamLevelMeasure::Add(const int16_t* samples, size_t count)
{
    while (count > 0) {
        // A whole block is measured in place only when nothing is buffered, so blocks keep
        // starting at multiples of 7680 samples from the stream's start.
        if (filled_ == 0 && count >= kBlockSamples) {
            measure_.AddBlock(samples, BlockSize);
            samples += kBlockSamples;
            count -= kBlockSamples;
            continue;
        }
        const size_t take = std::min(count, kBlockSamples - filled_);
        std::copy_n(samples, take, block_.data() + filled_);
        filled_ += take;
        samples += take;
        count -= take;
        if (filled_ == kBlockSamples) {
            measure_.AddBlock(block_.data(), BlockSize);
            filled_ = 0;
        }
    }
}

const LevelMeasure& StreamLevelMeasure::Finish()
{
    if (filled_ > 0) {
        measure_.AddBlock(block_.data(), 2 * filled_);
        filled_ = 0;
    }
    return measure_;
}

// fir_ receives pointers into h_ and history_, so both must be declared before it and keep their
// size.
FilterStream::FilterStream(uint32_t f1, uint32_t f2, uint32_t rate, uint32_t order)
    : h_(size_t{order} + 1), history_(FirFilter::HistorySize(order)), fir_(h_.data(), order, history_.data())
{
    DesignFilter(h_.data(), f1, f2, rate, order, false);
}

bool PartialGroup::Complete(const int16_t*& in, size_t& count)
{
    const size_t take = std::min(count, samples_.size() - filled_);
    std::copy_n(in, take, samples_.data() + filled_);
    filled_ += take;
    in += take;
    count -= take;
    if (filled_ < samples_.size())
        return false;
    filled_ = 0;
    return true;
}

// Overwrites what was held, so a pending group must be completed first; count is a remainder below
// the group size.
void PartialGroup::Keep(const int16_t* in, size_t count)
{
    std::copy_n(in, count, samples_.data());
    filled_ = count;
}

size_t EvenRateStream::Process(const int16_t* in, size_t count, int16_t* out)
{
    // The first sample only seeds carry_: a stream of 12 samples leaves one group of 11 and gives
    // 12 out.
    if (!started_ && count > 0) {
        carry_ = in[0];
        started_ = true;
        ++in;
        --count;
    }
    size_t written = 0;
    if (!group_.Empty()) {
        if (!group_.Complete(in, count))
            return 0;
        InterpolateToEven(carry_, group_.data(), 1, out);
        written = EvenGroupOut;
    }
    const size_t groups = count / EvenGroupIn;
    InterpolateToEven(carry_, in, groups, out + written);
    group_.Keep(in + groups * EvenGroupIn, count - groups * EvenGroupIn);
    return written + groups * EvenGroupOut;
}

size_t AverageStream::Process(int16_t* samples, size_t count, int16_t* out)
{
    size_t written = 0;
    if (!group_.Empty()) {
        const int16_t* in = samples;
        if (!group_.Complete(in, count))
            return 0;
        samples += in - samples;
        AverageGroups(group_.data(), 1, groupSize_);
        // Completing the group took at least one sample, so this write hits no unread input when
        // out is samples.
        out[written++] = group_.data()[0];
    }
    const size_t groups = count / groupSize_;
    group_.Keep(samples + groups * groupSize_, count - groups * groupSize_);
    AverageGroups(samples, groups, groupSize_);
    std::memmove(out + written, samples, groups * sizeof(int16_t));
    return written + groups;
}

} // namespace sonaris
