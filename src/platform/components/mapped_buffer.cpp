// SPDX-License-Identifier: MIT
#include "platform/components/mapped_buffer.h"

#include <sys/mman.h>

namespace chromaset {
namespace {

// Hands out private anonymous memory, which the kernel zero-fills, owned by an object that keeps
// the requested size for callers and the mapped length for the munmap in its destructor.
constexpr size_t kHugePage = size_t{2} << 20;

class MappedBuffer : public ComponentBuffer {
  public:
    MappedBuffer(char* data, size_t size, size_t mapped)
        : data_(data), size_(size), mapped_(mapped) {}
    ~MappedBuffer() override { ::munmap(data_, mapped_); }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    char* data() override { return data_; }
    size_t size() const override { return size_; }

  private:
    char* data_;
    size_t size_;
    size_t mapped_;
};

}  // namespace

std::unique_ptr<ComponentBuffer> mapZeroedBuffer(size_t bytes) {
    // mmap refuses a length of 0, so a request for 0 bytes maps 1 while size() still reports 0.
    const size_t mapped = bytes == 0 ? 1 : bytes;
    void* data =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not a null pointer.
    if (data == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only a hint: without huge pages the buffer is the same, filled at 4 KiB a fault.
    if (mapped >= kHugePage) ::madvise(data, mapped, MADV_HUGEPAGE);
#endif
    return std::make_unique<MappedBuffer>(static_cast<char*>(data), bytes, mapped);
}

}  // namespace chromaset
