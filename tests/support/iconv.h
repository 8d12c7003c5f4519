// glibc's own converters, as the tests hold the game's CP932 table and its conversions to them.
#pragma once

#if __has_include(<iconv.h>)
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

inline constexpr bool have_iconv = true;

// One direction of conversion, with the game's rules for what the converter rejects: on an
// invalid sequence bad(out, rest) appends a replacement and returns how many bytes to skip; an
// unfinished sequence at the end is dropped.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    template <typename OnInvalid>
    std::string convert(std::string_view in, OnInvalid bad) const {
        std::string out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        std::string chunk(in.size() * 4 + 16, '\0');
        while (src_left > 0) {
            char* dst = chunk.data();
            std::size_t dst_left = chunk.size();
            const std::size_t r = iconv(m_cd, &src, &src_left, &dst, &dst_left);
            out.append(chunk.data(), chunk.size() - dst_left);
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            if (errno != EILSEQ) break;
            const std::size_t skip = std::min(bad(out, std::string_view(src, src_left)), src_left);
            src += skip;
            src_left -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

    // The converter's own answer for the whole of `in`: what it wrote, and whether it took all of
    // it without complaint.
    std::string whole(std::string_view in, bool& took_all) const {
        bool bad = false;
        std::string out = convert(in, [&](std::string&, std::string_view) {
            bad = true;
            return in.size();
        });
        took_all = !bad;
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace test_support
#else
namespace test_support {
inline constexpr bool have_iconv = false;
}
#endif
