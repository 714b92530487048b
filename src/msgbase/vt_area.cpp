/*
 * Opens, creates, closes and deletes a message base, which is a data file and an index file that
 * share a base path. Opening fills an area handle and reads the base header; creating may first
 * make the files, and then decides under the file lock whether to write an empty base or join one
 * that another process has just set up. Closing goes the other way: messages first, then header
 * and index, then the files and the handle. Open areas stand in one shared list, which the closing
 * of all areas works through.
 */
#include "msgbase/vt_area.h"

#include "msgbase/vt_help.h"
#include "msgbase/vt_kill.h"
#include "msgbase/vt_lock.h"
#include "msgbase/vt_misc.h"
#include "msgbase/vt_msg.h"
#include "msgbase/vt_read.h"
#include "msgbase/vt_recover.h"
#include "msgbase/vt_uid.h"
#include "msgbase/vt_write.h"
#include "support/files.h"

namespace velmora {
namespace {

constexpr AreaOps kBareVortelOps = {
    .close_area = vt_close_area,
    .open_msg = vt_open_msg,
    .close_msg = vt_close_msg,
    .read_msg = vt_read_msg,
    .write_msg = vt_write_msg,
    .kill_msg = vt_kill_msg,
    .lock_area = vt_lock_area,
    .unlock_area = vt_unlock_area,
    .set_pos = vt_set_pos,
    .get_pos = vt_get_pos,
    .number_to_uid = vt_number_to_uid,
    .uid_to_number = vt_uid_to_number,
    .get_hwm = vt_get_hwm,
    .set_hwm = vt_set_hwm,
    .text_len = vt_text_len,
    .ctrl_len = vt_ctrl_len,
    .next_uid = vt_next_uid,
};
constexpr AreaOps kVortelOps = mapi_guarded_ops<kBareVortelOps>();

// There is no create flag here, so a missing file makes the open fail; only `MadeFile` adds it.
constexpr unsigned kOpenFlags = kOpenReadWrite | kOpenBinary | kOpenNoInherit;

struct BaseNames {
  explicit BaseNames(std::string_view base_path) : path(base_path), data(path), index(path) {
    data += kVtDataExtension;
    index += kVtIndexExtension;
  }

  // Declared first, because the two names are built from it. It is a view, so the caller's path
  // must outlive this object.
  std::string_view path;
  HookString data;
  HookString index;
};

bool vt_open_files(VtAreaData& area, const BaseNames& names) {
  area.data_file = File(names.data, kOpenFlags);
  // The index is opened only if the data file was, so testing the index alone covers both.
  area.index = vt_idx_new(area, area.data_file ? File(names.index, kOpenFlags) : File());
  return area.index.file || mapi_fail(kMapiNotFound);
}

bool vt_open_base(VtAreaData& area, const BaseNames& names) {
  return vt_open_files(area, names) && vt_refresh_header(area);
}

VtBaseHeader vt_default_header(std::string_view path) {
  // With no frames yet, the data ends where the header does, and the first message will get UID 1.
  VtBaseHeader header{.length = sizeof(VtBaseHeader),
                      .next_uid = 1,
                      .end_of_data = sizeof(VtBaseHeader),
                      .frame_header_size = sizeof(VtFrameHeader)};
  header.path = path;
  return header;
}

/// Only a caller who asks for a new base outright may lose an old one's messages.
bool may_empty(AreaMode mode, i64 data_length) {
  // A data file no longer than its header holds no messages, so nothing is lost by emptying it.
  return mode == AreaMode::kCreate || data_length <= i64{sizeof(VtBaseHeader)} ||
         mapi_fail(kMapiBadFile);
}

bool write_empty_base(VtAreaData& area, std::string_view path) {
  vt_header_to_mem(area, vt_default_header(path));
  if (!vt_write_base_header(area, area.header)) return false;
  return (file_set_length(area.data_file.handle(), sizeof(VtBaseHeader)) == 0 &&
          file_set_length(area.index.file.handle(), 0) == 0) ||
         mapi_fail(kMapiWriteError);
}

/// A file that a create has made. Unless it is kept, it is closed and deleted again when the create
/// ends, however that fails.
class MadeFile {
 public:
  MadeFile(std::string_view name, File& opened)
      : name_(name),
        opened_(opened),
        made_(File(name, kOpenFlags | kOpenCreate | kOpenExclusive).close()) {}
  // A copy would delete the file a second time, perhaps after the original was told to keep it.
  MadeFile(const MadeFile&) = delete;
  MadeFile& operator=(const MadeFile&) = delete;
  ~MadeFile() {
    if (!made_) return;
    opened_.close();  // an open file cannot be deleted
    // An exception that leaves a destructor ends the program, so running out of memory must stop
    // here.
    try {
      file_remove(name_);
    } catch (const std::bad_alloc&) {
      // Then not even that is possible.
    }
  }

