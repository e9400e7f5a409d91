/*
 * Turns requests into JavaScript fetches and brings their outcome back into C++ through two
 * exported functions. Send files a request in pending_ under a fresh id, and the script keeps an
 * AbortController under the same id; once either entry is gone, later news of that id is dropped.
 * Finished takes the entry out, writes a successful saveTo body to disk and passes the response to
 * Deliver, which posts the callback to the main loop. Posted work holds a watch on life_, so it
 * does nothing once the client is destroyed.
 */
#include "engine/http/FetchHttpClient.h"

#include <emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/http/NetworkHttpClient.h"
#include "engine/store/FileWriter.h"

namespace engine {
namespace {

// The one client the page's answers go to (the engine keeps one at a time).
FetchHttpClient* g_client = nullptr;

// Starts a fetch; the page calls back skyperch_fetch_done (and _progress while a streamed
// answer arrives). A time-out aborts the request: the whole request's when stallMs is 0,
// else the gap between two chunks.
// clang-format off
EM_JS(void, skyperch_fetch_start, (double id, const char* method, const char* url, const char* headers,
                                   const char* body, int bodyLength, int totalMs, int stallMs, double maxBytes,
                                   int streamed), {
  const ctrl = new AbortController();
  const fetches = Module.skyperchFetches || (Module.skyperchFetches = new Map());
  fetches.set(id, ctrl);
  let timer = 0;
  let why = "";
  const arm = (ms, reason) => {
    clearTimeout(timer);
    if (ms > 0) timer = setTimeout(() => { why = reason; ctrl.abort(); }, ms);
  };
  arm(stallMs > 0 ? stallMs : totalMs, "timed out");
  const init = { method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)), signal: ctrl.signal,
                 credentials: "same-origin", cache: "no-store" };
  if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
  const finish = (status, bytes, error) => {
    clearTimeout(timer);
    if (!fetches.delete(id)) return;
    const n = bytes ? bytes.length : 0;
    const data = _malloc(Math.max(1, n));
    if (n) HEAPU8.set(bytes, data);
    const errorText = lengthBytesUTF8(error) + 1;
    const err = _malloc(errorText);
    stringToUTF8(error, err, errorText);
    Module._skyperch_fetch_done(id, status, data, n, err);
    _free(data);
    _free(err);
  };
  (async () => {
    try {
      // Everything up to this first await runs inside the call from C++, so the address and body
      // are copied before Send's strings go away.
      const r = await fetch(UTF8ToString(url), init);
      const total = Number(r.headers.get("Content-Length") || 0);
      // A declared length over the cap fails before the body is read. A missing header counts as
      // 0, which leaves the check to the running count below.
      if (maxBytes > 0 && total > maxBytes) throw new Error("answer larger than " + maxBytes + " bytes");
      const chunks = [];
      let done = 0;
      if (r.body) {
        const reader = r.body.getReader();
        for (;;) {
          const part = await reader.read();
          if (part.done) break;
          chunks.push(part.value);
          done += part.value.length;
          if (maxBytes > 0 && done > maxBytes) throw new Error("answer larger than " + maxBytes + " bytes");
          if (stallMs > 0) arm(stallMs, "stalled");
          if (streamed && fetches.has(id)) Module._skyperch_fetch_progress(id, done, total);
        }
      }
      // Chunks of 3 and 5 bytes land at offsets 0 and 3 of an 8-byte array.
      const all = new Uint8Array(done);
      let at = 0;
      for (const c of chunks) { all.set(c, at); at += c.length; }
      finish(r.status, all, "");
    } catch (e) {
      // A timer's abort also ends up here; the reason it noted in why takes precedence over the
      // generic abort message.
      finish(0, null, why || String(e && e.message ? e.message : e) || "network error");
    }
  })();
});

EM_JS(void, skyperch_fetch_abort, (double id), {
  const fetches = Module.skyperchFetches;
  const ctrl = fetches && fetches.get(id);
  if (ctrl) {
    // The entry must go before the abort: the rejection that follows then finds no id in finish,
    // and C++ is not called.
    fetches.delete(id);
    ctrl.abort();
  }
});
// clang-format on

