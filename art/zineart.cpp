// The command line and the three commands: convert, info, shot.
#include "zineart.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"
#include "art/background.h"
#include "files.h"
#include "pc/command_line.h"
#include "pc/cp437.h"
#include "picture.h"
#include "shot.h"

namespace zineart {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view summary =
    "Converts text-mode art between ANSI (.ans), BIN (.bin), XBin (.xb), code page 437 text\n"
    "(.txt) and menu backgrounds (.MNN, .MEU, .BAK), draws pictures (.png), describes art files\n"
    "and takes screen shots of a magazine.\n"
    "\n"
    "  convert IN OUT  reads IN and writes OUT, formats by the names' endings in any case;\n"
    "                  a SAUCE record is written when IN had one or a field is given\n"
    "  info FILE       names FILE's format, size, colours and SAUCE fields\n"
    "  shot [DIR] OUT  the menu of the magazine in DIR (default .) as zinevue shows it";
constexpr std::string_view details =
    "A BIN file is 80 columns wide unless its SAUCE record or --width says otherwise. A\n"
    "background holds the top-left 80x24 cells of a picture. A .png is drawn by libansilove\n"
    "in the 8-pixel VGA font.";

// A failure that ends the command: the message after "zineart: ", and the exit status.
struct Failure {
    std::string message;
    // 1 is a command that failed; 2, passed for a misused command line, makes run answer through
    // usage_error.
    int status = 1;
};

enum class Kind { art, background, png };
struct FileKind {
    Kind kind;
    art::Format format = art::Format::bin;  // for art
};

std::string lower(std::string_view text) {
    std::string s(text);
    // Only A to Z change, whatever the locale, so the other bytes of a UTF-8 name pass through
    // untouched.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Works from the name, so it also serves for output files that do not exist yet. Throwing on an
// unknown ending is what lets convert and shot reject OUT early.
FileKind kind_of(const fs::path& path) {
    const std::string ext = lower(path.extension().string());
    if (ext == ".mnn" || ext == ".meu" || ext == ".bak") return {Kind::background};
    if (ext == ".png") return {Kind::png};
    if (const auto format = art::format_from_name(path.string())) return {Kind::art, *format};
    throw Failure{"cannot tell the format of '" + path.string() +
                  "' (use .ans, .bin, .xb, .txt, .png, or a background .MNN/.MEU/.BAK)"};
}

// The options each command takes; the others are refused for it.
struct Arguments {
    // A reference: the CommandLine in run must outlive this object.
    const pc::CommandLine& cli;
    std::vector<std::string> positional;  // after the command word
    std::optional<std::string> value(std::string_view name) const { return cli.value(name); }
    bool has(std::string_view name) const { return cli.given(name); }
};

void allow_only(const pc::CommandLine& cli, std::string_view command,
                std::vector<std::string_view> allowed) {
    // An option declared in run has to be listed here too; one left out would be accepted by every
    // command, even those that do not use it.
    for (const std::string_view name :
         {"width", "ice", "blink", "title", "author", "group", "clock", "intro"}) {
        if (cli.given(name) && std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            throw Failure{"option '--" + std::string(name) + "' is not for " + std::string(command),
                          2};
        }
    }
}

// UTF-8 from the command line as code page 437 bytes for a SAUCE field of `width` bytes.
std::string to_cp437(std::string_view utf8, std::string_view field, std::size_t width,
                     std::vector<std::string>& notes) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The high bits of the first byte give the length of the sequence: 0xC3 >> 5 is 6, so two
        // bytes. A continuation byte such as 0xA9 in this place matches no pattern and gives 0,
        // which is refused below, as is a sequence that runs past the end of the text.
        const int length = b < 0x80         ? 1
                           : (b >> 5) == 6  ? 2
                           : (b >> 4) == 14 ? 3
                           : (b >> 3) == 30 ? 4
                                            : 0;
        if (length == 0 || i + length > utf8.size())
            throw Failure{std::string(field) + " is not UTF-8"};
        // Keeps the payload bits of the first byte; the loop then appends six bits per following
        // byte. For é, bytes C3 A9: 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9, which code page
        // 437 holds as 0x82.
        char32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        const auto ch = cp < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(cp))
                                  : pc::unicode_to_cp437(cp);
        // Control codes are refused along with characters that have no counterpart: a tab stays 9,
        // which is below 0x20.
        if (!ch || *ch < 0x20) {
            throw Failure{std::string(field) + " holds a character code page 437 cannot show"};
        }
        out.push_back(static_cast<char>(*ch));
    }
    // Measured after the conversion, when each character is one byte, so é counts once and not
    // twice. A value that is too long is cut with a note and does not end the command.
    if (out.size() > width) {
        notes.push_back(std::string(field) + " cut to its " + std::to_string(width) +
                        " characters");
        out.resize(width);
    }
    return out;
}

