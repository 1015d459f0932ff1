// Admission: the one place where connections and readers are let in or turned away, each refusal
// with one log line saying why. A reader holds a numbered slot for as long as it is served.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_limits.h"

namespace zinecast {

class Gate {
public:
    explicit Gate(const Limits& limits);

    // A new connection that is not a reader yet (an HTTP request, a handshake).
    bool admit_connection(std::string_view who);
    void release_connection();

    // A reader: a free slot, or none when the magazine is full.
    std::optional<int> admit_reader(std::string_view who);
    void release_reader(int slot);

    bool full() const { return readers_ >= limits_.readers; }
    int readers() const { return readers_; }
    int connections() const { return connections_; }

    void refuse(std::string_view who, std::string_view why);

private:
    const Limits& limits_;
    std::vector<bool> slots_;
    int readers_ = 0;
    int connections_ = 0;
};

}  // namespace zinecast
