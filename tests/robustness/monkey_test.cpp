// Fixed pseudo-random scripts through the monkey: every program, on valid, poked and raw files,
// must survive a few hundred steps of keys, mouse and idle time. And the monkey itself must catch
// a program that spins without waiting or leaves the cursor off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "program_monkey.h"

namespace {

enum class Files { valid, poked, raw };

struct Case {
    const char* name;
    monkey::Program program;
    Files files;
    std::uint32_t seed;
    int box = 0, line = 0;  // the builder: the navigator entry the script starts in
};

// Script steps in the monkey's encoding.
void named_key(std::vector<std::uint8_t>& in, pc::Key k, int times = 1) {
    const auto& keys = monkey::named_keys();
    const auto at = std::find(keys.begin(), keys.end(), k) - keys.begin();
    for (int i = 0; i < times; ++i) in.insert(in.end(), {4, static_cast<std::uint8_t>(at)});
}
void tap(std::vector<std::uint8_t>& in, int column, int row, int button) {
    in.insert(in.end(), {11, 5, 10, static_cast<std::uint8_t>(column),
                         static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(button - 1)});
}

// Past each program's first screen, into the part the script is to wander through.
void prelude(std::vector<std::uint8_t>& in, const Case& c) {
    switch (c.program) {
        case monkey::Program::runtime:
            named_key(in, pc::key::enter);
            break;
        case monkey::Program::builder:
            named_key(in, pc::key::space);
            named_key(in, pc::key::pgdn, c.box);
            named_key(in, pc::key::down, c.line);
            named_key(in, pc::key::enter);
            break;
        case monkey::Program::painter:
            tap(in, 40, 12, 1);  // leaves the introduction
            tap(in, 70, 22, 2);  // closes the selection menu
            break;
    }
}

// A monkey input: the program, its files and `steps` random script bytes.
std::vector<std::uint8_t> generated_input(const Case& c, int steps) {
    std::mt19937 random(c.seed);
    const auto next = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
    std::vector<std::uint8_t> in{static_cast<std::uint8_t>(c.program),
                                 static_cast<std::uint8_t>(next() & ~0x06),  // a mouse
                                 next()};
    for (int doc = 0; doc < 2; ++doc) {
        switch (c.files) {
            case Files::valid:
                in.insert(in.end(), {0x11, 0, 0});
                break;
            case Files::poked:
                in.insert(in.end(), {0x11, 5});
                for (int i = 0; i < 5 * 3; ++i) in.push_back(next() | 0x80);
                in.push_back(5);
                for (int i = 0; i < 5 * 3; ++i) in.push_back(next());
                break;
            case Files::raw:
                in.insert(in.end(), {7, 0x40, 0x06});  // 1600 raw bytes
                for (int i = 0; i < 0x640; ++i) in.push_back(next());
                break;
        }
    }
    for (int background = 0; background < 2; ++background) {
        in.insert(in.end(), {1, next(), next(), 3});
        for (int i = 0; i < 9; ++i) in.push_back(next());
    }
    in.push_back(next());  // the painter's argument
    prelude(in, c);
    // The script, step by step, without Esc: the programs leave on Esc within a few steps, and
    // the scripts are to wander through them. The builder gets a frequent F10 instead, which ends
    // an editor and gives the navigator back.
    const auto not_esc = [&] {
        std::uint8_t b = next();
        return b == pc::key::esc ? std::uint8_t{'e'} : b;
    };
    const auto& named = monkey::named_keys();
    for (int i = 0; i < steps; ++i) {
        if (c.program == monkey::Program::builder && random() % 25 == 0) {
            named_key(in, pc::key::f10);
            continue;
        }
        const std::uint8_t op = next() & 0x0F;
        in.push_back(op);
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 11:
            case 15:
                in.push_back(not_esc());
                break;
            case 4:
            case 5:
            case 6: {
                std::uint8_t k = next();
                if (named[k % named.size()] == pc::key::esc) ++k;
                in.push_back(k);
                break;
            }
            case 7:
            case 12:
                in.insert(in.end(), {next(), next()});
                break;
            case 8:
            case 9:
            case 10:
                in.insert(in.end(), {next(), next(), next()});
                break;
            case 13:
                in.push_back(3);  // four characters
                for (int k = 0; k < 4; ++k) in.push_back(not_esc());
                break;
            default:
                in.back() = 0x1E;  // Enter
        }
    }
    return in;
}

class Monkey : public testing::TestWithParam<Case> {};

TEST_P(Monkey, SurvivesAFixedScript) {
    const auto input = generated_input(GetParam(), 300);
    const auto outcome = monkey::run_monkey(input);
    EXPECT_EQ(outcome.fault, "");
    // The script reached the program: it did not stop at its first screen.
    EXPECT_LT(outcome.steps_left, outcome.steps - 20);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Monkey,
    testing::Values(Case{"runtime_valid", monkey::Program::runtime, Files::valid, 1},
                    Case{"runtime_poked", monkey::Program::runtime, Files::poked, 2},
                    Case{"runtime_raw", monkey::Program::runtime, Files::raw, 3},
                    Case{"builder_help", monkey::Program::builder, Files::valid, 4, 0, 1},
                    Case{"builder_intro", monkey::Program::builder, Files::poked, 5, 1, 0},
                    Case{"builder_titles", monkey::Program::builder, Files::raw, 6, 1, 3},
                    Case{"builder_lines", monkey::Program::builder, Files::valid, 10, 1, 4},
                    Case{"builder_hues", monkey::Program::builder, Files::poked, 11, 1, 5},
                    Case{"builder_dos_command", monkey::Program::builder, Files::valid, 12, 3, 2},
                    Case{"builder_menu_test", monkey::Program::builder, Files::poked, 13, 3, 1},
                    Case{"builder_reload", monkey::Program::builder, Files::raw, 14, 3, 0},
                    Case{"builder_background", monkey::Program::builder, Files::poked, 15, 3, 5},
                    Case{"painter_valid", monkey::Program::painter, Files::valid, 7},
                    Case{"painter_poked", monkey::Program::painter, Files::poked, 8},
                    Case{"painter_raw", monkey::Program::painter, Files::raw, 9}),
    [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

// The watch on the PC, with stand-in programs that break its rules.
struct Watched : testing::Test {
    pc::ScratchDirectory dir;
    monkey::WatchedPC machine{{.directory = dir.path()}};

    std::string fault_of(const std::function<int()>& program) {
        try {
            pc::run_scripted(program);
        } catch (const monkey::Fault& f) {
            return f.what;
        }
        return {};
    }
};

TEST_F(Watched, CatchesAProgramThatPollsAWaitingKeyForever) {
    machine.press('x').press('y');
    const auto fault = fault_of([&] {
        machine.key_waiting();  // waits once, then a key stays waiting unread
        for (;;) machine.key_waiting();
        return 0;
    });
    EXPECT_NE(fault.find("spins without waiting"), std::string::npos) << fault;
}

TEST_F(Watched, LetsAProgramThatWaitsRunOutOfScript) {
    machine.press('x').idle(30).press('y');
    const auto fault = fault_of([&] {
        for (;;)
            if (machine.key_waiting()) machine.read_key();
        return 0;
    });
    EXPECT_EQ(fault, "");
}

TEST_F(Watched, CatchesAVisibleCursorOffTheScreen) {
    machine.press('x');
    const auto fault = fault_of([&] {
        machine.set_cursor_position(80, 3);
        return machine.read_key();
    });
    EXPECT_NE(fault.find("cursor off the screen"), std::string::npos) << fault;
}

}  // namespace