// Converts byte by byte; the result can be longer than the input, as 0x82 becomes the two bytes of
// é.
std::string to_utf8(std::string_view cp437) {
    std::string out;
    for (const char c : cp437) out += pc::cp437_to_utf8(static_cast<std::uint8_t>(c));
    return out;
}

// The local date in the form a SAUCE record stores: four digits of year, two of month, two of day,
// without separators.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return date;
}

// Turns read_input's error text into a Failure, so callers need no check of their own.
std::vector<std::uint8_t> read_or_fail(const fs::path& path) {
    std::string error;
    auto bytes = read_input(path, error);
    if (!bytes) throw Failure{error};
    return std::move(*bytes);
}

// A file as a picture, with the notes its reader gave.
art::Artwork load(const fs::path& path, int width, std::vector<std::string>& notes) {
    const FileKind kind = kind_of(path);
    // PNG is for output only, and is refused before the file is opened.
    if (kind.kind == Kind::png) throw Failure{"cannot read pictures ('" + path.string() + "')"};
    const auto bytes = read_or_fail(path);
    if (kind.kind == Kind::background) {
        // `width` plays no part for a background, whose layout is fixed; it only reaches the art
        // reader further down.
        art::Background background = art::read_background(bytes);
        // A short file is accepted: 80 x 24 cells of two bytes make 3840, so one of 3000 bytes
        // gets a note and not a failure.
        if (bytes.size() < art::background_bytes) {
            notes.push_back(path.string() + ": " + std::to_string(bytes.size()) +
                            " bytes; a background has 3840, the rest is blank");
        }
        return art::Artwork{std::move(background.canvas), std::move(background.sauce), {}};
    }
    auto read = art::read_art(kind.format, bytes, {width});
    // An error ends the command, while warnings only join the notes and the picture is still used.
    if (!read.ok()) throw Failure{path.string() + ": " + read.error().describe()};
    for (const auto& w : read.value().warnings)
        notes.push_back(path.string() + ": " + w.describe());
    return std::move(read.value());
}

// Whether the format shows iCE colours only through a SAUCE record.
bool needs_record_for_ice(const FileKind& kind) {
    // The kind has to be tested before the format: for a .png the format field still holds its
    // default, bin, and would otherwise ask for a record.
    return kind.kind == Kind::background ||
           (kind.kind == Kind::art && kind.format == art::Format::bin);
}

// Writes a picture in the format its name says.
void save(const fs::path& path, const art::Canvas& canvas, std::optional<art::Sauce> sauce,
          bool screen, std::vector<std::string>& notes) {
    const FileKind kind = kind_of(path);
    // Applies only when there is no record yet. `sauce` is this function's own copy, so the
    // caller's record stays as it was.
    if (!sauce && canvas.ice && needs_record_for_ice(kind)) {
        sauce = art::Sauce{};
        sauce->date = today();
        notes.push_back(path.string() + ": a SAUCE record keeps the iCE colours");
    }
    art::Bytes bytes;
    if (kind.kind == Kind::png) {
        std::string error;
        bytes = render_png(canvas, error);
        // The error text decides, not the returned bytes: an empty text means the picture was
        // drawn.
        if (!error.empty()) throw Failure{path.string() + ": " + error};
    } else if (kind.kind == Kind::background) {
        // One dimension over the limit is enough for the note: an 80x25 screen shot fits in width
        // but loses its last row.
        if (canvas.width > art::background_columns || canvas.height > art::background_rows) {
            notes.push_back(path.string() + ": the picture is " + std::to_string(canvas.width) +
                            "x" + std::to_string(canvas.height) +
                            "; the background keeps its top-left 80x24 cells");
        }
        bytes = art::write_background(canvas, sauce);
    } else {
        art::Encoded encoded = art::write_art(kind.format, canvas, sauce, {screen, true});
        for (const auto& w : encoded.warnings) notes.push_back(path.string() + ": " + w.describe());
        bytes = std::move(encoded.bytes);
    }
    // Reached only once all the bytes are ready, so a Failure thrown above leaves an existing
    // output file alone. An empty string from write_output means success.
    if (const std::string failed = write_output(path, bytes); !failed.empty())
        throw Failure{failed};
}

