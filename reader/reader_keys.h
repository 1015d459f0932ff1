// What the reader's keys do, as one table: DOS key codes in, actions out.
#pragma once

#include <optional>

#include "pc/keys.h"

namespace zineread {

enum class Action {
    line_up,
    line_down,
    page_up,
    page_down,
    top,
    bottom,
    search,       // asks for the text to find
    search_next,  // the next match of the last text, or asks for one
    back,
};

struct KeyAction {
    pc::Key key;
    Action action;
};

constexpr KeyAction key_actions[] = {
    {pc::key::up, Action::line_up},
    {pc::key::down, Action::line_down},
    {pc::key::pgup, Action::page_up},
    {pc::key::pgdn, Action::page_down},
    {pc::key::space, Action::page_down},
    {pc::key::home, Action::top},
    {pc::key::end, Action::bottom},
    {'/', Action::search},
    {pc::key::f3, Action::search_next},
    {'n', Action::search_next},
    {'N', Action::search_next},
    {pc::key::esc, Action::back},
    {'q', Action::back},
    {'Q', Action::back},
};

constexpr std::optional<Action> action_of(pc::Key key) {
    for (const KeyAction& k : key_actions)
        if (k.key == key) return k.action;
    return std::nullopt;
}

// Rows a notch of the mouse wheel scrolls.
constexpr int wheel_rows = 3;

}  // namespace zineread
