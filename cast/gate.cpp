/*
 * Bounds waiting connections by a count and readers by a fixed set of slots. The caller must pair
 * each successful admission with one release; a connection that becomes a reader is released
 * separately. Refusals change neither count.
 */
#include "gate.h"

#include "log.h"

namespace zinecast {

// limits_ is a reference, so the Limits object must outlive the gate.
Gate::Gate(const Limits& limits) : limits_(limits), slots_(limits.readers, false) {}

void Gate::refuse(std::string_view who, std::string_view why) {
    log_line(std::string(who) + " refused: " + std::string(why));
}

bool Gate::admit_connection(std::string_view who) {
    // Readers' own connections stop counting once they are readers, so strangers cannot hold
    // the readers' places open with half-made connections.
    if (connections_ >= limits_.pending_connections) {
        refuse(who, "too many connections waiting");
        return false;
    }
    ++connections_;
    return true;
}

void Gate::release_connection() {
    if (connections_ > 0) --connections_;
}

std::optional<int> Gate::admit_reader(std::string_view who) {
    for (int slot = 0; slot < static_cast<int>(slots_.size()); ++slot) {
        if (!slots_[slot]) {
            slots_[slot] = true;
            ++readers_;
            return slot;
        }
    }
    refuse(who, "full");
    return std::nullopt;
}

void Gate::release_reader(int slot) {
    // Releasing a free or unknown slot does nothing, which keeps readers_ equal to the slots
    // taken.
    if (slot >= 0 && slot < static_cast<int>(slots_.size()) && slots_[slot]) {
        slots_[slot] = false;
        --readers_;
    }
}

}  // namespace zinecast
