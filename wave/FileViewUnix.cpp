// Views of files through mmap. A mapped file that is cut short while it is
// read raises SIGBUS on the pages past its new end (so does a disk that fails
// a page). The handler here finds the view the address lies in, puts a page
// of zeros where the lost one was, marks the view damaged and lets the read
// go on; a SIGBUS outside every view goes to the handler that was there
// before, or ends the program as it would have.

#include "FileHandle.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonaris {

namespace {

// The views open at once in the whole program; a view beyond them is not
// made and its file is read instead.
constexpr int kMostViews = 64;

struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> damaged{false};
    std::atomic<bool> taken{false};
};

Slot slots[kMostViews];
struct sigaction previous { };

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        if (address < slot.begin.load() || address >= slot.end.load())
            continue;
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        void* lost = reinterpret_cast<void*>(address - address % page);
        if (mmap(lost, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        slot.damaged.store(true);
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
        return;
    }
    // As without this handler: the fault comes again on return and ends
    // the program.
    std::signal(SIGBUS, SIG_DFL);
}

bool GuardInstalled()
{
    static const bool installed = [] {
        struct sigaction action { };
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &previous) == 0;
    }();
    return installed;
}

int TakeSlot(uintptr_t begin, uintptr_t end)
{
    for (int i = 0; i < kMostViews; ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true))
            continue;
        slots[i].damaged.store(false);
        slots[i].begin.store(begin);
        slots[i].end.store(end);
        return i;
    }
    return -1;
}

} // namespace

FileView FileHandle::View(uint64_t offset, size_t size) const
{
    FileView view;
    struct stat info { };
    if (size == 0 || !IsOpen() || ::fstat(static_cast<int>(native_), &info) != 0 || !S_ISREG(info.st_mode) ||
        offset > static_cast<uint64_t>(info.st_size) || size > static_cast<uint64_t>(info.st_size) - offset ||
        !GuardInstalled())
        return view;
    const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t start = offset - offset % page;
    const size_t length = static_cast<size_t>(offset - start) + size;
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, static_cast<int>(native_), static_cast<off_t>(start));
    if (base == MAP_FAILED)
        return view;
    const auto begin = reinterpret_cast<uintptr_t>(base);
    view.slot_ = TakeSlot(begin, begin + length);
    if (view.slot_ < 0) {
        munmap(base, length);
        return view;
    }
    // Read from front to back, once.
    madvise(base, length, MADV_SEQUENTIAL);
    view.base_ = base;
    view.length_ = length;
    view.data_ = static_cast<const uint8_t*>(base) + (offset - start);
    view.size_ = size;
    return view;
}

void FileView::Drop(size_t end)
{
    // A call to the system per megabyte at most.
    constexpr size_t kDropStep = 1 << 20;
    if (base_ == nullptr)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t upTo = std::min(static_cast<size_t>(data_ - static_cast<const uint8_t*>(base_)) + end, length_);
    const size_t to = upTo - upTo % page;
    // Read again from the front: the pages read since come back into memory.
    if (to < dropped_)
        dropped_ = 0;
    if (to < dropped_ + kDropStep && upTo < length_)
        return;
    if (to > dropped_ && madvise(static_cast<uint8_t*>(base_) + dropped_, to - dropped_, MADV_DONTNEED) == 0)
        dropped_ = to;
}

bool FileView::Damaged() const { return slot_ >= 0 && slots[slot_].damaged.load(); }

void FileView::Release()
{
    if (base_ == nullptr)
        return;
    Slot& slot = slots[slot_];
    slot.begin.store(0);
    slot.end.store(0);
    munmap(base_, length_);
    slot.taken.store(false);
    base_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    length_ = 0;
    dropped_ = 0;
    slot_ = -1;
}

} // namespace sonaris
