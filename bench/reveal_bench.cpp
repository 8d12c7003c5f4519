// The reveal and the script start, timed on the real game under SDL's dummy video driver, driven
// through the game's inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/check.h"
#include "app/form.h"
#include "app/startup.h"
#include "content/resources.h"
#include "gui/application.h"
#include "gui/bitmap.h"
#include "gui/resources.h"
#include "gui/text.h"
#include "script/linebuffer.h"
#include "tests/support/ssip.h"

namespace {

constexpr int reveal_pause_ms = 6;

// A three-row line of the dialogue as the scripts write it (about 60 bytes of text): a picture, 「 in the first row, so
// the later rows are indented; rows 4 to 8 then take one step each for their indentation.
std::string three_row_line() {
    return gui::sjis("ch001「わあっ、ほんとに？kg0ヌガロールはね、kg0いちばん好きなの！」");
}

// A line of 400 steps: eight rows of fifty double-byte characters.
std::string long_line() {
    std::string row;
    for (int i = 0; i < 50; ++i) row += gui::sjis("あ");
    std::string line = row;
    for (int r = 1; r < 8; ++r) line += "kg0" + row;
    return line;
}

// The game in a working directory of its own: the shipped character pictures in files/, scripts
// dropped into text/.
class Stage {
public:
    Stage() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_dir = std::filesystem::temp_directory_path() / ("nugaroll-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "text");
        std::filesystem::create_directories(m_dir / "files");
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(NUGAROLL_SOURCE_DIR) / "files"))
            std::filesystem::copy_file(entry.path(), m_dir / "files" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(m_dir);

        auto& app = gui::Application::instance();
        app.box_presenter = [this](gui::BoxKind, const std::string&, const std::string& text) { m_error = text; };
        app.sleeper = [](int) {};
        form = app::start_up();
        form->view.form.show();
        app.settle();
        // The main screen, then the message state with the character shown.
        send({game::Input::Kind::advance});
        write_script("lines", gui::sjis("ch001「はじめまして」"));
        send({game::Input::Kind::trying, 0, "lines", 1});
    }
    ~Stage() {
        gui::Application::instance().set_main_window(nullptr);
        form.reset();
        std::filesystem::remove_all(m_dir);
    }

    void send(const game::Input& input) {
        auto& app = gui::Application::instance();
        app.guard([&] { form->send(input); });
        app.settle();
    }

    // Plays `line` as an advance: a script of the line many times over is started when the line
    // changes or its lines run out, and each play is one click, its reveal run by the main loop.
    void play_line(const std::string& line) {
        if (line != m_line || form->core.state().mesline >= lines_per_script) {
            std::string text;
            for (int i = 0; i < lines_per_script; ++i) text += line + "\r\n";
            write_script("lines", text + "end");
            m_line = line;
            auto& app = gui::Application::instance();
            const auto sleeper = app.sleeper;
            app.sleeper = [](int) {};
            send({game::Input::Kind::trying, 0, "lines", 1});
            app.sleeper = sleeper;
        }
        send({game::Input::Kind::advance});
    }

    void write_script(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / "text" / (name + ".txt"), std::ios::binary | std::ios::trunc) << text;
    }

    const std::string& error() const { return m_error; }

    std::unique_ptr<TForm1> form;

private:
    static constexpr int lines_per_script = 1000;
    std::filesystem::path m_dir;
    std::string m_error;
    std::string m_line;
};

Stage& stage() {
    static Stage s;
    return s;
}

void no_sleep(int) {}

// The texts the reveal of a line sets on Meswin, one per step.
std::vector<std::string> step_texts(const std::string& line) {
    auto& app = gui::Application::instance();
    stage().play_line(line);  // the script of the line started
    std::vector<std::string> texts;
    app.sleeper = [&](int) { texts.push_back(stage().form->view.Meswin.caption()); };
    stage().play_line(line);
    app.sleeper = no_sleep;
    return texts;
}

