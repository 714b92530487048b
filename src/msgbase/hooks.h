// The allocation hooks of the message-base interface, and containers that draw on them.
#pragma once

#include <cstddef>
#include <list>
#include <new>
#include <string>
#include <vector>

namespace velmora {

/// The far three serve large tables, the others everything else. Null means out of memory.
struct MapiHooks {
  void* (*alloc)(std::size_t size) = nullptr;
  void (*free)(void* block) = nullptr;
  void* (*realloc)(void* block, std::size_t size) = nullptr;
  void* (*far_alloc)(std::size_t size) = nullptr;
  void (*far_free)(void* block) = nullptr;
  void* (*far_realloc)(void* block, std::size_t size) = nullptr;
};

void* mapi_dflt_alloc(std::size_t size);
void mapi_dflt_free(void* block);
void* mapi_dflt_realloc(void* block, std::size_t size);
void* mapi_dflt_far_alloc(std::size_t size);
void mapi_dflt_far_free(void* block);
void* mapi_dflt_far_realloc(void* block, std::size_t size);

/// The hooks in force: the defaults above, until `mapi_open` replaces them.
extern MapiHooks mapi_hooks;

struct NearHeap {
  static void* alloc(std::size_t size) { return mapi_hooks.alloc(size); }
  static void free(void* block) { mapi_hooks.free(block); }
};

struct FarHeap {
  static void* alloc(std::size_t size) { return mapi_hooks.far_alloc(size); }
  static void free(void* block) { mapi_hooks.far_free(block); }
};

/// Throws std::bad_alloc when the hook refuses. No operation of the interface lets that out.
template <class T, class Heap = NearHeap>
struct HookAllocator {
  using value_type = T;

  HookAllocator() = default;
  template <class U>
  HookAllocator(const HookAllocator<U, Heap>& /*other*/) {}

  T* allocate(std::size_t count) {
    if (void* block = Heap::alloc(count * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, std::size_t /*count*/) { Heap::free(block); }

  bool operator==(const HookAllocator&) const = default;
};

using HookString = std::basic_string<char, std::char_traits<char>, HookAllocator<char>>;

template <class T, class Heap = NearHeap>
using HookVector = std::vector<T, HookAllocator<T, Heap>>;

template <class T>
using HookList = std::list<T, HookAllocator<T>>;

}  // namespace velmora
