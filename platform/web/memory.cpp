// Memory in the browser: the page's memory grows as the program asks and is not given back; the
// program file is not mapped, so there are no pages of it to advise.
#include "platform/memory.h"

namespace platform {

void set_own_memory_from(std::size_t) {}
void set_trim_above(std::size_t) {}
void give_back_free_memory() {}
void give_back_file_pages() {}

std::size_t page_size() { return 65536; }

bool in_read_only_program_file(const void*, const void*) { return false; }

void advise_pages(const void*, std::size_t, PageAdvice) {}

}  // namespace platform
