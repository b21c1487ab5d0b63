/*
 * Gives each string key an index and runs its callbacks by that index. Keys are only ever
 * appended, so an index stays valid.
 */
#include "caller_registry.h"

int caller_registry::register_caller(const std::string& key) {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].key == key) return static_cast<int>(i);
    if (keys_.size() >= kMaxKeys) {
        too_many_("register_caller: too many keys");
        return -1;
    }
    keys_.push_back({key, {}});
    return static_cast<int>(keys_.size()) - 1;
}

void caller_registry::add_caller(const std::string& key, callback cb) {
    int index = register_caller(key);
    // When the table is full and the reporter returns, the callback is dropped.
    if (index >= 0) keys_[index].callbacks.push_front(std::move(cb));
}

void caller_registry::call_callers(int index, const std::string& text) const {
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    for (auto& cb : keys_[index].callbacks) cb(text);
}
