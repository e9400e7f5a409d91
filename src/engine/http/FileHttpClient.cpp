#include "engine/http/FileHttpClient.h"

#include <fstream>
#include <sstream>

namespace engine {

FileHttpClient::FileHttpClient(MainLoop& loop) : loop_(loop) {}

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

HttpClient::Id FileHttpClient::Send(HttpRequest request, Callback callback) {
  const Id id = nextId_++;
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
