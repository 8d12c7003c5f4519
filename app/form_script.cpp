// Playing a script: its start (source and entry line), each advance as the line reader decides it,
// and the reveal of its text.
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "app/form.h"
#include "app/paths.h"
#include "gui/application.h"
#include "gui/files.h"
#include "gui/resources.h"
#include "script/bytes.h"
#include "script/entry.h"
#include "script/error.h"

namespace {

// The busy mark is released however the advance ends: an error in the middle of a line must not
// leave the game deaf to clicks.
class BusyMark {
public:
    explicit BusyMark(std::int32_t& mark) : m_mark(mark) { m_mark = 1; }
    ~BusyMark() { m_mark = 0; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::int32_t& m_mark;
};

}  // namespace

void TForm1::messagestart() {
    clearcommand();
    mesmodeon();
    load_script();
    const script::Entry entry = script::entry_line(Memo1, story, flag);
    if (entry.line != 0) mesline = entry.line;
    if (!entry.error.empty()) throw script::Error(entry.error);
    clickmes();
}

// The script's source: an override file in text/, else the built-in one.
void TForm1::load_script() {
    // The game spells the override ".\text\" + name + ".txt": the folder text in the working
    // directory, else in the player's data folder.
    const std::string path = data_path("text/" + storyname + ".txt");
    if (gui::file_exists(path)) {
        gui::FileBytes text = gui::read_file(path, LineBuffer::max_text + 1);
        Memo1.load(std::move(text.data), text.size);
    } else {
        const auto data = gui::find_resource("TEXT", storyname);
        Memo1.load(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    storyloaded = true;
}

void TForm1::readstory(std::string& line) { line = script::line_at(Memo1, storyloaded, mesline); }

void TForm1::clickmes() {
    if (gamemode != Gamemode::mes || mesbusy != 0) return;

    const Running advancing(*this, false);
    selectmode = Selectmode::none;
    BusyMark busy(mesbusy);
    Pagecursor.hide();

    const script::Advance advance = script::read_advance(Memo1, {storyloaded, mesline, story, flag});
    const bool ended = apply(advance.actions);
    reveal(advance.text);

    if (!ended && selectmode != Selectmode::sentaku) Pagecursor.show();
    if (ended) mesline = 0;
}

// Does what the reader decided, in its order, up to an error; whether the script ended.
bool TForm1::apply(const std::vector<script::Action>& actions) {
    using Kind = script::Action::Kind;
    // The picture files read for the line being read: a line may name the same picture many times,
    // and reads its file once (see show_pictures). Each new line reads its files again.
    std::set<std::string> read;
    bool ended = false;
    for (auto a = actions.begin(); a != actions.end(); ++a) {
        switch (a->kind) {
        case Kind::read:
            mesline = a->number;
            read.clear();
            break;
        case Kind::jump: mesline = a->number; break;
        case Kind::picture:
        case Kind::hide: {
            auto end = a;
            while (end != actions.end() && (end->kind == Kind::picture || end->kind == Kind::hide)) ++end;
            show_pictures({a, end}, read);
            a = std::prev(end);
            break;
        }
        case Kind::place: place = a->number; break;
        case Kind::story: story = a->number; break;
        case Kind::flag: flag[static_cast<std::size_t>(a->number)] = a->value; break;
        case Kind::choice:
            comtext[static_cast<std::size_t>(a->number)] = a->text;
            comid[static_cast<std::size_t>(a->number)] = a->value;
            break;
        case Kind::offer:
            selectmode = Selectmode::sentaku;
            showcommand();
            break;
        case Kind::demo:
            storyname = a->text;
            Meswin.set_caption("");
            mesline = 0;
            break;
        case Kind::endcl: Meswin.set_caption(""); [[fallthrough]];
        case Kind::end:
            ended = true;
            mesmodeoff();
            break;
        case Kind::fail: throw script::Error(a->text);
        }
    }
    return ended;
}

// A run of picture and hide commands. Each picture named is read from its file where it stands, so
// that a missing or broken one stops the line there with its own error and what was named before
// it shown. Only the last one named stays shown, so only that one is kept beside the character's
// own: a line naming 800 distinct pictures of 640 × 480 would otherwise hold a gigabyte at once.
void TForm1::show_pictures(std::span<const script::Action> run, std::set<std::string>& read) {
    // The name is five bytes of the script: "files/" + name + ".bmp" cannot leave files/, so a
    // code may name a folder, with "\\" read as "/" as the scripts were written to.
    std::vector<std::string> paths;  // by action; empty for a hide
    std::string last;                // the run's last picture
    for (const script::Action& a : run) {
        const bool picture = a.kind == script::Action::Kind::picture;
        paths.push_back(picture ? data_path("files/" + bytes::with_slashes(a.text) + ".bmp") : std::string());
        if (picture) last = paths.back();
    }
    std::optional<gui::DecodingRun> decoding;
    if (std::count_if(paths.begin(), paths.end(), [](const std::string& p) { return !p.empty(); }) > 1)
        decoding.emplace();
    std::string named, held;  // the picture named last, and the one the character holds
    gui::Bitmap kept;         // the run's last picture, once read
    // The character takes the picture named last. One read before in the line but let go since is
    // read again; that happens only before a picture not read yet, which may stop the line with
    // the one named before it shown.
    auto settle = [&] {
        if (named == held) return;
        if (named == last && !kept.empty())
            Chara.set_picture(kept);
        else
            Chara.load_file(named);
        held = named;
    };
    for (const std::string& path : paths) {
        if (path.empty()) {
            Chara.hide();
            continue;
        }
        if (!read.contains(path)) {
            settle();
            Chara.load_file(path);
            read.insert(path);
            held = path;
            if (path == last) kept = Chara.picture();
        }
        named = path;
        Chara.show();
    }
    settle();
}

// The reveal: two bytes a step, the whole eight-row text set each time, pending events handled,
// then a pause.
void TForm1::reveal(const std::array<std::string, script::Advance::rows>& text) {
    auto& app = gui::Application::instance();
    std::array<std::string, script::Advance::rows> shown;
    std::string caption;
    // A request to close the window ends the reveal at once: the game is over.
    for (std::size_t i = 0; i < shown.size() && !app.terminated(); ++i) {
        for (std::size_t at = 0; at < text[i].size() && !app.terminated(); at += 2) {
            shown[i].append(text[i], at, 2);
            caption.clear();
            for (std::size_t r = 0; r < shown.size(); ++r) {
                if (r > 0) caption += "\r\n";
                caption += shown[r];
            }
            Meswin.set_caption(caption);
            app.processmessages();
            app.sleep(6);
        }
    }
}