  // Call this once the files are a usable base or belong to someone else.
  void keep() { made_ = false; }

 private:
  std::string_view name_;
  File& opened_;
  // True only if the exclusive create succeeded. A file that was there before is therefore never
  // deleted.
  bool made_;
};

bool vt_create_base(VtAreaData& area, const BaseNames& names, AreaMode mode) {
  const u32 old_length = file_size(names.data);
  // A base with messages is refused here, before any file is made or opened.
  if (old_length != kNoSuchFile && !may_empty(mode, old_length)) return false;
  MadeFile data(names.data, area.data_file);
  MadeFile index(names.index, area.index.file);
  if (!vt_open_files(area, names)) return false;
  // Another node may have had the same idea, and been quicker. Then the files are its to keep.
  const bool theirs = !vt_lock_file(area);
  // The length is tested again under the lock, since messages may have arrived after the first
  // look.
  const bool empty = !theirs && may_empty(mode, area.data_file.seek_end());
  // Another process may have finished an empty base in the meantime. If its index has entries and
  // its header can be read, it is used as it stands, unless the caller asked for a new one.
  const bool in_use =
      empty && mode != AreaMode::kCreate && vt_idx_size(area.index) > 0 && vt_refresh_header(area);
  const bool created = in_use || (empty && write_empty_base(area, names.path));
  if (!theirs) vt_unlock_file(area);
  // Once both files are open, they are deleted only if we had the lock, found the base empty and
  // failed to write it.
  if (created || !empty) {
    data.keep();
    index.keep();
  }
  return created;
}

bool open_or_create(VtAreaData& area, const BaseNames& names, AreaMode mode) {
  switch (mode) {
    case AreaMode::kOpen: return vt_open_base(area, names);
    case AreaMode::kCreate: return vt_create_base(area, names, mode);
    case AreaMode::kOpenOrCreate:
      // Only a missing base leads to a create. One that fails for another reason, such as a bad
      // header, is reported and left alone.
      return vt_open_base(area, names) ||
             (mapi_error == kMapiNotFound && vt_create_base(area, names, mode));
  }
  return mapi_fail(kMapiNotFound);
}

/// Writes back what is pending, and closes the files, which ends the lock.
bool release(VtAreaData& area) {
  // Each result is stored before they are combined, so a failed step does not skip the later ones.
  // The base is marked finished only when its index has been written. The handle is gone
  // afterwards, even if the result is false.
  const bool header_written = !area.fHaveExclusive || vt_excl_end(area);
  const bool index_written = vt_idx_free(area.index);
  if (index_written) vt_mark_finished(area);
  const bool closed = area.data_file.close() || mapi_fail(kMapiWriteError);
  mapi_release_handle(vt_open_areas(), area);
  return header_written && index_written && closed;
}

bool close_messages(VtAreaData& area) {
  while (!area.open_msgs.empty()) {
    // The front is taken each time, as a successful close must remove the message from the list;
    // without that the loop would not end.
    if (vt_close_msg(&area.open_msgs.front()) != 0) return mapi_fail(kMapiStillOpen);
  }
  return true;
}

}  // namespace

AreaHandle* vt_open_area(std::string_view path, AreaMode mode, u16 type) {
  if (path.empty()) return mapi_fail<AreaHandle*>(kMapiBadArgument);
  return mapi_open_handle(vt_open_areas(), [&](VtAreaData& area) {
    mapi_init_area(area, type, kVortelOps);
    // The temporary names live until the whole expression is done, so the views that `MadeFile`
    // holds stay valid throughout.
    return open_or_create(area, BaseNames(path), mode) && mapi_succeed();
  });
}

int vt_close_area(AreaHandle* handle) {
  VtAreaData* area = vt_area_of(handle);
  // If a message cannot be closed, the area is not released and its handle can still be used.
  return mapi_status(area != nullptr && close_messages(*area) && release(*area));
}

void vt_close_all_areas() {
  while (!vt_open_areas().empty()) {
    VtAreaData& area = vt_open_areas().front();
    mapi_allocating([&] { return close_messages(area); });
    // Released whatever became of its messages, or one stubborn message would keep the loop going
    // for ever.
    release(area);
  }
}

bool vt_area_exists(std::string_view path) {
  return mapi_allocating([&] {
    const BaseNames names(path);
    return file_exists(names.data) && file_exists(names.index);
  });
}

bool vt_delete_files(std::string_view path) {
  return mapi_allocating([&] {
    const BaseNames names(path);
    // Both removals are tried, even if the first fails, and the result is true only if both
    // succeed.
    const bool data_removed = file_remove(names.data) == 0;
    return file_remove(names.index) == 0 && data_removed;
  });
}

}  // namespace velmora
