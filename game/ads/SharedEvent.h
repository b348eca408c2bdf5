#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace game {

// An event without arguments whose listeners may be added and removed from any thread: each change
// replaces the whole list under a lock, and raising calls the list as it stood when the raise began,
// outside the lock (a listener may add or remove listeners).
class SharedEvent {
public:
    using Id = std::uint64_t;

    Id add(std::function<void()> listener) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*listeners_);
        const Id id = nextId_++;
        next->emplace_back(id, std::move(listener));
        listeners_ = std::move(next);
        return id;
    }
    void remove(Id id) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>();
        for (const auto& entry : *listeners_) {
            if (entry.first != id) {
                next->push_back(entry);
            }
        }
        listeners_ = std::move(next);
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return listeners_->size();
    }
    void raise() const {
        std::shared_ptr<const List> now;
        {
            std::lock_guard lock(mutex_);
            now = listeners_;
        }
        for (const auto& entry : *now) {
            entry.second();
        }
    }

private:
    using List = std::vector<std::pair<Id, std::function<void()>>>;
    mutable std::mutex mutex_;
    std::shared_ptr<const List> listeners_ = std::make_shared<List>();
    Id nextId_ = 1;
};

} // namespace game
