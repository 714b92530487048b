// An ordered set of pointers to data that the caller owns.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr unsigned kSkipMaxLevels = 16;
inline constexpr unsigned kSkipDefaultThreshold = 4;
inline constexpr int kSkipNotFound = -3;

template <class T>
struct SkipNode {
  T* data = nullptr;
  std::vector<SkipNode*> forward;  ///< one for each of the node's levels
};

template <class T>
struct SkipList {
  /// Negative, 0 or positive, as the first orders before, with or after the second.
  using Compare = int (*)(const T&, const T&);

  SkipList() = default;
  SkipList(const SkipList&) = delete;
  SkipList& operator=(const SkipList&) = delete;
  ~SkipList() {
    for (SkipNode<T>* node = head.forward[0]; node != nullptr;) {
      const std::unique_ptr<SkipNode<T>> owned(node);
      node = owned->forward[0];
    }
  }

  SkipNode<T> head{nullptr, std::vector<SkipNode<T>*>(kSkipMaxLevels)};
  SkipNode<T>* cursor = nullptr;
  unsigned level_cap = kSkipMaxLevels;
  unsigned threshold = kSkipDefaultThreshold;  ///< a node rises with odds of threshold / level_cap
  unsigned top_level = 0;
  Compare compare = nullptr;
  std::minstd_rand random;
};

namespace skip_detail {

/// Where a key belongs: the last node before it on each level, and the node that equals it.
template <class T>
struct Position {
  std::array<SkipNode<T>*, kSkipMaxLevels> before{};
  SkipNode<T>* match = nullptr;
};

template <class T>
Position<T> locate(SkipList<T>& list, const T& key) {
  Position<T> position;
  position.before.fill(&list.head);
  SkipNode<T>* node = &list.head;
  for (unsigned level = list.top_level + 1; level-- > 0;) {
    while (node->forward[level] != nullptr && list.compare(*node->forward[level]->data, key) < 0) {
      node = node->forward[level];
    }
    position.before[level] = node;
  }
  SkipNode<T>* next = node->forward[0];
  if (next != nullptr && list.compare(key, *next->data) == 0) position.match = next;
  return position;
}

/// A random level, at most one above those in use.
template <class T>
unsigned draw_level(SkipList<T>& list) {
  unsigned level = 0;
  while (level + 1 < list.level_cap && list.random() % list.level_cap < list.threshold) ++level;
  return std::min(level, list.top_level + 1);
}

}  // namespace skip_detail

/// A cap of 0 or above 16 gives 16; a threshold of 0 gives 4. Null when memory runs out.
template <class T>
std::unique_ptr<SkipList<T>> skip_create(unsigned level_cap, unsigned threshold,
                                         typename SkipList<T>::Compare compare) try {
  auto list = std::make_unique<SkipList<T>>();
  if (level_cap != 0 && level_cap <= kSkipMaxLevels) list->level_cap = level_cap;
  if (threshold != 0) list->threshold = threshold;
  list->compare = compare;
  return list;
} catch (const std::bad_alloc&) {
  return nullptr;
}

/// Returns the data now in the list: this data, or an equal one that was there, in which case
/// nothing is inserted and `duplicate` is set. Null when memory runs out.
template <class T>
T* skip_insert(SkipList<T>& list, T& data, bool* duplicate = nullptr) try {
  const skip_detail::Position<T> position = skip_detail::locate<T>(list, data);
  if (duplicate != nullptr) *duplicate = position.match != nullptr;
  if (position.match != nullptr) return position.match->data;

  const unsigned top = skip_detail::draw_level(list);
  auto* node = new SkipNode<T>{&data, std::vector<SkipNode<T>*>(top + 1)};
  for (unsigned level = 0; level <= top; ++level) {
    node->forward[level] = std::exchange(position.before[level]->forward[level], node);
  }
  list.top_level = std::max(list.top_level, top);
  return &data;
} catch (const std::bad_alloc&) {
  return nullptr;
}

/// The data that equals the key, or null.
template <class T>
T* skip_find(SkipList<T>& list, const std::type_identity_t<T>& key) {
  const SkipNode<T>* match = skip_detail::locate<T>(list, key).match;
  return match != nullptr ? match->data : nullptr;
}

/// 0, or `kSkipNotFound`. Removing the data under the cursor does not disturb a walk.
template <class T>
int skip_remove(SkipList<T>& list, const std::type_identity_t<T>& key) {
  const skip_detail::Position<T> position = skip_detail::locate<T>(list, key);
  const std::unique_ptr<SkipNode<T>> node(position.match);
  if (!node) return kSkipNotFound;
  for (std::size_t level = 0; level < node->forward.size(); ++level) {
    position.before[level]->forward[level] = node->forward[level];
  }
  if (list.cursor == node.get()) list.cursor = position.before[0];
  while (list.top_level > 0 && list.head.forward[list.top_level] == nullptr) --list.top_level;
  return 0;
}

/// The next data of the walk that `skip_first` began; null at the end.
template <class T>
T* skip_next(SkipList<T>& list) {
  if (list.cursor != nullptr) list.cursor = list.cursor->forward[0];
  return list.cursor != nullptr ? list.cursor->data : nullptr;
}

template <class T>
T* skip_first(SkipList<T>& list) {
  list.cursor = &list.head;
  return skip_next(list);
}

/// Frees a list, but not its data, before its owner goes. Returns 0.
template <class T>
int skip_destroy(std::unique_ptr<SkipList<T>>& list) {
  list.reset();
  return 0;
}

}  // namespace velmora
