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

enum class HookHeap { kNear, kFar };

/// Throws std::bad_alloc when the hook refuses. No operation of the interface lets that out.
template <class T, HookHeap Heap = HookHeap::kNear>
struct HookAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = HookAllocator<U, Heap>;
  };

  HookAllocator() = default;
  template <class U>
  HookAllocator(const HookAllocator<U, Heap>& /*other*/) {}

  T* allocate(std::size_t count) {
    const auto hook = Heap == HookHeap::kFar ? mapi_hooks.far_alloc : mapi_hooks.alloc;
    if (void* block = hook(count * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, std::size_t /*count*/) {
    (Heap == HookHeap::kFar ? mapi_hooks.far_free : mapi_hooks.free)(block);
  }

  bool operator==(const HookAllocator&) const = default;
};

using HookString = std::basic_string<char, std::char_traits<char>, HookAllocator<char>>;

template <class T, HookHeap Heap = HookHeap::kNear>
using HookVector = std::vector<T, HookAllocator<T, Heap>>;

template <class T>
using HookList = std::list<T, HookAllocator<T>>;

}  // namespace velmora
