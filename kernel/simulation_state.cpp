#include "simulation_state.h"

uint32_t* kernel_table = nullptr;

simulation_state_holder the_simulation;

session_part::session_part(session_part&& other) noexcept
    : options(other.options), first_watch(other.first_watch), user_breakpoints(std::move(other.user_breakpoints)) {
    other.first_watch = nullptr;
    // Planted in the image of the state they come from: in the next state
    // they are names to be planted again.
    for (named_breakpoint& b : user_breakpoints) b.address = 0;
}

void reset_simulation_state() {
    simulation_state& state = the_simulation.state;
    session_part carried(std::move(state.session));
    state.~simulation_state();
    new (&state) simulation_state(std::move(carried));
}
