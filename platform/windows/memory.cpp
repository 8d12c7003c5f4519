// Memory on Windows: the C runtime's heap gives blocks back by itself and has no knobs for it; the
// program's pages are the system's to manage.
#include "platform/memory.h"

#include <windows.h>

namespace platform {

void set_own_memory_from(std::size_t) {}

void set_trim_above(std::size_t) {}

void give_back_free_memory() { HeapCompact(GetProcessHeap(), 0); }

// The pages the program's image holds are the system's to manage (below).
void give_back_file_pages() {}

std::size_t page_size() {
    static const std::size_t page = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    return page;
}

// The program's image is mapped by the system from its file, read-only sections shared, but it
// gives no way to drop a file's pages from a program: nothing is said to be in one.
bool in_read_only_program_file(const void*, const void*) { return false; }

void advise_pages(const void*, std::size_t, PageAdvice) {}

}  // namespace platform
