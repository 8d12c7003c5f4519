// The pages of files the program maps: the ones it only read are given back and read the same when
// touched again; the ones it wrote stay as written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/memory.h"

namespace {

// How many of the pages of [data, data + size) are in the program's memory now.
std::size_t pages_present(const std::uint8_t* data, std::size_t size) {
    const std::uintptr_t page = platform::page_size();
    const auto first = reinterpret_cast<std::uintptr_t>(data) / page;
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t present = 0;
    for (std::uintptr_t p = first; p < first + size / page; ++p) {
        std::uint64_t entry = 0;
        if (pread(fd, &entry, sizeof entry, static_cast<off_t>(p * sizeof entry)) == sizeof entry)
            present += entry >> 63;
    }
    close(fd);
    return present;
}

TEST(PlatformMemory, GivesBackThePagesOfAFileOnlyReadAndKeepsTheOnesWritten) {
    const std::size_t page = platform::page_size(), pages = 16, size = pages * page;
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / page);
    const auto path = std::filesystem::temp_directory_path() / ("nugaroll-memory-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), size);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto* read_only = static_cast<std::uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    // A page of its own in a mapping that is read-only again, as text relocated in place is.
    auto* written = static_cast<std::uint8_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    close(fd);
    std::filesystem::remove(path);
    ASSERT_NE(read_only, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    written[3 * page + 5] ^= 0xFF;
    ASSERT_EQ(mprotect(written, size, PROT_READ), 0);
    std::vector<std::uint8_t> expected_written(bytes);
    expected_written[3 * page + 5] ^= 0xFF;
    ASSERT_TRUE(std::equal(read_only, read_only + size, bytes.begin()));  // every page touched
    ASSERT_TRUE(std::equal(written, written + size, expected_written.begin()));
    ASSERT_EQ(pages_present(read_only, size), pages);
    ASSERT_EQ(pages_present(written, size), pages);

    platform::give_back_file_pages();
    EXPECT_EQ(pages_present(read_only, size), 0u);
    EXPECT_EQ(pages_present(written, size), pages);
    // Read again from the file, which is gone from its folder but not from the mappings.
    EXPECT_TRUE(std::equal(read_only, read_only + size, bytes.begin()));
    EXPECT_TRUE(std::equal(written, written + size, expected_written.begin()));
    munmap(read_only, size);
    munmap(written, size);
}

}  // namespace
