// The object type of the program's JSON documents: members in insertion
// order, like nlohmann's ordered_map, but with a hash index over the keys once
// an object grows past a few members, so that reading an object of n keys
// costs O(n) and not O(n^2). Small objects (nearly all of a board) carry no
// index at all.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ivora {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedOrderedMap : public std::vector<std::pair<const Key, T>, Allocator> {
public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    // Not transparent: the JSON library then always looks keys up as key_type.
    using key_compare = std::equal_to<Key>;

    // Objects up to this size are searched member by member.
    static constexpr size_type index_threshold = 16;

    IndexedOrderedMap() = default;
    explicit IndexedOrderedMap(const Allocator& alloc) : Container(alloc) {}
    template <class It>
    IndexedOrderedMap(It first, It last, const Allocator& alloc = Allocator()) : Container(first, last, alloc) {}
    IndexedOrderedMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : Container(init, alloc) {}
    IndexedOrderedMap(const IndexedOrderedMap& other) : Container(other) {}
    // Moving the vector keeps its elements where they are, so the index stays valid.
    IndexedOrderedMap(IndexedOrderedMap&& other) noexcept = default;
    IndexedOrderedMap& operator=(const IndexedOrderedMap& other) {
        if (this != &other) {
            _index.reset();
            Container::operator=(other);
        }
        return *this;
    }
    IndexedOrderedMap& operator=(IndexedOrderedMap&& other) noexcept = default;
    ~IndexedOrderedMap() = default;

    std::pair<iterator, bool> emplace(const key_type& key, T&& value) {
        const iterator found = find(key);
        if (found != this->end()) return {found, false};
        const size_type capacity = this->capacity();
        _make_room();
        Container::emplace_back(key, std::move(value));
        _note_appended(capacity);
        return {std::prev(this->end()), true};
    }

    T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
    const T& operator[](const key_type& key) const { return at(key); }

    T& at(const key_type& key) {
        const iterator found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }
    const T& at(const key_type& key) const {
        const const_iterator found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }

    size_type count(const key_type& key) const { return find(key) == this->end() ? 0 : 1; }

    iterator find(const key_type& key) { return this->begin() + _position(key); }
    const_iterator find(const key_type& key) const { return this->begin() + _position(key); }

    size_type erase(const key_type& key) {
        const iterator found = find(key);
        if (found == this->end()) return 0;
        erase(found);
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        _index.reset();
        const auto removed = std::distance(first, last);
        const auto offset = std::distance(this->begin(), first);
        // Elements hold a const key, so they are rebuilt in place rather than assigned.
        for (auto it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - static_cast<size_type>(removed));
        return this->begin() + offset;
    }

    void clear() noexcept {
        _index.reset();
        Container::clear();
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        const iterator found = find(value.first);
        if (found != this->end()) return {found, false};
        const size_type capacity = this->capacity();
        _make_room();
        Container::push_back(value);
        _note_appended(capacity);
        return {std::prev(this->end()), true};
    }
    template <typename InputIt,
              typename = std::enable_if_t<std::is_convertible<typename std::iterator_traits<InputIt>::iterator_category,
                                                              std::input_iterator_tag>::value>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }

private:
    // Views into the keys of the elements; valid until the vector reallocates
    // or elements shift, after which the index is dropped and rebuilt on demand.
    using Index = std::unordered_map<std::string_view, size_type>;
    mutable std::unique_ptr<Index> _index;

    size_type _position(const key_type& key) const {
        if (this->size() <= index_threshold) {
            for (size_type at = 0; at < this->size(); ++at) {
                if (Container::operator[](at).first == key) return at;
            }
            return this->size();
        }
        if (!_index) _build_index();
        const auto found = _index->find(std::string_view(key));
        return found == _index->end() ? this->size() : found->second;
    }

    void _build_index() const {
        _index = std::make_unique<Index>(this->size() * 2);
        for (size_type at = 0; at < this->size(); ++at) _index->emplace(Container::operator[](at).first, at);
    }

    // A full vector would grow by copying its members, since a pair with a
    // const key has no non-throwing move: every value would be copied whole,
    // subtree and all. Growing here copies only the keys and moves the values:
    // the keys first, so that a failed copy leaves the object as it was, then
    // the values, which move without failing.
    void _make_room() {
        if (this->size() < this->capacity()) return;
        Container grown;
        grown.reserve(std::max<size_type>(4, 2 * this->capacity()));
        for (const value_type& member : *this) grown.emplace_back(member.first, T{});
        for (size_type at = 0; at < this->size(); ++at) grown[at].second = std::move(Container::operator[](at).second);
        Container::swap(grown);
    }

    void _note_appended(size_type capacity_before) {
        if (!_index) return;
        if (this->capacity() != capacity_before) {
            _index.reset();  // the keys moved; rebuilt on the next lookup, O(n) per doubling
            return;
        }
        _index->emplace(this->back().first, this->size() - 1);
    }
};

}  // namespace ivora
