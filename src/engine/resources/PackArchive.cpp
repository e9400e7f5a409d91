/*
 * Opens a zip archive from a memory buffer with libzip and reads single entries out of it.
 * OpenFile loads the file and passes its bytes to OpenBytes, which also collects the entry names
 * once. The object owns both the buffer and the zip handle, and each Read works through that one
 * handle.
 */
#include "engine/resources/PackArchive.h"

#include <zip.h>

#include <fstream>
#include <sstream>

namespace engine {

std::shared_ptr<PackArchive> PackArchive::OpenBytes(std::string bytes, std::string* error) {
  auto fail = [&](std::string text) -> std::shared_ptr<PackArchive> {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (bytes.empty()) return fail("empty pack");
  std::shared_ptr<PackArchive> pack(new PackArchive());
  pack->bytes_ = std::move(bytes);
  zip_error_t zerr;
  zip_error_init(&zerr);
  // The 0 tells libzip not to take over the buffer, and it makes no copy either. The bytes must
  // therefore already sit in their final place in the object and stay unchanged while the archive
  // is open.
  zip_source_t* src = zip_source_buffer_create(pack->bytes_.data(), pack->bytes_.size(), 0, &zerr);
  if (!src) {
    std::string text = zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    return fail(text);
  }
  pack->zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
  if (!pack->zip_) {
    std::string text = zip_error_strerror(&zerr);
    // A failed open leaves the source with the caller; after a successful one the archive owns it,
    // so it is freed only on this path.
    zip_source_free(src);
    zip_error_fini(&zerr);
    return fail(text);
  }
  zip_error_fini(&zerr);
  const zip_int64_t count = zip_get_num_entries(pack->zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(pack->zip_, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    std::string n = name;
    if (!n.empty() && n.back() != '/') pack->entries_.push_back(std::move(n));
  }
  return pack;
}

std::shared_ptr<PackArchive> PackArchive::OpenFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return OpenBytes(ss.str(), error);
}

PackArchive::~PackArchive() {
  if (zip_) zip_discard(zip_);
}

std::optional<std::string> PackArchive::Read(const std::string& fileName) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip_, fileName.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  if (st.size > kMaxEntryBytes) return std::nullopt;
  zip_file_t* f = zip_fopen_index(zip_, st.index, 0);
  if (!f) return std::nullopt;
  std::string out(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t done = 0;
  // One zip_fread may return fewer bytes than asked for, hence the loop. An entry that ends early
  // or fails midway gives nothing instead of a cut-off file.
  while (done < st.size) {
    const zip_int64_t n = zip_fread(f, out.data() + done, st.size - done);
    if (n <= 0) break;
    done += static_cast<zip_uint64_t>(n);
  }
  zip_fclose(f);
  if (done != st.size) return std::nullopt;
  return out;
}

}  // namespace engine
