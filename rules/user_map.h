// A map from user id to a value with 17 buckets, the bucket of an id being (id >> 4) % 17, and
// the most recently stored entry first within its bucket. Walking it in this order is part of
// the table's rules (the next owner of a table is the first user found), so it is kept exactly.
// The buckets are made with the first entry: rules objects are built for single analyses, and
// their many empty maps then cost one pointer each to make, clear and destroy.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

template <typename Value>
class UserMap {
public:
    static constexpr uint32_t kBuckets = 17;

    static uint32_t BucketOf(uint32_t id) { return (id >> 4) % kBuckets; }

    Value* Find(uint32_t id) {
        if (!m_buckets) return nullptr;
        for (auto& entry : m_buckets[BucketOf(id)])
            if (entry.first == id) return &entry.second;
        return nullptr;
    }
    const Value* Find(uint32_t id) const { return const_cast<UserMap*>(this)->Find(id); }
    bool Contains(uint32_t id) const { return Find(id) != nullptr; }

    // Replaces the value of an existing id in place; a new id goes to the front of its bucket.
    void Set(uint32_t id, Value value) {
        if (Value* existing = Find(id)) {
            *existing = std::move(value);
            return;
        }
        if (!m_buckets) m_buckets = std::make_unique<Bucket[]>(kBuckets);
        auto& bucket = m_buckets[BucketOf(id)];
        bucket.insert(bucket.begin(), {id, std::move(value)});
        ++m_size;
    }

    // Moves the value out and removes the entry; false when the id is not there.
    bool Take(uint32_t id, Value& out) {
        if (!m_buckets) return false;
        auto& bucket = m_buckets[BucketOf(id)];
        for (auto it = bucket.begin(); it != bucket.end(); ++it) {
            if (it->first != id) continue;
            out = std::move(it->second);
            bucket.erase(it);
            --m_size;
            return true;
        }
        return false;
    }
    bool Remove(uint32_t id) {
        Value dropped;
        return Take(id, dropped);
    }

    // Frees the storage too.
    void Clear() {
        m_buckets.reset();
        m_size = 0;
    }

    uint32_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

    // Calls f(id, value) in walking order until f answers false.
    template <typename F>
    void ForEach(F&& f) {
        if (!m_buckets) return;
        for (uint32_t b = 0; b < kBuckets; ++b)
            for (auto& entry : m_buckets[b])
                if (!f(entry.first, entry.second)) return;
    }

private:
    using Bucket = std::vector<std::pair<uint32_t, Value>>;
    std::unique_ptr<Bucket[]> m_buckets;  // kBuckets of them, or null while nothing was stored
    uint32_t m_size = 0;
};
