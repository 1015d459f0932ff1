#include "http_routes.h"

namespace zinecast {

namespace {

constexpr std::string_view full_page =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Full</title></head>"
    "<body><p>The magazine is full, try later.</p></body></html>\n";

// The path part of a request target, without the query.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

Response handle_request(const Request& request) {
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        return Response{405, "text/plain; charset=utf-8", "method not allowed\n", true};
    }
    // Only exact names match: "/./page.js", "/x/../page.js", "//page.js" and encoded forms are
    // none of them, so they find nothing.
    std::string_view path = path_of(request.target);
    if (path == "/index.html") path = "/";
    if (path == session_path) {
        return Response{426, "text/plain; charset=utf-8", "a WebSocket is needed here\n"};
    }
    if (path == "/" && request.full) {
        return Response{503, "text/html; charset=utf-8", full_page};
    }
    for (const Asset& asset : built_in_assets()) {
        if (asset.path == path) return Response{200, asset.content_type, asset.body};
    }
    return Response{404, "text/plain; charset=utf-8", "not found\n"};
}

}  // namespace zinecast
