/*
 * Keeps a bounded list of commands and a position that Up and Down move through it.
 */
#include "command_history.h"

void command_history::add(const std::string& command) {
    if (!command.empty() && (commands_.empty() || commands_.back() != command)) {
        commands_.push_back(command);
        if (commands_.size() > kept) commands_.erase(commands_.begin());
    }
    // Set after the trimming above, which shifts the indexes, so that it equals the final size and
    // the next Up saves a draft.
    position_ = commands_.size();
    draft_.clear();
}

std::string command_history::up(const std::string& current) {
    if (position_ == 0) return current;
    if (position_ == commands_.size()) draft_ = current;
    return commands_[--position_];
}

std::string command_history::down(const std::string& current) {
    if (position_ >= commands_.size()) return current;
    ++position_;
    return position_ == commands_.size() ? draft_ : commands_[position_];
}
