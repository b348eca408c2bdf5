#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace backends::gfx {

// Gathers a frame's drawn visuals into batches that share one draw call (the same mesh and label
// texture), so the picture costs a few dozen draws instead of one per visual. Instances are added in
// drawing order (nearest first); each batch keeps that order among its own, and the batches come in
// the order of their first instance, so the depth test still spares most of the hidden shading.
template <class Instance> class InstanceBatches {
public:
    struct Batch {
        std::uint64_t key = 0;
        int first = 0; // index of its first instance in instances()
        int count = 0;
    };

    void clear() {
        added_.clear();
        batchOf_.clear();
        batches_.clear();
        index_.clear();
        laid_.clear();
    }

    // Adds one instance to the batch of `key`; returns that batch's index (a new key gets the next one).
    int add(std::uint64_t key, const Instance& instance) {
        auto [it, fresh] = index_.try_emplace(key, static_cast<int>(batches_.size()));
        if (fresh) {
            batches_.push_back({key, 0, 0});
        }
        const int b = it->second;
        ++batches_[static_cast<std::size_t>(b)].count;
        added_.push_back(instance);
        batchOf_.push_back(b);
        return b;
    }

    // Lays the instances out batch after batch.
    void finish() {
        int next = 0;
        for (Batch& b : batches_) {
            b.first = next;
            next += b.count;
        }
        laid_.resize(added_.size());
        std::vector<int>& fill = fill_;
        fill.assign(batches_.size(), 0);
        for (std::size_t i = 0; i < added_.size(); ++i) {
            const auto b = static_cast<std::size_t>(batchOf_[i]);
            laid_[static_cast<std::size_t>(batches_[b].first + fill[b]++)] = added_[i];
        }
    }

    const std::vector<Instance>& instances() const { return laid_; }
    const std::vector<Batch>& batches() const { return batches_; }

private:
    std::vector<Instance> added_, laid_;
    std::vector<int> batchOf_, fill_;
    std::vector<Batch> batches_;
    std::unordered_map<std::uint64_t, int> index_;
};

} // namespace backends::gfx
