// The news: the tasks in a queue of their own, one event of the program's own to wake the loop.
#include "gui/news.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <utility>

namespace gui {

namespace {

std::uint32_t news_event_type() {
    static const std::uint32_t type = SDL_RegisterEvents(1);
    return type;
}

std::mutex g_mutex;
std::deque<std::function<void()>> g_tasks;

}  // namespace

void post_news(std::function<void()> task) {
    {
        std::lock_guard lock(g_mutex);
        g_tasks.push_back(std::move(task));
    }
    requeue_news();
}

bool is_news(const SDL_Event& event) { return event.type == news_event_type(); }

void deliver_news() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(g_mutex);
            if (g_tasks.empty()) return;
            task = std::move(g_tasks.front());
            g_tasks.pop_front();
        }
        task();
    }
}

void requeue_news() {
    SDL_Event event{};
    event.type = news_event_type();
    SDL_PushEvent(&event);
}

}  // namespace gui
