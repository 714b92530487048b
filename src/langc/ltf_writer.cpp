/*
 * Lays the finished language out as a file image in memory, prints the statistics and writes the
 * image in one go. Each heap adds its name, its directory entry and its data to three separate
 * pieces, and the offsets into the data can be made final only when the sizes of the other two are
 * known. The header is filled last because it sums up the finished directory. The same image goes
 * back to the caller after the file is closed.
 */
#include "langc/ltf_writer.h"

#include <new>
#include <span>

namespace velmora::langc {
namespace {

void add_heap_name(std::string& names, std::string_view name) try {
  // The extra byte is for the terminator, with which each name is stored.
  if (names.size() + name.size() + 1 > kLtfMaxNamesSize) {
    fatal("Size of all heapnames exceeds maximum (%d)\n", kLtfMaxNamesSize);
  }
  names.append(name).push_back('\0');
} catch (const std::bad_alloc&) {
  fatal("No mem for heapnames\n");
}

/// Adds a heap's name, entry and data. Its `table_offset` counts from the start of the heap data.
void add_heap(LtfImage& image, const LangHeap& heap, std::string_view text) {
  // Both offsets are the sizes of the pieces before this heap is added, so the entry must be made
  // before its name and data are appended.
  image.directory.push_back({.table_offset = static_cast<u32>(image.heap_data.size()),
                             .name_offset = static_cast<u16>(image.heap_names.size()),
                             .first_number = heap.first_number,
                             .pointers = heap.pointers(),
                             .alternates = heap.alternates(),
                             .text_size = static_cast<u16>(text.size())});
  add_heap_name(image.heap_names, heap.name);

  std::vector<le16> offset_table(heap.primary_pos.begin(), heap.primary_pos.end());
  offset_table.insert(offset_table.end(), heap.alternate_pos.begin(), heap.alternate_pos.end());
  // Positions in the language's text become positions in the heap's own: in a heap that starts at
  // 1000, a string at 1012 gets offset 12. Alternates that stand in for a primary keep the same
  // offset as it.
  for (le16& offset : offset_table) offset -= heap.text_start;
  // The data of a heap is its offset table, primaries first and then alternates, followed by its
  // text.
  image.heap_data.append(text_of(bytes_of(offset_table))).append(text);
}

void fill_header(LtfImage& image, const Language& language, std::string_view lang_name) {
  LtfHeader& header = image.header;
  header.lang_name = lang_name;
  header.heap_count = static_cast<u8>(image.directory.size());
  header.primary_count = language.primary_count;
  header.user_count = language.user_count;
  header.names_size = static_cast<u16>(image.heap_names.size());
  // The first heaps, as many as `kLtfSeparateHeaps`, are left out of the two maxima. With no more
  // heaps than that, the loop leaves both as they were.
  for (std::size_t i = kLtfSeparateHeaps; i < image.directory.size(); ++i) {
    const LtfHeapEntry& entry = image.directory[i];
    header.largest_table_bytes = std::max<u16>(header.largest_table_bytes, entry.table_bytes());
    header.largest_text_bytes = std::max<u16>(header.largest_text_bytes, entry.text_size);
  }
}

LtfImage lay_out(const Language& language, std::span<const LangHeap> heaps,
                 std::string_view lang_name) {
  LtfImage image;
  const std::string_view text = language.text;
  for (std::size_t i = 0; i < heaps.size(); ++i) {
    // A heap ends where the next one starts, and the last one at the end of the text. With starts
    // at 0 and 100 and 250 bytes in all, the second heap gets 150 bytes.
    const std::size_t end = i + 1 < heaps.size() ? heaps[i + 1].text_start : text.size();
    add_heap(image, heaps[i], text.substr(0, end).substr(heaps[i].text_start));
  }
  // The heap data follows the header, the names and the directory, so this sum must match the
  // order in which `lc_write_ltf` writes them.
  const std::size_t data_start =
      sizeof(LtfHeader) + image.heap_names.size() + bytes_of(image.directory).size();
  for (LtfHeapEntry& entry : image.directory) entry.table_offset += static_cast<u32>(data_start);
  fill_header(image, language, lang_name);
  return image;
}

void print_totals(const Language& language, const LtfHeader& header) {
  print("Strings: primary=%u user=%u alt=%u longest=%ub\n", language.primary_count,
        language.user_count, language.alternate_count, language.longest_text);
  print("   Heap: total=%ub max_heap_size=%ub max_ptr_size=%ub\n", language.text.size(),
        header.largest_text_bytes, header.largest_table_bytes);
}

void print_heaps(std::span<const LangHeap> heaps, std::span<const LtfHeapEntry> directory) {
  print("\n");
  for (std::size_t i = 0; i < heaps.size(); ++i) {
    const LangHeap& heap = heaps[i];
    print("Heap %c%02x, Size=%05d  Pointers=%-3d Alternates=%-3d (%s)\n", heap.user ? '*' : ' ', i,
          directory[i].text_size, heap.pointers(), heap.alternates(), heap.name);
  }
}

}  // namespace

LtfImage lc_write_ltf(Output& file, const Language& language, std::string_view lang_name,
                      bool list_heaps) {
  print("\r%-32.32s\r", "");  // wipes out the last heap's name

  // A language file has at least one heap, if only an empty one without a name.
  const LangHeap nameless;
  // The span only refers to the heaps, so `nameless` has to live as long as it is used. Such a
  // file gets one entry, with an empty name, no pointers and no text.
  const std::span heaps = language.heaps.empty() ? std::span(&nameless, 1) : language.heaps;
  LtfImage image = lay_out(language, heaps, lang_name);
  print_totals(language, image.header);
  if (list_heaps) print_heaps(heaps, image.directory);

  file.out.write(bytes_of(image.header));
  file.out.write(image.heap_names);
  file.out.write(bytes_of(image.directory));
  file.out.write(image.heap_data);
  // The writes above are not checked one by one; a failure in them ends the run here.
  file.close();
  return image;
}

}  // namespace velmora::langc
