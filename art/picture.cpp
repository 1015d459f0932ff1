#include "picture.h"

#include <ansilove.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "art/art.h"

namespace zineart {

std::vector<std::uint8_t> render_png(const art::Canvas& canvas, std::string& error) {
    if (canvas.height == 0) {
        error = "the picture has no rows to draw";
        return {};
    }
    // libansilove reads its input from a file: hand it the cells as XBin when the picture brings
    // its own palette or font, else as plain cells, in a private temporary file.
    const bool own_look = canvas.palette || canvas.font;
    const art::Bytes input = own_look ? art::encode_xbin(canvas, {true}) : art::encode_bin(canvas);
    std::string temp = (std::filesystem::temp_directory_path() / "zineart.XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot make a temporary file for the picture";
        return {};
    }
    // A scratch file read once and removed: written through the descriptor mkstemp gave, it
    // stays private and needs no flush or rename.
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        done += static_cast<std::size_t>(n);
    }
    int failure = done < input.size() ? errno : 0;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        error = "cannot write '" + temp + "': " + std::strerror(failure);
        ::unlink(temp.c_str());
        return {};
    }

    ansilove_ctx ctx{};
    ansilove_options options{};
    std::vector<std::uint8_t> png;
    if (ansilove_init(&ctx, &options) != 0) {
        error = "the renderer could not start";
    } else if (ansilove_loadfile(&ctx, temp.c_str()) != 0) {
        error = std::string("the renderer could not read the cells: ") + ansilove_error(&ctx);
    } else {
        options.font = ANSILOVE_FONT_CP437;
        options.bits = 8;
        options.icecolors = canvas.ice;
        options.columns = static_cast<std::int16_t>(canvas.width);
        const int status =
            own_look ? ansilove_xbin(&ctx, &options) : ansilove_binary(&ctx, &options);
        if (status != 0 || ctx.png.buffer == nullptr) {
            error = std::string("the renderer failed: ") + ansilove_error(&ctx);
        } else {
            png.assign(ctx.png.buffer, ctx.png.buffer + ctx.png.length);
        }
    }
    ansilove_clean(&ctx);
    ::unlink(temp.c_str());
    return png;
}

}  // namespace zineart
