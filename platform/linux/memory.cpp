// Memory on Linux: the GNU C library's allocator tuned with mallopt, the program's own pages found
// through its ELF headers and advised with madvise.
#include "platform/memory.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void set_own_memory_from(std::size_t bytes) { mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)); }

void set_trim_above(std::size_t bytes) { mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes)); }

void give_back_free_memory() { malloc_trim(0); }

std::size_t page_size() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

bool in_read_only_program_file(const void* begin_at, const void* end_at) {
    struct Search {
        std::uintptr_t begin, end;
        bool found;
    } search{reinterpret_cast<std::uintptr_t>(begin_at), reinterpret_cast<std::uintptr_t>(end_at), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (s->begin >= start && s->end <= start + segment.p_filesz) {
                    s->found = true;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

void advise_pages(const void* begin, std::size_t size, PageAdvice advice) {
    madvise(const_cast<void*>(begin), size, advice == PageAdvice::drop ? MADV_DONTNEED : MADV_RANDOM);
}

}  // namespace platform
