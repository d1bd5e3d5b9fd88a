// The exchange file's bytes mapped into memory instead of read into a
// buffer: no copy and no page faults of a fresh buffer, and the pages the
// file system already holds are the run's input.
//
// On POSIX a mapped file that is cut short while the run reads it would end
// the process at the first access past its new end. The mapping is guarded
// against that: the page that went away is replaced by a page of zeros,
// the access goes on, and lost() tells the run that its input is not what
// the file held (as it does for a file cut short within its last page,
// whose rest reads as zeros without a fault), so that it ends with the
// read-error outcome. On Windows
// the file is held with a share mode that keeps writers out while it is
// mapped, and a mapped file cannot be cut short.
#pragma once

#include <cstddef>
#include <string_view>

namespace discveil {

class MappedInput {
  public:
    MappedInput() = default;
    MappedInput(const MappedInput&) = delete;
    MappedInput& operator=(const MappedInput&) = delete;
    ~MappedInput() { unmap(); }

    // Maps the first `size` bytes (size > 0) of the open regular file
    // `descriptor`, which is `name` in the current folder (Windows opens it
    // again by that name); false when the platform or the file does not
    // allow it, and the caller reads the file instead. One mapping at a
    // time in the process.
    bool map(int descriptor, const char* name, std::size_t size);

    std::string_view view() const { return {data_, size_}; }
    bool mapped() const { return data_ != nullptr; }

    // Ends the mapping (and, on Windows, the hold on the file, which must
    // end before the file can be replaced). lost() is false afterwards.
    void unmap();

    // Whether the file was cut short under the mapping: a page of it went
    // away while the run read it, or the file is now shorter than mapped.
    bool lost() const;

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int descriptor_ = -1;  // the mapped file, still open (POSIX)
};

}  // namespace discveil
