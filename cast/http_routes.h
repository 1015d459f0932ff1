// The web side's routing: a request's method and target to a response, with no socket, so what
// is served (and what is not) is tested as a table. Only the page and the assets built into the
// program exist; no file is ever read from disk, so no target can reach the magazine's directory
// or anything outside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zinecast {

// Where the page opens its WebSocket.
inline constexpr std::string_view session_path = "/session";

struct Asset {
    std::string_view path;  // as requested, "/page.js"
    std::string_view content_type;
    std::string_view body;
};
// The page and the files it loads, built into the program.
const std::vector<Asset>& built_in_assets();

struct Request {
    std::string_view method;
    std::string_view target;
    bool full = false;  // no reader can be taken now
};

struct Response {
    unsigned status = 200;
    std::string_view content_type = "text/plain; charset=utf-8";
    std::string_view body;
    bool allow_header = false;  // 405: say which methods are allowed
};

Response handle_request(const Request& request);

}  // namespace zinecast
