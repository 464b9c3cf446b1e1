// A bounded map that forgets the least recently used entry: the emoji images, whose keys come
// from message text that other people write, so their number must not grow without limit.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <utility>

template <class Key, class Value>
struct LruCache {
    using Entry = std::pair<Key, Value>;
    size_t capacity = 512;
    std::list<Entry> order;  // most recently used first
    std::map<Key, typename std::list<Entry>::iterator, std::less<>> index;
};

// Drops the least recently used entries beyond the capacity (at least one entry is kept).
template <class Key, class Value>
void lruTrim(LruCache<Key, Value>& c) {
    const size_t keep = c.capacity ? c.capacity : 1;
    while (c.order.size() > keep) {
        c.index.erase(c.order.back().first);
        c.order.pop_back();
    }
}

// The value under key, now the most recently used; null when absent.
template <class Key, class Value, class K>
Value* lruFind(LruCache<Key, Value>& c, const K& key) {
    auto it = c.index.find(key);
    if (it == c.index.end()) return nullptr;
    c.order.splice(c.order.begin(), c.order, it->second);
    return &it->second->second;
}

// Stores value under key (replacing an old value) as the most recently used, then trims. The
// returned reference lives until the entry is dropped.
template <class Key, class Value>
Value& lruInsert(LruCache<Key, Value>& c, Key key, Value value) {
    if (Value* old = lruFind(c, key)) {
        *old = std::move(value);
        return *old;
    }
    c.order.emplace_front(std::move(key), std::move(value));
    c.index.emplace(c.order.front().first, c.order.begin());
    lruTrim(c);
    return c.order.front().second;
}

// A new bound, applied at once.
template <class Key, class Value>
void lruSetCapacity(LruCache<Key, Value>& c, size_t capacity) {
    c.capacity = capacity;
    lruTrim(c);
}
