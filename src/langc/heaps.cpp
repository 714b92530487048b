/*
 * Files strings into the last heap of the language, which is the current one, and starts a new
 * heap at each heap statement. All heaps share one text buffer that only grows at its end, so a
 * heap's text is the stretch from its start to the start of the next. A definition is parsed and
 * expanded before it is known whether a heap can take it, so errors in it are reported even if the
 * string is dropped.
 */
#include "langc/heaps.h"

#include "langc/definition.h"

namespace velmora::langc {
namespace {

constexpr std::size_t kMaxPrimaries = 255;
constexpr std::size_t kMaxAlternates = 256;

// The 256th primary is still stored, and that is what marks the heap as overfull; 255 is the most
// that passes the check at its end.
bool is_overfull(const LangHeap& heap) { return heap.pointers() > kMaxPrimaries; }

/// Appends a text with its terminator to the language's, and returns its position there.
u16 store_text(Compilation& c, std::string_view text) {
  Language& language = c.language;
  const std::size_t position = language.text.size();
  const std::size_t size = text.size() + 1;
  // Up to 64000 bytes a position or size fits in 16 bits, so the casts below lose nothing. A text
  // of 9 bytes at position 63990 takes 10 with its terminator and just fits.
  if (position + size > kMaxTextBytes) lc_text_overflow(c);
  language.text.append(text).push_back('\0');
  language.longest_text = std::max(language.longest_text, static_cast<u16>(size));
  return static_cast<u16>(position);
}

void add_primary(Compilation& c, const StringName& name, StatementFlags flags, std::string text) {
  LangHeap& heap = c.language.heaps.back();
  if (!name.unpacked) text = lc_rle_pack(text);
  // This comes before the position is added, while the heap's count of pointers is still the index
  // of the new string.
  c.includes.add_string(heap, name, flags, text);
  heap.primary_pos.push_back(store_text(c, text));
  ++(heap.user ? c.language.user_count : c.language.primary_count);
}

void add_alternate(Compilation& c, std::string_view text) {
  LangHeap& heap = c.language.heaps.back();
  if (heap.alternates() == kMaxAlternates) {
    c.source.lc_error("Too many alternates in heap", heap.name);
    return;
  }
  // It belongs to the last primary. Earlier ones that have no alternate stand in for themselves.
  while (heap.alternates() + 1 < heap.pointers()) {
    // With five primaries and one alternate, the positions of primaries 1, 2 and 3 are copied, so
    // the new alternate lands at index 4, beside the fifth primary.
    heap.alternate_pos.push_back(heap.primary_pos[heap.alternates()]);
  }
  heap.alternate_pos.push_back(store_text(c, text));
  ++c.language.alternate_count;
}

}  // namespace

void lc_heap_statement(Compilation& c, std::string_view statement) {
  std::vector<LangHeap>& heaps = c.language.heaps;
  const std::size_t index = heaps.size();
  if (index == kLtfMaxHeaps) c.source.lc_fatal_error("Too many string heaps defined");
  // The old heap has to be ended and checked before `emplace_back`, which makes another heap the
  // last one and may move them all.
  if (index > 0) c.includes.end_heap(heaps.back());
  lc_check_heap(c);

  LangHeap& heap = heaps.emplace_back();
  heap.name = statement.substr(1);
  heap.user = statement.starts_with(kUserHeapMark);
  heap.first_number = static_cast<u16>(index * kLtfNumbersPerHeap);
  heap.text_start = static_cast<u16>(c.language.text.size());
  print("Heap: %-32.32s\r", heap.name);
  console_flush();
  c.includes.begin_heap(heap);
}

void lc_define_string(Compilation& c, std::string_view statement, StatementFlags flags) {
  const std::optional<StringName> name = lc_parse_name(c, statement);
  if (!name) return;
  const std::string value = lc_collect_value(c, statement);
  // An overfull heap has no numbers left to give, and its end will be the end of the run.
  if (c.language.heaps.empty() || is_overfull(c.language.heaps.back())) return;

  // Unescaping comes before packing, so runs are counted in the bytes that will be stored.
  // Alternates are stored without packing.
  std::string text =
      c.source.needing_memory([&] { return lc_unescape(value); }, "No mem for backslash split");
  if (flags.alternate) {
    add_alternate(c, text);
  } else {
    add_primary(c, *name, flags, std::move(text));
  }
}

void lc_check_heap(Compilation& c) {
  const std::vector<LangHeap>& heaps = c.language.heaps;
  if (!heaps.empty() && is_overfull(heaps.back())) {
    c.source.lc_fatal_error("Too many symbols in heap", heaps.back().name);
  }
}

}  // namespace velmora::langc
