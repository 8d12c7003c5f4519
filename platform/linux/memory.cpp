// Memory on Linux: the GNU C library's allocator tuned with mallopt, the program's own pages found
// through its ELF headers and advised with madvise.
#include "platform/memory.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

void set_own_memory_from(std::size_t bytes) { mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)); }

void set_trim_above(std::size_t bytes) { mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes)); }

void give_back_free_memory() { malloc_trim(0); }

// The mappings are read from /proc/self/smaps: a private mapping of a file that is not writable now
// and holds no page of its own (Anonymous: 0 kB) is the file's pages only. One that does hold some
// (text relocated in place, a debugger's breakpoint) is left alone: dropping them would lose what was
// written.
void give_back_file_pages() {
    FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return;
    struct Range {
        std::uintptr_t begin, end;
    };
    std::vector<Range> files;
    Range current{};
    bool candidate = false;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, smaps) > 0) {
        unsigned long begin = 0, end = 0, inode = 0;
        char perms[8] = {};
        int consumed = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu%n", &begin, &end, perms, &inode, &consumed) == 4 &&
            consumed > 0) {
            current = {begin, end};
            candidate = inode != 0 && perms[1] != 'w' && perms[3] == 'p';
        } else if (candidate && std::strncmp(line, "Anonymous:", 10) == 0) {
            if (std::strtoul(line + 10, nullptr, 10) == 0) files.push_back(current);
            candidate = false;
        }
    }
    std::free(line);
    std::fclose(smaps);
    for (const Range& r : files) madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED);
}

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
