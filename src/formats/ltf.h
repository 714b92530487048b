// The compiled language file (.LTF), which ZANDO writes: an `LtfHeader`, the terminated names of
// the heaps, an `LtfHeapEntry` for each heap, and then each heap's offset table and text.
#pragma once

#include <algorithm>
#include <span>

#include "formats/prm.h"
#include "support/record.h"

namespace velmora {

inline constexpr std::size_t kLtfMaxHeaps = 32;
inline constexpr std::size_t kLtfMaxNamesSize = 256;
/// The high byte of a string's number is its heap, the low byte its place there.
inline constexpr std::size_t kLtfNumbersPerHeap = 256;
/// The first heaps have sizes of their own in the parameter file, and stay out of the maxima.
inline constexpr std::size_t kLtfSeparateHeaps = 2;

// In a primary text, the run code, a byte and a count stand for that many copies of the byte.
inline constexpr char kLtfRunCode = '\x19';
inline constexpr std::size_t kLtfMinRun = 4;
inline constexpr std::size_t kLtfMaxRun = 255;

struct LtfHeader {
  FixedText<32> lang_name;
  u8 heap_count = 0;
  Reserved<1> after_heap_count;
  le16 largest_table_bytes;  ///< from heap 2 on
  le16 largest_text_bytes;   ///< from heap 2 on
  le16 primary_count;        ///< primary strings in system heaps
  le16 user_count;           ///< primary strings in user heaps
  le16 names_size;
};
static_assert(sizeof(LtfHeader) == 44);

/// A heap's table holds 16-bit offsets into its text: those of the primary strings, then those of
/// the alternates of the first so many. A string without an alternate repeats its own offset there.
struct LtfHeapEntry {
  le32 table_offset;  ///< in the file; the text follows the table
  le16 name_offset;   ///< among the heap names
  le16 first_number;
  le16 pointers;  ///< primary strings
  le16 alternates;
  le16 text_size;

  u16 table_bytes() const { return static_cast<u16>((pointers + alternates) * sizeof(le16)); }
};
static_assert(sizeof(LtfHeapEntry) == 14);

/// Has the board set aside enough room to load a language. Heap 1 is sized for the board's first
/// language alone, so that room may shrink. A heap that the language lacks counts as empty.
inline void ltf_make_room(PrmRecord& prm, const LtfHeader& header,
                          std::span<const LtfHeapEntry> heaps, bool is_first_language) {
  const auto heap = [&](std::size_t i) { return i < heaps.size() ? heaps[i] : LtfHeapEntry{}; };
  const auto raise = [](le16& room, u16 size) { room = std::max<u16>(room, size); };
  raise(prm.lang_ptr_size, header.largest_table_bytes);
  raise(prm.lang_heap_size, header.largest_text_bytes);
  raise(prm.lang_ptr0_size, heap(0).table_bytes());
  raise(prm.lang_heap0_size, heap(0).text_size);
  if (is_first_language) {
    prm.lang_ptr1_size = heap(1).table_bytes();
    prm.lang_heap1_size = heap(1).text_size;
  }
}

}  // namespace velmora
