// The history: the lines she has said since the game started, newest last, for the player to read
// again one at a time. Text only, for this run: nothing is written, and it holds at most `capacity`
// lines, the oldest let go first.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "app/library.h"
#include "game/game.h"

namespace app {

// One line she said: where it stands ("talk1:3"), its rows as the script has them (Shift-JIS) and
// as the player read them in the edition, and whether the script was a built-in one.
struct SaidLine {
    std::string where;
    std::vector<std::string> rows;
    std::vector<std::string> shown;
    bool builtin = false;
};

// The line a reveal shows, read through `library` as the player reads it.
SaidLine said_line(const Library& library, const game::Effect& reveal);

class History {
public:
    static constexpr std::size_t capacity = 200;

    // Adds the newest line; past the capacity the oldest goes.
    void add(SaidLine line);
    std::size_t size() const { return m_lines.size(); }
    // Line `i`, 0 the oldest.
    const SaidLine& line(std::size_t i) const { return m_lines[i]; }

    // Whether the player is reading it, and which line is shown then.
    bool is_open() const { return m_open; }
    std::size_t at() const { return m_at; }
    const SaidLine& shown() const { return m_lines[m_at]; }

    // What a move did: the line shown changed, it stayed (already at the end it moved towards),
    // or the history closed.
    enum class Move { moved, stayed, closed };
    // Opens on the newest line; false, and nothing opens, while there is none.
    bool open();
    // One line older; the oldest stays.
    Move older();
    // One line newer; at the newest it stays, or with `close_past_newest` it closes.
    Move newer(bool close_past_newest);
    void close() { m_open = false; }

private:
    std::deque<SaidLine> m_lines;
    bool m_open = false;
    std::size_t m_at = 0;
};

}  // namespace app