// Checks the options before it touches a file, then loads, applies the overrides and saves. The
// notes are printed only after the save, so a failing command shows just its failure; notes leave
// the status at 0.
int convert(const Arguments& args) {
    allow_only(args.cli, "convert", {"width", "ice", "blink", "title", "author", "group"});
    if (args.positional.size() != 2) throw Failure{"convert needs IN and OUT", 2};
    if (args.has("ice") && args.has("blink"))
        throw Failure{"--ice and --blink exclude each other", 2};
    // 0 stands for no --width, since accepted widths start at 1.
    int width = 0;
    if (const auto w = args.value("width")) {
        char* end = nullptr;
        const long n = std::strtol(w->c_str(), &end, 10);
        // The whole text must be a number, so "80x" is refused because strtol stops at the x. A
        // number too big for long comes back as LONG_MAX and fails the upper limit, so the cast to
        // int below stays in range.
        if (w->empty() || *end != '\0' || n < 1 || n > art::max_width) {
            throw Failure{"--width must be a number of columns from 1 to " +
                          std::to_string(art::max_width)};
        }
        width = static_cast<int>(n);
    }
    const fs::path in = args.positional[0], out = args.positional[1];
    std::vector<std::string> notes;
    // The result is dropped here because save works it out again.
    kind_of(out);  // an output name zineart cannot write fails before any reading
    art::Artwork artwork = load(in, width, notes);
    // The flags override what the file said about bit 7; the cells themselves are not changed.
    if (args.has("ice")) artwork.canvas.ice = true;
    if (args.has("blink")) artwork.canvas.ice = false;

    std::optional<art::Sauce> sauce = artwork.sauce;
    const auto title = args.value("title"), author = args.value("author"),
               group = args.value("group");
    if (title || author || group) {
        // A new record is dated today, while one that came with IN keeps its date and the fields
        // not given on the command line.
        if (!sauce) sauce = art::Sauce{}, sauce->date = today();
        // 35, 20 and 20 are the fixed sizes of these SAUCE fields: a title of 40 characters is cut
        // to 35 and noted.
        if (title) sauce->title = to_cp437(*title, "--title", 35, notes);
        if (author) sauce->author = to_cp437(*author, "--author", 20, notes);
        if (group) sauce->group = to_cp437(*group, "--group", 20, notes);
    }
    save(out, artwork.canvas, sauce, false, notes);
    for (const auto& n : notes) pc::print_error("zineart", n);
    return 0;
}

std::string date_in_words(std::string_view date) {
    // Exactly eight digits are split 4-2-2, so 12345678 prints as 1234-56-78; the digits are not
    // checked against a calendar. Other contents are shown as they stand, converted to UTF-8.
    if (date.size() == 8 && date.find_first_not_of("0123456789") == std::string_view::npos) {
        return std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
               std::string(date.substr(6, 2));
    }
    return to_utf8(date);
}

int info(const Arguments& args) {
    // The empty list refuses every option that belongs to convert or shot.
    allow_only(args.cli, "info", {});
    if (args.positional.size() != 1) throw Failure{"info needs one FILE", 2};
    std::ostream& out = std::cout;
    const fs::path file = args.positional[0];
    std::vector<std::string> notes;
    const art::Artwork artwork = load(file, 0, notes);
    // load has already accepted this name and throws for a .png, so this call cannot fail and the
    // kind is either art or background.
    const FileKind kind = kind_of(file);
    const art::Canvas& c = artwork.canvas;
    const std::string format = kind.kind == Kind::background
                                   ? "menu background"
                                   : std::string(art::format_name(kind.format)) +
                                         (kind.format == art::Format::text ? "" : " art");
    out << file.string() << ": " << format << ", " << c.width << " x " << c.height << " cells\n";
    out << "colours: "
        << (c.ice ? "iCE (attribute bit 7 gives bright backgrounds)" : "attribute bit 7 blinks")
        << '\n';
    if (c.palette) out << "palette: its own 16 colours\n";
    if (c.font) {
        out << "font: its own, " << c.font->glyph_count() << " characters of 8 x " << c.font->height
            << " pixels\n";
    }
    if (!artwork.sauce) {
        out << "SAUCE: none\n";
    } else {
        const art::Sauce& s = *artwork.sauce;
        // SAUCE text is code page 437 and is converted for output; an empty field prints as
        // "(none)".
        auto field = [&](std::string_view name, const std::string& value) {
            out << name << (value.empty() ? "(none)" : to_utf8(value)) << '\n';
        };
        field("title: ", s.title);
        field("author: ", s.author);
        field("group: ", s.group);
        out << "date: " << (s.date.empty() ? "(none)" : date_in_words(s.date)) << '\n';
        // The size the record claims, printed apart from the canvas size above; 0 columns leaves
        // the line out, and 0 lines leaves out the second half.
        if (s.width() > 0) {
            out << "SAUCE size: " << s.width() << " columns";
            if (s.lines() > 0) out << ", " << s.lines() << " lines";
            out << '\n';
        }
        if (!s.font_name.empty()) field("SAUCE font: ", s.font_name);
        for (const auto& comment : s.comments) field("comment: ", comment);
    }
    for (const auto& n : notes) pc::print_error("zineart", n);
    return 0;
}

