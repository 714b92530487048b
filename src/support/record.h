// What records on disk are made of: little-endian numbers and fixed text fields, all of alignment 1
// and zero unless set, so that a plain struct of them is its own file format.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>

namespace velmora {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

/// An integer stored low byte first. It reads and assigns like a T.
template <class T>
class LittleEndian {
 public:
  constexpr LittleEndian() = default;
  constexpr LittleEndian(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes_[i] = static_cast<u8>(static_cast<Unsigned>(value) >> (8 * i));
    }
  }

  constexpr T value() const {
    Unsigned bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bits |= static_cast<Unsigned>(Unsigned{bytes_[i]} << (8 * i));
    }
    return static_cast<T>(bits);
  }
  constexpr operator T() const { return value(); }

  constexpr LittleEndian& operator+=(T n) { return *this = static_cast<T>(value() + n); }
  constexpr LittleEndian& operator-=(T n) { return *this = static_cast<T>(value() - n); }
  constexpr LittleEndian& operator|=(T bits) { return *this = static_cast<T>(value() | bits); }
  constexpr LittleEndian& operator&=(T bits) { return *this = static_cast<T>(value() & bits); }

 private:
  using Unsigned = std::make_unsigned_t<T>;
  std::array<u8, sizeof(T)> bytes_{};
};

using le16 = LittleEndian<u16>;
using le32 = LittleEndian<u32>;
using lei16 = LittleEndian<i16>;
using lei32 = LittleEndian<i32>;

/// The text before the first NUL; all of it when there is none.
constexpr std::string_view until_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

/// A text field of N bytes. Reads stop at the terminator or the field's end; writes cut, terminate
/// and zero-fill.
template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kMaxLength = N - 1;

  constexpr FixedText& operator=(std::string_view text) {
    std::array<char, N> fresh{};  // the text may lie in this very field
    std::ranges::copy(until_nul(text).substr(0, kMaxLength), fresh.begin());
    chars_ = fresh;
    return *this;
  }

  constexpr std::string_view view() const { return until_nul({chars_.data(), N}); }
  constexpr operator std::string_view() const { return view(); }
  constexpr bool empty() const { return chars_[0] == '\0'; }
  constexpr bool terminated() const { return view().size() < N; }

  /// The whole field, whatever follows the terminator included.
  constexpr std::span<char, N> raw() { return chars_; }
  constexpr std::span<const char, N> raw() const { return chars_; }

 private:
  std::array<char, N> chars_{};
};

/// Bytes of a record that we give no meaning: zero when new, else kept as read.
template <std::size_t N>
struct Reserved {
  std::array<u8, N> bytes{};
};

/// A type that is its own bytes on disk: no padding, no pointers, no host byte order.
template <class T>
concept DiskRecord = std::is_trivially_copyable_v<T> && alignof(T) == 1;

template <class T>
concept DiskRecords = std::ranges::contiguous_range<T> && DiskRecord<std::ranges::range_value_t<T>>;

using ConstBytes = std::span<const std::byte>;
using MutableBytes = std::span<std::byte>;

/// The bytes of a record, or of a string, vector or span of records; writable unless it is const.
/// (A string literal brings its NUL along: make it a string_view first.)
template <class T>
requires DiskRecords<T> || DiskRecord<std::remove_cvref_t<T>>
auto bytes_of(T&& object) {
  const auto items = [&] {
    if constexpr (DiskRecords<T>) {
      return std::span(std::ranges::data(object), std::ranges::size(object));
    } else {
      return std::span(&object, 1);
    }
  }();
  if constexpr (std::is_const_v<typename decltype(items)::element_type>) {
    return ConstBytes(std::as_bytes(items));
  } else {
    return MutableBytes(std::as_writable_bytes(items));
  }
}

/// True for bytes that are all zero, as a record that was made room for and never written.
inline bool is_blank(ConstBytes bytes) {
  return std::ranges::all_of(bytes, [](std::byte b) { return b == std::byte{}; });
}

inline std::string_view text_of(ConstBytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The record that the bytes begin with. Where they run out, it keeps its initial values.
template <DiskRecord T>
T record_from(ConstBytes bytes) {
  T record{};
  std::ranges::copy(bytes.first(std::min(bytes.size(), sizeof(T))), bytes_of(record).begin());
  return record;
}

}  // namespace velmora
