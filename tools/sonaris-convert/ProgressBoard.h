#pragma once

// What the progress display shows, as lines of text: one line per running
// job with its bar, share and phase, and with several jobs a first line for
// the whole batch.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace sonaris::convert {

class ProgressBoard {
public:
    explicit ProgressBoard(size_t jobCount) : jobCount_(jobCount) { }

    void Start(size_t job, std::string name);
    // True when what the job is doing changed, not only its share.
    bool Update(size_t job, double share, std::string doing);
    void Finish(size_t job, bool ok);

    // The lines, each at most `width` characters.
    std::vector<std::string> Render(size_t width) const;

private:
    struct Running {
        std::string name;
        double share = 0;
        std::string doing;
    };
    size_t jobCount_;
    size_t finished_ = 0;
    size_t failed_ = 0;
    std::map<size_t, Running> running_;
};

// "[#####-----]" with `width` marks inside the brackets.
std::string Bar(double share, size_t width);

} // namespace sonaris::convert
