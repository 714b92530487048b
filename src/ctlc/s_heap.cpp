/*
 * Stores a text in an area's heap and hands back its offset through a field; a full heap ends the
 * run.
 */
#include "ctlc/s_heap.h"

#include "support/program.h"

namespace velmora::ctlc {

void aheap_add(AreaHeap& heap, le16& field, std::string_view text) {
  const std::optional<u16> offset = heap.add(text);
  if (!offset) {
    fatal("\n\aError!  Internal GRALT heap is full!  (No more than %d bytes allowed.)\n",
          heap.capacity());
  }
  field = *offset;
}

}  // namespace velmora::ctlc
