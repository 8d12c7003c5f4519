// The history of her lines and the player's place in it.
#include "app/history.h"

#include <utility>

namespace app {

SaidLine said_line(const Library& library, const game::Effect& reveal) {
    return {reveal.text, reveal.rows, library.shown_rows(reveal), library.builtin_script()};
}

void History::add(SaidLine line) {
    m_lines.push_back(std::move(line));
    if (m_lines.size() > capacity) {
        m_lines.pop_front();
        // The line being read stays the one shown.
        if (m_open && m_at > 0) --m_at;
    }
}

bool History::open() {
    if (m_lines.empty()) return false;
    m_open = true;
    m_at = m_lines.size() - 1;
    return true;
}

History::Move History::older() {
    if (!m_open) return Move::closed;
    if (m_at == 0) return Move::stayed;
    --m_at;
    return Move::moved;
}

History::Move History::newer(bool close_past_newest) {
    if (!m_open) return Move::closed;
    if (m_at + 1 < m_lines.size()) {
        ++m_at;
        return Move::moved;
    }
    if (!close_past_newest) return Move::stayed;
    m_open = false;
    return Move::closed;
}

}  // namespace app
