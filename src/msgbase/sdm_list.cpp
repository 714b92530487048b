/*
 * Turns the directory of an area into a list sorted by message number, and answers lookups from it
 * by binary search. A scan replaces the whole list; afterwards single numbers are added and
 * removed as files come and go. Each change must keep the order and end in a recount, because the
 * count and the highest number are taken from the list.
 */
#include "msgbase/sdm_list.h"

#include <cerrno>
#include <charconv>

#include "msgbase/sdm_header.h"
#include "support/dsearch.h"
#include "support/path.h"
#include "support/strings.h"

namespace velmora {
namespace {

constexpr std::string_view kExtension = ".msg";
constexpr std::size_t kFirstRoom = 256;

auto at_or_after(const SdmAreaData& area, u32 number) {
  return std::ranges::lower_bound(area.entries, number, {}, &SdmEntry::number);
}

// The pointer goes into the vector, so it is good only until the list next changes.
const SdmEntry* entry_of(const SdmAreaData& area, u32 number) {
  const auto entry = at_or_after(area, number);
  return entry != area.entries.end() && entry->number == number ? &*entry : nullptr;
}

void recount(SdmAreaData& area) {
  area.count = static_cast<u32>(area.entries.size());
  area.highest = area.entries.empty() ? 0 : area.entries.back().number;
}

void add_if_message(HookVector<SdmEntry>& entries, const DirSearch& file) {
  const std::string_view name = file.spelling();
  const i64 number = parse_decimal(name);
  if (file.size < sizeof(SdmStoredHeader) || number < 1 || number > kSdmLastNumber) return;
  // The extension is kept only for a plainly written number, since only then can the name be
  // rebuilt from both: "12.MSG" keeps ".MSG", while "012.msg" is listed as 12 with a blank
  // extension.
  SdmEntry& entry = entries.emplace_back(SdmEntry{static_cast<u16>(number)});
  const std::string_view extension = path_extension(name);
  const std::string_view digits = path_without_extension(name);
  if (!digits.starts_with('0') && std::ranges::all_of(digits, is_digit)) {
    entry.extension = extension;
  }
}

/// On the host "12.msg" and "12.MSG" can both exist. They are one message, and the first is it.
void sort_entries(HookVector<SdmEntry>& entries) {
  std::ranges::sort(entries, [](const SdmEntry& a, const SdmEntry& b) {
    // Lower case compares greater than upper case, so descending order puts ".msg" before ".MSG"
    // and a blank extension last. Lookups find the first entry of a number, thus one with a known
    // spelling if there is one.
    return a.number != b.number ? a.number < b.number : a.extension.view() > b.extension.view();
  });
  const auto are_twins = [](const SdmEntry& a, const SdmEntry& b) {
    return a.number == b.number && !b.extension.empty();
  };
  entries.erase(std::unique(entries.begin(), entries.end(), are_twins), entries.end());
}

}  // namespace

bool sdm_scan(SdmAreaData& area) {
  HookVector<SdmEntry> entries;
  if (const auto search = dsearch_first_files((area.directory + '*').append(kExtension))) {
    do {
      add_if_message(entries, *search);
    } while (dsearch_next(search.get()) == 0);
  } else if (errno != dos::kNoMoreFiles) {
    return mapi_fail_file(errno, kMapiBadFile);
  }
  sort_entries(entries);
  area.entries = std::move(entries);
  recount(area);
  // The files that we have only just made are too short to be found.
  for (const SdmMsgHandle& msg : area.open_msgs) {
    if (msg.is_unwritten()) sdm_list(area, msg.number);
  }
  return true;
}

u32 sdm_find(const SdmAreaData& area, u32 number, UidMatch match) {
  if (entry_of(area, number) != nullptr) return number;
  // No exact match is left here, so this is the first larger number. With 3 and 7 listed, 5 gives
  // 7 for next and 3 for prior.
  const auto after = at_or_after(area, number);
  if (match == UidMatch::kNext && after != area.entries.end()) return after->number;
  if (match == UidMatch::kPrior && after != area.entries.begin()) return std::prev(after)->number;
  return 0;
}

HookString sdm_file_name(const SdmAreaData& area, u32 number) {
  const SdmEntry* entry = entry_of(area, number);
  const bool spelt = entry != nullptr && !entry->extension.empty();
  // Every message of an area is opened by this name, so it is made without a detour.
  std::array<char, 10> digits;
  const auto end = std::to_chars(digits.begin(), digits.end(), number).ptr;
  HookString name = area.directory;
  name.append(digits.begin(), end).append(spelt ? entry->extension.view() : kExtension);
  return name;
}

void sdm_make_room(SdmAreaData& area) {
  const std::size_t room = area.entries.capacity();
  // Grows by doubling, from 0 to 256 and then to 512, so that a long run of new messages seldom
  // reallocates.
  if (area.entries.size() == room) area.entries.reserve(std::max(2 * room, kFirstRoom));
}

void sdm_list(SdmAreaData& area, u16 number) {
  if (entry_of(area, number) != nullptr) return;
  area.entries.insert(at_or_after(area, number), {number})->extension = kExtension;
  recount(area);
}

void sdm_unlist(SdmAreaData& area, u16 number) {
  if (entry_of(area, number) == nullptr) return;
  area.entries.erase(at_or_after(area, number));
  recount(area);
}

}  // namespace velmora
