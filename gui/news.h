// News from another thread for the main loop: a task handed over from any thread, run on the main
// loop between handlers, as a file saved is. A box up meanwhile keeps it until it closes.
#pragma once

#include <functional>

union SDL_Event;

namespace gui {

// Runs `task` on the main loop, once, after what is being handled; callable from any thread.
void post_news(std::function<void()> task);

// For the door and the loops (event.cpp, application.cpp, boxes.cpp): whether `event` brings news,
// the news run, and news kept back by a box handed on again.
bool is_news(const SDL_Event& event);
void deliver_news();
void requeue_news();

}  // namespace gui
