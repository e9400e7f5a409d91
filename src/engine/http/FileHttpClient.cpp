/*
 * Serves each request on a thread of its own and posts the outcome to the main loop, where the
 * callback runs. A request with saveTo is copied to disk in pieces; the others are read whole into
 * memory. Cancel does not stop a thread: it records the id in a set under a mutex, and the posted
 * task looks there before it calls back. Posted tasks hold that set through a shared pointer, so
 * they can still check it after the client is gone.
 */
#include "engine/http/FileHttpClient.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

FileHttpClient::FileHttpClient(MainLoop& loop) : loop_(loop) {}

// Finished threads stay in workers_ until here, and destroying a joinable std::thread would end
// the program. The wait lasts until running reads and copies are done.
FileHttpClient::~FileHttpClient() {
  for (auto& t : workers_) t.join();
}

HttpResponse FileHttpClient::ReadFileUrl(const std::string& url) {
  HttpResponse r;
  constexpr std::string_view kScheme = "file://";
  if (url.rfind(kScheme, 0) != 0) {
    r.error = "unsupported address: " + url;
    return r;
  }
  std::string path = url.substr(kScheme.size());
  // "file:///a" and "file:////a" both name /a.
  while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.error = "Cannot open file: " + path;
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  r.body = ss.str();
  r.status = 200;
  return r;
}

HttpResponse FileHttpClient::CopyFileUrl(const HttpRequest& request, const Progress& progress) {
  HttpResponse r;
  constexpr std::string_view kScheme = "file://";
  if (request.url.rfind(kScheme, 0) != 0) {
    r.error = "unsupported address: " + request.url;
    return r;
  }
  std::string path = request.url.substr(kScheme.size());
  while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    r.error = "Cannot open file: " + path;
    return r;
  }
  std::error_code ec;
  const std::uint64_t total = std::filesystem::file_size(path, ec);
  const std::uint64_t limit = request.maxBytes ? request.maxBytes : kMaxStreamBytes;
  // Fails before the target is touched when the size is known. If it cannot be read, the check
  // inside the loop still holds the limit.
  if (!ec && total > limit) {
    r.error = "answer larger than " + std::to_string(limit) + " bytes";
    return r;
  }
  if (request.saveTo.has_parent_path()) std::filesystem::create_directories(request.saveTo.parent_path(), ec);
  std::ofstream out(request.saveTo, std::ios::binary | std::ios::trunc);
  std::vector<char> buf(1 << 20);
  std::uint64_t done = 0;
  while (in && out) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // A read that reaches the end still delivers a short piece: a 2.5 MiB file gives 1, 1 and 0.5
    // MiB, and the last is written before the loop ends.
    const auto n = static_cast<std::uint64_t>(in.gcount());
    if (n == 0) break;
    if (done + n > limit) {
      r.error = "answer larger than " + std::to_string(limit) + " bytes";
      break;
    }
    out.write(buf.data(), static_cast<std::streamsize>(n));
    done += n;
    if (progress) progress(done, total);
  }
  out.close();
  // Closing first flushes the buffer, so a late write error shows here. A normal end of input sets
  // eof and fail but not bad, hence in.bad().
  if (r.error.empty() && (!out || in.bad())) r.error = "cannot write " + request.saveTo.string();
  if (!r.error.empty()) {
    std::filesystem::remove(request.saveTo, ec);
    return r;
  }
  r.status = 200;
  r.saved = true;
  r.savedBytes = done;
  return r;
}

HttpClient::Id FileHttpClient::Send(HttpRequest request, Callback callback) {
  const Id id = nextId_++;
  if (!request.saveTo.empty()) {
    workers_.emplace_back([this, id, request = std::move(request), cb = std::move(callback), shared = shared_] {
      const auto fn = request.progress;
      Progress post;
      if (fn) {
        post = [this, id, fn, shared](std::uint64_t done, std::uint64_t total) {
          loop_.Post([id, fn, shared, done, total] {
            {
              std::lock_guard lock(shared->mutex);
              // Only looked up, not erased: the final task must still find the id.
              if (shared->cancelled.count(id)) return;
            }
            fn(done, total);
          });
        };
      }
      HttpResponse r = CopyFileUrl(request, post);
      loop_.Post([id, r = std::move(r), cb, shared] {
        {
          std::lock_guard lock(shared->mutex);
          if (shared->cancelled.erase(id)) return;
        }
        // Called with the lock released, so the callback may itself call Cancel.
        if (cb) cb(r);
      });
    });
    return id;
  }
  workers_.emplace_back([this, id, url = std::move(request.url), cb = std::move(callback), shared = shared_] {
    HttpResponse r = ReadFileUrl(url);
    loop_.Post([id, r = std::move(r), cb, shared] {
      {
        std::lock_guard lock(shared->mutex);
        if (shared->cancelled.erase(id)) return;
      }
      if (cb) cb(r);
    });
  });
  return id;
}

void FileHttpClient::Cancel(Id id) {
  std::lock_guard lock(shared_->mutex);
  shared_->cancelled.insert(id);
}

}  // namespace engine