// One reveal step without its pause: the eight-row text set on Meswin, the pending events
// handled, the window repainted into its back buffer and presented.
void BM_RevealStep(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::vector<std::string> texts = step_texts(three_row_line());
    TForm1& form = *stage().form;
    std::size_t i = 0;
    for (auto _ : state) {
        form.view.Meswin.set_caption(texts[i]);
        app.processmessages();
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    state.counters["steps"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_RevealStep);

// The same step with the window drawn at scale 2 (1200 x 840, the text by the 26 px face).
void BM_RevealStepAtScale2(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::vector<std::string> texts = step_texts(three_row_line());
    TForm1& form = *stage().form;
    form.view.form.set_scale(2);
    app.processmessages();
    std::size_t i = 0;
    for (auto _ : state) {
        form.view.Meswin.set_caption(texts[i]);
        app.processmessages();
        i = i + 1 == texts.size() ? 0 : i + 1;
    }
    form.view.form.set_scale(1);
    app.processmessages();
    state.counters["steps"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_RevealStepAtScale2);

// A whole advance of the three-row line, a click through the game with the pause taken out: its
// time divided by its steps is a step as the interpreter makes it, the line's own work included.
void BM_ClickmesLineNoSleep(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::string line = three_row_line();
    const double steps = static_cast<double>(step_texts(line).size());
    app.sleeper = no_sleep;
    for (auto _ : state) stage().play_line(line);
    state.counters["steps"] = steps;
}
BENCHMARK(BM_ClickmesLineNoSleep);

// The same advance with speech on, against a speech service of the bench's own in this process:
// each click cancels what is said and the line is handed to the speaker's thread as its reveal
// begins. Its cost is CPU time, the speaker's thread included and the service's left out: on a
// shared machine of two cores the wall time of three threads that wake each other is the load's.
void BM_ClickmesLineSpeaking(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::string line = three_row_line();
    const double steps = static_cast<double>(step_texts(line).size());
    // One service for every run of the benchmark: the game keeps its connection between them.
    static test_support::SpeechService service(std::filesystem::temp_directory_path() /
                                               ("nugaroll-bench-" + std::to_string(::getpid()) + ".sock"));
    setenv("SPEECHD_ADDRESS", service.address().c_str(), 1);
    TForm1& form = *stage().form;
    form.narrator.set_speaking(true);
    app.sleeper = no_sleep;
    stage().play_line(line);
    const auto spoken = [](const std::vector<std::string>& r) {
        return std::any_of(r.begin(), r.end(), [](const std::string& e) { return e.starts_with("speak "); });
    };
    if (!service.wait_for(spoken, std::chrono::seconds(10)))
        state.SkipWithError("the game never spoke to the stand-in service");
    const double service_start = service.cpu_ns();
    for (auto _ : state) stage().play_line(line);
    form.narrator.set_speaking(false);
    state.counters["steps"] = steps;
    // The stand-in's own work, in the CPU time of the process, is not the game's.
    state.counters["service_cpu_ns"] =
        benchmark::Counter(service.cpu_ns() - service_start, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClickmesLineSpeaking);

// The same advance with the game's own pause, start to finish.
void BM_RevealLine(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::string line = three_row_line();
    const double steps = static_cast<double>(step_texts(line).size());
    app.sleeper = nullptr;
    for (auto _ : state) stage().play_line(line);
    app.sleeper = no_sleep;
    state.counters["steps"] = steps;
    state.counters["floor_ms"] = steps * reveal_pause_ms;
    state.counters["line_bytes"] = static_cast<double>(line.size());
}
BENCHMARK(BM_RevealLine)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

// The pace of a line of 400 steps with the game's own pauses: each step is put on the screen, then
// the full pause follows. Beside it, a step's own work (the same line played with the pauses taken
// out, the fastest of five), so that the floor is steps x (pause + step).
void BM_RevealLongLine(benchmark::State& state) {
    auto& app = gui::Application::instance();
    const std::string line = long_line();
    const double steps = static_cast<double>(step_texts(line).size());
    app.sleeper = no_sleep;
    double step_ms = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        stage().play_line(line);
        step_ms = std::min(step_ms,
                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                               steps);
    }
    app.sleeper = nullptr;
    for (auto _ : state) stage().play_line(line);
    app.sleeper = no_sleep;
    state.counters["steps"] = steps;
    state.counters["step_ms"] = step_ms;
    state.counters["floor_ms"] = steps * (reveal_pause_ms + step_ms);
}
BENCHMARK(BM_RevealLongLine)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A script start: the slots emptied, the message window placed, the script loaded, its page
// headers scanned, and the first line shown (its reveal without the pauses).
void start_script(benchmark::State& state, const std::string& name, std::int32_t story, std::int32_t flag2) {
    auto& app = gui::Application::instance();
    app.sleeper = no_sleep;
    for (auto _ : state) stage().send({game::Input::Kind::trying, 0, name, story, {{2, flag2}}});
    if (!stage().error().empty()) state.SkipWithError(gui::to_utf8(stage().error()).c_str());
}

// The largest built-in script.
void BM_ScriptStartBuiltin(benchmark::State& state) {
    std::string largest;
    std::size_t size = 0;
    for (const gui::Resource& r : content::builtin_resources()) {
        const auto n = static_cast<std::size_t>(r.end - r.begin);
        if (std::string_view(r.type) == "TEXT" && n > size) {
            size = n;
            largest = r.name;
        }
    }
    start_script(state, largest, 1, 1);
    state.SetLabel(largest);
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ScriptStartBuiltin);

// An override script at the line buffer's limit: the largest built-in script repeated, page
// headers and all, up to exactly the limit.
std::string override_at_limit() {
    const auto data = gui::find_resource("TEXT", "talk1");
    const std::string unit = std::string(reinterpret_cast<const char*>(data.data()), data.size()) + "\r\n";
    std::string text;
    while (text.size() + unit.size() <= LineBuffer::max_text) text += unit;
    text += "//";
    text.resize(LineBuffer::max_text, '-');
    return text;
}

void BM_ScriptStartOverrideLimit(benchmark::State& state) {
    stage();  // the built-in resources
    const std::string text = override_at_limit();
    stage().write_script("limit", text);
    start_script(state, "limit", 1, 1);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ScriptStartOverrideLimit)->Unit(benchmark::kMillisecond);

// What --check does with an override script at the line buffer's limit: every line and every way
// through it, its pictures looked for and its rows measured in the game's face.
void BM_CheckOverrideLimit(benchmark::State& state) {
    Stage& on = stage();  // the built-in resources, and a working folder with files/
    const std::string text = override_at_limit();
    on.write_script("checked", text);
    const std::vector<std::string> paths{"text/checked.txt"};
    for (auto _ : state) {
        std::string out, note;
        const CheckTotals totals = check_scripts(paths, out, note);
        benchmark::DoNotOptimize(totals.errors);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckOverrideLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
