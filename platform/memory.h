// Tuning how the program holds memory, where the system lets it.
#pragma once

#include <cstddef>

namespace platform {

// Blocks of at least `bytes` are taken from the system on their own and given back as soon as
// they are freed; smaller ones come from the allocator's heap.
void set_own_memory_from(std::size_t bytes);
// Free memory at the top of the heap above `bytes` is given back to the system as it is freed.
void set_trim_above(std::size_t bytes);
// Gives back to the system every whole page the allocator holds free.
void give_back_free_memory();
// Lets go of every page the program has mapped from a file read-only and never written: above all
// the code and constant data of the program and its libraries. A page touched again is read from
// the file again (from the system's cache of it, as a rule), so nothing the program sees changes.
void give_back_file_pages();

// The size of a page of memory.
std::size_t page_size();
// Whether [begin, end) lies in a read-only part of a loaded program file (the executable or a
// library) that the file itself holds: such pages are never written, and one dropped is read from
// the file again at the next touch.
bool in_read_only_program_file(const void* begin, const void* end);

enum class PageAdvice {
    as_touched,  // bring in only the page touched, not its neighbours
    drop,        // let go of the pages now
};
// Advice for whole pages [begin, begin + size) of a program file.
void advise_pages(const void* begin, std::size_t size, PageAdvice advice);

}  // namespace platform
