/*
 * Backs the allocation hooks with the C heap: the near and far defaults all end in `malloc`,
 * `free` and `realloc`.
 */
#include "msgbase/hooks.h"

#include <cstdlib>

namespace velmora {

void* mapi_dflt_alloc(std::size_t size) { return std::malloc(size); }
void mapi_dflt_free(void* block) { std::free(block); }
void* mapi_dflt_realloc(void* block, std::size_t size) { return std::realloc(block, size); }

// This host has one heap.
void* mapi_dflt_far_alloc(std::size_t size) { return mapi_dflt_alloc(size); }
void mapi_dflt_far_free(void* block) { mapi_dflt_free(block); }
void* mapi_dflt_far_realloc(void* block, std::size_t size) {
  return mapi_dflt_realloc(block, size);
}

// Initialised from constants, so the hooks are usable before any dynamic initialiser runs.
MapiHooks mapi_hooks = {mapi_dflt_alloc,     mapi_dflt_free,     mapi_dflt_realloc,
                        mapi_dflt_far_alloc, mapi_dflt_far_free, mapi_dflt_far_realloc};

}  // namespace velmora
