// The heap that holds the texts of one area.
#pragma once

#include <string_view>

#include "ctlc/string_heap.h"

namespace velmora::ctlc {

using AreaHeap = StringHeap;

inline constexpr u16 kAreaHeapCapacity = 2048;

/// Makes the heap a fresh one of that capacity.
inline void aheap_init(AreaHeap& heap, u16 capacity) { heap = AreaHeap(capacity); }

/// Releases the texts before the heap goes. It takes no more until `aheap_init`.
inline void aheap_free(AreaHeap& heap) { heap = AreaHeap(0); }

/// Stores the text and puts its offset into the field. A full heap is fatal.
void aheap_add(AreaHeap& heap, le16& field, std::string_view text);

}  // namespace velmora::ctlc
