#pragma once

#include <QString>

#include <functional>

class QRadioButton;
class QSlider;

namespace sonaris {

// A radio button that a screen reader's toggle or press action clicks, as
// the mouse and the keyboard do: the page then acts on the choice (Next is
// enabled), where Qt's own interface would only check the button.
void ClickOnToggleAction(QRadioButton* button);

// A slider whose position a screen reader hears in what it stands for: the
// trimming sliders in seconds ("12 s"), the level sliders in decibels
// ("- 14 dB") where their steps are 2 dB each. `words` gives the text for a
// position, `number` the value in that unit (what the accessibility
// interface reports as the slider's value, with the same range).
// Call it before anything asks the slider's accessibility interface.
void SpeakSliderValue(QSlider* slider, std::function<QString(int)> words, std::function<double(int)> number);

} // namespace sonaris