// Without --clock this is the current local time with its seconds; a given time starts at second
// 0.
pc::TimeOfDay parse_clock(const std::optional<std::string>& text) {
    if (!text) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                static_cast<std::uint8_t>(local.tm_sec), 0};
    }
    const std::size_t colon = text->find(':');
    auto number = [](std::string_view digits, int max) {
        // At most two digits get through, so stoi can neither throw nor overflow. -1 marks a
        // refusal: "24" with a maximum of 23 gives -1.
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return -1;
        }
        const int n = std::stoi(std::string(digits));
        return n <= max ? n : -1;
    };
    // Both colon tests are needed: npos + 1 wraps to 0, so without them "12" would be read as hour
    // 12 and minute 12.
    const int hour =
        colon == std::string::npos ? -1 : number(std::string_view(*text).substr(0, colon), 23);
    const std::string_view minutes =
        colon == std::string::npos ? std::string_view() : std::string_view(*text).substr(colon + 1);
    // Minutes need both digits: "9:05" gives 9 and 5, while "9:5" is refused, and so is "9:05:30",
    // where five characters follow the first colon.
    const int minute = minutes.size() == 2 ? number(minutes, 59) : -1;
    if (hour < 0 || minute < 0) throw Failure{"--clock wants a time as H:MM, not '" + *text + "'"};
    return {static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute), 0, 0};
}

int shot(const Arguments& args) {
    allow_only(args.cli, "shot", {"clock", "intro"});
    if (args.positional.empty() || args.positional.size() > 2) {
        throw Failure{"shot needs OUT (and a folder before it)", 2};
    }
    const fs::path directory = args.positional.size() == 2 ? args.positional[0] : ".";
    const fs::path out = args.positional.back();
    // Refuses an unusable output name before zinevue is run.
    kind_of(out);
    const pc::TimeOfDay clock = parse_clock(args.value("clock"));
    std::string error;
    const auto canvas =
        shoot(directory, args.has("intro") ? ShotScreen::intro : ShotScreen::menu, clock, error);
    if (!canvas) throw Failure{error};
    std::vector<std::string> notes;
    // No record is passed, yet save adds one when the screen is iCE and OUT is a BIN or a
    // background.
    save(out, *canvas, std::nullopt, true, notes);
    for (const auto& n : notes) pc::print_error("zineart", n);
    return 0;
}

}  // namespace

int run(int argc, const char* const* argv) {
    // The operand limits include the command word, so 3 leaves room for two names; each command
    // checks its own number. The minimum of 1 is what front() and begin() + 1 below rely on.
    pc::CommandLine cli({.name = "zineart",
                         .operands = "convert IN OUT | info FILE | shot [DIR] OUT",
                         .summary = summary,
                         .min_operands = 1,
                         .max_operands = 3,
                         .details = details});
    cli.option("width", "N", "convert: a BIN (or ANSI) input is N columns wide");
    cli.flag("ice", "convert: attribute bit 7 gives bright backgrounds (iCE colours)");
    cli.flag("blink", "convert: attribute bit 7 blinks");
    cli.option("title", "T", "convert: the SAUCE title (35 characters)");
    cli.option("author", "A", "convert: the SAUCE author (20 characters)");
    cli.option("group", "G", "convert: the SAUCE group (20 characters)");
    cli.option("clock", "H:MM", "shot: the time the status line shows (default: now)");
    cli.flag("intro", "shot: the introductory screen instead of the menu");
    if (const auto status = cli.parse(argc, argv)) return *status;

    Arguments args{cli, {cli.operands().begin() + 1, cli.operands().end()}};
    const std::string& command = cli.operands().front();
    try {
        if (command == "convert") return convert(args);
        if (command == "info") return info(args);
        if (command == "shot") return shot(args);
        // Thrown inside the try, so an unknown command takes the same way out as the other usage
        // failures.
        throw Failure{"unknown command '" + command + "'", 2};
    } catch (const Failure& f) {
        // The one place where a Failure becomes a message and an exit status; the commands only
        // throw.
        return f.status == pc::exit_usage ? cli.usage_error(f.message) : cli.fail(f.message);
    }
}

}  // namespace zineart
