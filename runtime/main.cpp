// zinevue: the reader's menu, on the terminal.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "pc/command_line.h"
#include "pc/terminal_pc.h"
#include "zinevue.h"

namespace fs = std::filesystem;

namespace {

// The sample magazine: installed under <prefix>/share/zine/magazine beside <prefix>/bin, or, in a
// build tree, made under <build>/examples/magazine beside <build>/bin.
std::optional<fs::path> find_sample_magazine() {
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return std::nullopt;
    for (const fs::path& folder :
         {bin / ".." / ZINE_DATADIR / "zine" / "magazine", bin / ".." / "examples" / "magazine"}) {
        if (fs::exists(folder / "CFG.MEU", ec)) return folder.lexically_normal();
    }
    return std::nullopt;
}

// A private copy of the sample magazine in a new temporary directory, so the reader's run
// changes nothing installed; removed with this object.
class SampleCopy {
public:
    SampleCopy() = default;
    SampleCopy(const SampleCopy&) = delete;
    SampleCopy& operator=(const SampleCopy&) = delete;
    ~SampleCopy() { remove(); }

    // Idempotent. Called as soon as the program ends, since an end by a signal does not come
    // back to main().
    void remove() {
        std::error_code ec;
        if (!directory_.empty()) fs::remove_all(directory_, ec);
        directory_.clear();
    }

    // Empty when the copy stands in `directory()`; otherwise why not.
    std::optional<std::string> make(const fs::path& sample) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "zinevue-sample-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr)
            return "cannot make a temporary directory for the sample magazine";
        directory_ = pattern;
        fs::copy(sample, directory_, fs::copy_options::recursive, ec);
        if (ec) return "cannot copy the sample magazine: " + ec.message();
        return std::nullopt;
    }
    const fs::path& directory() const { return directory_; }

private:
    fs::path directory_;
};

}  // namespace

int main(int argc, char** argv) {
    pc::CommandLine cli({.name = "zinevue",
                         .operands = "[DIR]",
                         .summary = "Shows the menu of the magazine in DIR (by default the current "
                                    "directory):\nits CFG.MEU, and BACKG.MEU behind it when "
                                    "present.",
                         .max_operands = 1,
                         .details = "See zinevue(1) for the keys, the mouse and the settings."});
    cli.flag("sample", "open a copy of the sample magazine (removed at the end)");
    if (const auto status = cli.parse(argc, argv)) return *status;

    SampleCopy sample_copy;
    if (cli.given("sample")) {
        if (!cli.operands().empty()) return cli.usage_error("--sample takes no DIR");
        const auto sample = find_sample_magazine();
        if (!sample) return cli.fail("the sample magazine is not installed");
        if (const auto error = sample_copy.make(*sample)) return cli.fail(*error);
        if (const auto status = cli.change_directory(sample_copy.directory().string()))
            return *status;
    } else if (!cli.operands().empty()) {
        if (const auto status = cli.change_directory(cli.operands()[0])) return *status;
    }
    return pc::run_on_terminal(cli.name(), [&](pc::PC& pc) {
        struct RemoveCopyAtEnd {
            SampleCopy& copy;
            ~RemoveCopyAtEnd() { copy.remove(); }
        } remove_copy_at_end{sample_copy};
        zinevue::Zinevue program(pc);
        return program.run(argc, argv);
    });
}
