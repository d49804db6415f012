// Windows builds read their files instead of viewing them: a fault in a view
// of a file on a network share or a removable disk arrives as a structured
// exception, which this code has no portable way to turn into a read error,
// so no view is made and the file is read with ReadFile.

#include "FileHandle.h"

namespace sonaris {

FileView FileHandle::View(uint64_t, size_t) const { return {}; }

bool FileView::Damaged() const { return false; }

void FileView::Drop(size_t) { }

void FileView::Release() { }

} // namespace sonaris
