// One request as the services see it (the path decoded, the query and a form body as
// parameters) and the answer they fill in. The HTTP front end owns the wire format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

struct Request {
  std::string method;
  std::string path;    // percent-decoded, without the query
  std::string target;  // as sent
  std::vector<std::pair<std::string, std::string>> params;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string client;  // the peer's address

  bool HasParam(std::string_view name) const;
  // The first value of the parameter; empty when absent.
  std::string Param(std::string_view name) const;
  // The first value of the header (names compared without case); empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

// What completes a deferred answer; it runs on the request's loop.
using Finish = std::function<void()>;
// Hands a Finish back to the request's loop; callable from any thread, once.
using Resume = std::function<void(Finish)>;

// A file opened for an answer, with its size; closed with its holder.
struct OpenFile {
  int fd = -1;
  std::uint64_t size = 0;

  OpenFile() = default;
  OpenFile(int f, std::uint64_t bytes) : fd(f), size(bytes) {}
  OpenFile(OpenFile&& o) noexcept : fd(std::exchange(o.fd, -1)), size(o.size) {}
  OpenFile& operator=(OpenFile&& o) noexcept;
  ~OpenFile();
  explicit operator bool() const { return fd >= 0; }
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set: the answer is this file, streamed (ranges honoured) instead of body.
  std::filesystem::path file;
  // With file, when it is already open: it is not looked up again.
  OpenFile opened;
  // The connection closes once the answer is written.
  bool closeAfter = false;
  // Set by a handler whose answer waits for something slow (a commit): the front end calls it
  // once, after the handler, and its loop serves other connections until resume is called;
  // the Finish given to resume then fills in this answer.
  std::function<void(Resume resume)> later;

  void SetContent(std::string text, std::string type) {
    body = std::move(text);
    contentType = std::move(type);
  }
};

// %XX decoded; with plusIsSpace (queries and forms) '+' too. Nullopt-free: a bad escape
// stays as it was sent.
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// The same into out, which keeps its room.
void PercentDecode(std::string_view text, bool plusIsSpace, std::string& out);
// name=value&... into params.
void ParseParams(std::string_view text, std::vector<std::pair<std::string, std::string>>& params);

}  // namespace server