std::string Escape(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // High nibble first: '&' is 0x26 and becomes %26. The unsigned char keeps bytes above 0x7F
      // from giving a negative index.
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The pairs (a, "1 2") and (b, "x&y") give a=1%202&b=x%26y; escaping both sides keeps separators
// inside a value from splitting it.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& form) {
  std::string out;
  for (const auto& [key, value] : form) {
    if (!out.empty()) out += '&';
    out += Escape(key) + '=' + Escape(value);
  }
  return out;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + '"';
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // In "a%20b" the two digits after the sign become one space and i skips them. A percent sign
    // without two characters after it is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

FetchHttpClient::FetchHttpClient(MainLoop& loop, HttpClientOptions options) : loop_(loop), options_(options) {
  g_client = this;
}

FetchHttpClient::~FetchHttpClient() {
  for (const auto& [id, pending] : pending_) skyperch_fetch_abort(static_cast<double>(id));
  // Callbacks already posted to the loop capture this; ending the token makes them return before
  // they touch it.
  life_.End();
  // A client made later may have taken the pointer over, and then it must keep it.
  if (g_client == this) g_client = nullptr;
}

HttpClient::Id FetchHttpClient::Send(HttpRequest request, Callback callback) {
  const Id id = nextId_++;
  if (request.url.rfind("file://", 0) == 0) {
    // The program's own files: read at once, answered on the next frame like any other.
    const std::filesystem::path file = PercentDecode(request.url.substr(7));
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    std::string error;
    if (in) {
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    } else {
      error = "cannot read " + file.string();
    }
    // Filed as pending although the answer is already here, because Finished drops ids it cannot
    // find; this way saveTo works for files too.
    pending_[id] = Pending{std::move(request), std::move(callback)};
    Finished(id, error.empty() ? 200 : 0, std::move(bytes), std::move(error));
    return id;
  }
  std::string body = request.body;
  std::string contentType = request.contentType;
  if (!request.form.empty()) {
    body = FormEncode(request.form);
    contentType = "application/x-www-form-urlencoded";
  }
  std::string headers = "{";
  bool first = true;
  auto add = [&](std::string_view k, std::string_view v) {
    if (!first) headers += ',';
    first = false;
    headers += JsonString(k) + ':' + JsonString(v);
  };
  if (!contentType.empty()) add("Content-Type", contentType);
  // The request's own headers come last: when JSON.parse meets the same key twice, the later value
  // wins, so a Content-Type given here replaces the one above.
  for (const auto& [k, v] : request.headers) add(k, v);
  headers += '}';
  const bool streamed = !request.saveTo.empty();
  // The request's own limit comes first, then the client's limit for its kind of answer. It
  // travels as a double because JavaScript numbers are doubles.
  const double cap = static_cast<double>(
      request.maxBytes ? request.maxBytes : streamed ? options_.maxStreamBytes
                                                     : options_.maxAnswerBytes);
  // Zero for an ordinary request makes the script use the total time-out instead.
  const long stall = streamed ? (request.stallTimeoutMs ? request.stallTimeoutMs : options_.stallTimeoutMs) : 0;
  const std::string method = request.method.empty() ? std::string("GET") : request.method;
  const std::string url = request.url;
  pending_[id] = Pending{std::move(request), std::move(callback)};
  skyperch_fetch_start(static_cast<double>(id), method.c_str(), url.c_str(), headers.c_str(), body.data(),
                       static_cast<int>(body.size()), static_cast<int>(options_.totalTimeoutMs),
                       static_cast<int>(stall), cap, streamed ? 1 : 0);
  return id;
}

void FetchHttpClient::Cancel(Id id) {
  if (pending_.erase(id)) skyperch_fetch_abort(static_cast<double>(id));
}

void FetchHttpClient::Deliver(Callback callback, HttpResponse response) {
  // The request has left pending_ by now, so posted_ keeps it in InFlight until the loop runs the
  // callback. The count drops before the call, so the callback no longer sees its own request
  // there.
  ++posted_;
  loop_.Post([this, alive = life_.watch(), callback = std::move(callback), response = std::move(response)] {
    if (!alive) return;
    --posted_;
    if (callback) callback(response);
  });
}

void FetchHttpClient::Finished(Id id, long status, std::string body, std::string error) {
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending p = std::move(it->second);
  pending_.erase(it);
  HttpResponse r;
  r.status = error.empty() ? status : 0;
  r.error = std::move(error);
  if (r.ok() && !p.request.saveTo.empty()) {
    // Streamed answers land in their file whole, atomically, as the desktop's do at the end.
    std::string writeError;
    // With an error code create_directories does not throw; the code is not looked at here.
    std::error_code ec;
    if (p.request.saveTo.has_parent_path()) std::filesystem::create_directories(p.request.saveTo.parent_path(), ec);
    // Other statuses, a 404 for instance, leave the target file alone and hand their text over in
    // the response body.
    if (r.status >= 200 && r.status < 300) {
      if (WriteFileAtomically(p.request.saveTo, body, &writeError)) {
        r.saved = true;
        r.savedBytes = body.size();
      } else {
        // The server did answer, but a body that could not be stored is reported as a failure,
        // with status 0.
        r.status = 0;
        r.error = "cannot write " + p.request.saveTo.string() + ": " + writeError;
      }
    } else {
      r.body = std::move(body);
    }
  } else if (r.ok()) {
    r.body = std::move(body);
  }
  Deliver(std::move(p.callback), std::move(r));
}

void FetchHttpClient::Progressed(Id id, std::uint64_t done, std::uint64_t total) {
  const auto it = pending_.find(id);
  if (it == pending_.end() || !it->second.request.progress) return;
  // The progress function is copied into the task, since the pending entry may be gone when the
  // loop runs it.
  loop_.Post([alive = life_.watch(), progress = it->second.request.progress, done, total] {
    if (alive) progress(done, total);
  });
}

std::unique_ptr<HttpClient> MakeNetworkHttpClient(MainLoop& loop) { return std::make_unique<FetchHttpClient>(loop); }

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void skyperch_fetch_done(double id, int status, const char* data, int length, const char* error) {
  if (engine::g_client) {
    // The script frees both buffers after this call returns, so their contents are copied into
    // strings. The explicit length keeps zero bytes in a binary body.
    engine::g_client->Finished(static_cast<engine::HttpClient::Id>(id), status, std::string(data, length), error);
  }
}

EMSCRIPTEN_KEEPALIVE void skyperch_fetch_progress(double id, double done, double total) {
  if (engine::g_client) {
    engine::g_client->Progressed(static_cast<engine::HttpClient::Id>(id), static_cast<std::uint64_t>(done),
                                 static_cast<std::uint64_t>(total));
  }
}
}
