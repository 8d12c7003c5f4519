// Writes the game's CP932 table (base/cp932.h) as C++ source, read from glibc's own CP932
// converter: what each byte and each pair of bytes decodes to, and the bytes each Unicode code
// point encodes to, the converter's choice where several byte sequences decode to one code point.
// Every build of the game, on any system, then reads and writes Shift-JIS as glibc does.
//
// Usage: cp932-table <output file>. Built and run by the build on the build machine; a build for
// another system takes the file a native build wrote, or builds this with the build machine's
// compiler (see base/ in CMakeLists.txt).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef __GLIBC__
#error "The CP932 table is read from glibc's converter: build this where the C library is glibc"
#endif
#include <iconv.h>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "cp932-table: " << why << '\n';
    std::exit(1);
}

// One call of the converter on a whole input: what it wrote, how much input it took, and how it
// stopped (0 when it took everything, else errno).
struct Result {
    std::string out;
    std::size_t taken = 0;
    int error = 0;
};

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) fail(std::string("no converter from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Result operator()(const std::string& in) const {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buffer[64];
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        Result r;
        if (iconv(m_cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) r.error = errno;
        r.out.assign(buffer, sizeof buffer - room);
        r.taken = in.size() - left;
        return r;
    }

private:
    iconv_t m_cd;
};

// The one code point of a UTF-32LE text, or none.
std::optional<char32_t> code_point(const std::string& utf32) {
    if (utf32.size() != 4) return std::nullopt;
    char32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<unsigned char>(utf32[static_cast<std::size_t>(i)]);
    return c;
}

constexpr char32_t no_character = 0xFFFF;  // the markers of base/cp932.h
constexpr char32_t lead_byte = 0xFFFE;
constexpr int first_trail = 0x40, last_trail = 0xFC;

std::string hex(unsigned value) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04X", value);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: cp932-table <output file>");
    const Converter decode("UTF-32LE", "CP932");
    const Converter encode("CP932", "UTF-32LE");

    // Each byte alone: a character, the start of a longer one (the input ends too soon), or none.
    std::vector<char32_t> single(256);
    std::vector<int> leads;
    for (int b = 0; b < 256; ++b) {
        const Result r = decode(std::string(1, static_cast<char>(b)));
        const auto c = code_point(r.out);
        if (r.error == 0 && c && *c < lead_byte) {
            single[static_cast<std::size_t>(b)] = *c;
        } else if (r.error == EINVAL && r.out.empty()) {
            single[static_cast<std::size_t>(b)] = lead_byte;
            leads.push_back(b);
        } else if (r.error == EILSEQ && r.out.empty()) {
            single[static_cast<std::size_t>(b)] = no_character;
        } else {
            fail("byte " + hex(static_cast<unsigned>(b)) + " decodes to no one character");
        }
    }

    // Each pair of bytes: a lead byte and its trail make one character, or the lead is no
    // character at all; a byte that is not a lead is read alone whatever follows it.
    std::vector<std::vector<char32_t>> pairs(leads.size(), std::vector<char32_t>(last_trail - first_trail + 1, 0));
    for (int b = 0; b < 256; ++b) {
        for (int t = 0; t < 256; ++t) {
            const std::string in{static_cast<char>(b), static_cast<char>(t)};
            const Result r = decode(in);
            const char32_t alone = single[static_cast<std::size_t>(b)];
            if (alone == no_character) {
                if (r.error != EILSEQ || r.taken != 0) fail("an invalid byte is read differently before " + hex(t));
                continue;
            }
            if (alone != lead_byte) {
                if (r.taken < 1 || code_point(r.out.substr(0, 4)) != alone)
                    fail("byte " + hex(static_cast<unsigned>(b)) + " is read differently before another");
                continue;
            }
            const std::size_t row = static_cast<std::size_t>(std::find(leads.begin(), leads.end(), b) - leads.begin());
            if (r.error == EILSEQ && r.taken == 0) continue;
            const auto c = code_point(r.out);
            if (r.error != 0 || r.taken != 2 || !c || *c == 0 || *c >= lead_byte || t < first_trail || t > last_trail)
                fail("pair " + hex(static_cast<unsigned>(b << 8 | t)) + " is outside the table's shape");
            pairs[row][static_cast<std::size_t>(t - first_trail)] = *c;
        }
    }

    // Each code point: the bytes the converter writes for it, all of them in the Basic Multilingual
    // Plane; beyond it, none, but for those the converter drops without a word (the tag characters),
    // kept as ranges.
    std::vector<std::pair<char32_t, unsigned>> encodings;
    std::vector<std::pair<char32_t, char32_t>> dropped;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        std::string in(4, '\0');
        for (std::size_t i = 0; i < 4; ++i) in[i] = static_cast<char>(c >> (8 * i) & 0xFF);
        const Result r = encode(in);
        if (r.error == EILSEQ && r.out.empty()) continue;
        if (r.error == 0 && r.out.empty()) {
            if (!dropped.empty() && dropped.back().second + 1 == c)
                dropped.back().second = c;
            else
                dropped.emplace_back(c, c);
            continue;
        }
        if (r.error != 0 || r.out.size() > 2 || c > 0xFFFF) fail("code point " + hex(c) + " encodes oddly");
        unsigned bytes = 0;
        for (const char b : r.out) bytes = bytes << 8 | static_cast<unsigned char>(b);
        if (r.out.size() == 2 && bytes < 0x100) fail("code point " + hex(c) + " encodes to a pair below 0x100");
        encodings.emplace_back(c, bytes);
    }

    std::ostringstream out;
    out << "// Written by tools/cp932-table from glibc's CP932 converter: do not edit.\n"
           "#include \"base/cp932.h\"\n\n"
           "namespace base::cp932_table {\n\n";
    out << "extern const std::uint16_t single[256] = {";
    for (std::size_t b = 0; b < 256; ++b) out << (b % 8 ? " " : "\n    ") << hex(single[b]) << ',';
    out << "\n};\n\n";
    out << "extern const std::uint8_t lead_rows[256] = {";
    for (int b = 0; b < 256; ++b) {
        const auto it = std::find(leads.begin(), leads.end(), b);
        out << (b % 16 ? " " : "\n    ") << (it == leads.end() ? 0 : it - leads.begin()) << ',';
    }
    out << "\n};\n\n";
    out << "extern const std::uint16_t pairs[" << leads.size() << "][" << (last_trail - first_trail + 1) << "] = {\n";
    for (std::size_t row = 0; row < leads.size(); ++row) {
        out << "    {  // lead " << hex(static_cast<unsigned>(leads[row]));
        for (std::size_t t = 0; t < pairs[row].size(); ++t)
            out << (t % 8 ? " " : "\n        ") << hex(pairs[row][t]) << ',';
        out << "\n    },\n";
    }
    out << "};\n\n";
    out << "extern const Encoding encodings[" << encodings.size() << "] = {";
    for (std::size_t i = 0; i < encodings.size(); ++i)
        out << (i % 4 ? " " : "\n    ") << '{' << hex(encodings[i].first) << ", " << hex(encodings[i].second) << "},";
    out << "\n};\n\n"
           "extern const std::size_t encoding_count = "
        << encodings.size() << ";\n\n";
    out << "extern const Dropped dropped[" << std::max<std::size_t>(dropped.size(), 1) << "] = {";
    for (const auto& [first, last] : dropped) out << "\n    {" << hex(first) << ", " << hex(last) << "},";
    out << "\n};\n\nextern const std::size_t dropped_count = " << dropped.size()
        << ";\n\n}  // namespace base::cp932_table\n";

    const std::string path = argv[1];
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot write " + path);
    return 0;
}
