// String-keyed lists of callbacks: how the stop position of a run reaches
// the windows that show it ("KVR.StopedHere").
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

class caller_registry {
public:
    using callback = std::function<int(const std::string& text)>;
    static constexpr int kMaxKeys = 256;

    // `too_many` reports a key beyond the limit; it is not expected to return.
    explicit caller_registry(std::function<void(const char*)> too_many) : too_many_(std::move(too_many)) {}

    // The index of the key, added with no callbacks when new.
    int register_caller(const std::string& key);
    // The newest callback of a key runs first.
    void add_caller(const std::string& key, callback cb);
    // Runs the callbacks of the key with that index; a bad index does nothing.
    void call_callers(int index, const std::string& text) const;

private:
    struct key_entry {
        std::string key;
        std::list<callback> callbacks;  // newest first
    };
    std::vector<key_entry> keys_;
    std::function<void(const char*)> too_many_;
};
