/*
 * Runs HTTP requests and local file reads through libcurl on one worker thread and delivers their
 * answers on the main loop. Send and Cancel put work into locked queues and wake the worker, whose
 * Run loop turns requests into Transfers, drives them through one multi handle and posts the
 * results. Answers go into memory, or into a file that a later request can resume. A shared
 * Delivery record outlives the client as long as posted answers hold it, so an answer can find out
 * on arrival that its request was cancelled or the client is gone.
 */
#include "engine/http/CurlHttpClient.h"
#include "engine/http/NetworkHttpClient.h"

#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// curl's global setup has to come before its other calls and should run once per process;
// call_once covers several clients being created, on different threads too.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Joins percent-encoded pairs: a = "x y" and b = "1&2" become a=x%20y&b=1%262. If curl can't
// escape a text, an empty one takes its place.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& form) {
  std::string out;
  CURL* esc = curl_easy_init();
  for (const auto& [key, value] : form) {
    if (!out.empty()) out += '&';
    char* k = curl_easy_escape(esc, key.data(), static_cast<int>(key.size()));
    char* v = curl_easy_escape(esc, value.data(), static_cast<int>(value.size()));
    out += k ? k : "";
    out += '=';
    out += v ? v : "";
    curl_free(k);
    curl_free(v);
  }
  curl_easy_cleanup(esc);
  return out;
}

// State that posted answers share with the client: an answer that reaches the main loop
// after its request was cancelled, or after the client is gone, is dropped there.
struct Delivery {
  // Guards the other three members, which the worker, the main loop and the callers of the client
  // all use.
  std::mutex mutex;
  // An id enters in Send and leaves when its answer reaches the loop or when the worker ends the
  // cancelled transfer.
  std::set<HttpClient::Id> inFlight;
  std::set<HttpClient::Id> cancelled;
  bool closed = false;
};

// One request as the worker runs it, owning its curl handle, header list and file. curl keeps raw
// pointers to this object and its error buffer, so it lives behind a unique_ptr and must not move.
// The handle has to be out of the multi handle before this is destroyed.
struct Transfer {
  HttpClient::Id id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::uint64_t limit = 0;
  bool overflow = false;
  bool isFile = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpClient::Callback callback;

  // A streamed answer: the file it goes to, the bytes it held before (a resumed part) and
  // whether the first bytes have been checked against what was asked for.
  std::filesystem::path saveTo;
  std::FILE* file = nullptr;
  // Bytes kept from an earlier part; set back to 0 when the server sends the whole file instead.
  std::uint64_t offset = 0;
  std::uint64_t written = 0;
  bool started = false;
  bool fileError = false;
  std::string openError;
  std::function<void(std::uint64_t, std::uint64_t)> progress;
  std::function<void(std::uint64_t, std::uint64_t)> postProgress;
  std::chrono::steady_clock::time_point lastProgress{};

  ~Transfer() {
    if (file) std::fclose(file);
    // The handle goes before the header list, which curl expects to stay valid as long as a handle
    // uses it.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Checked before appending, so the body never grows past the limit. The overflow flag lets
  // Finish tell this from other write errors.
  if (t->body.size() + n > t->limit) {
    t->overflow = true;
    return 0;  // makes curl end the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

size_t WriteFile(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->started) {
    t->started = true;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // Status 206 means the server honoured the range. With a 1000-byte part and a 200 answer,
    // appending would put a second beginning after the old bytes, so the file is cut to nothing
    // first.
    if (t->offset > 0 && status != 206) {
      // The server sends the whole answer instead of the rest: start the file again.
      std::fflush(t->file);
      if (::ftruncate(::fileno(t->file), 0) != 0 || std::fseek(t->file, 0, SEEK_SET) != 0) {
        t->fileError = true;
        return 0;
      }
      t->offset = 0;
    }
  }
  // Counts the resumed bytes too: with a limit of 1000, an offset of 900 and 80 written, a block
  // of 30 would make 1010 and ends the transfer.
  if (t->offset + t->written + n > t->limit) {
    t->overflow = true;
    return 0;
  }
  if (std::fwrite(data, 1, n, t->file) != n) {
    t->fileError = true;  // a full disk, typically
    return 0;
  }
  t->written += n;
  return n;
}

// Called by curl on the worker thread and passes on a report at most every 100 ms. Returning
// anything but 0 would abort the transfer.
int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->postProgress) return 0;
  const auto at = std::chrono::steady_clock::now();
  if (at - t->lastProgress < std::chrono::milliseconds(100)) return 0;
  t->lastProgress = at;
  // curl counts this answer's bytes, so a resumed part is added to both numbers: offset 400, now
  // 100 and total 600 are reported as 500 of 1000. An unknown total is passed on as 0.
  const std::uint64_t done = t->offset + static_cast<std::uint64_t>(now);
  t->postProgress(done, total > 0 ? t->offset + static_cast<std::uint64_t>(total) : 0);
  return 0;
}

}  // namespace

// The worker owns the curl handles and the running map. Other threads reach it through the two
// queues and the stop flag, all under queueMutex, and through curl_multi_wakeup, which curl allows
// from any thread.
struct CurlHttpClient::Impl {
  struct Pending {
    HttpClient::Id id;
    HttpRequest request;
    HttpClient::Callback callback;
  };

  MainLoop& loop;
  HttpClientOptions options;
  CURLM* multi = nullptr;
  std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
  std::atomic<HttpClient::Id> nextId{1};

  std::mutex queueMutex;
  std::vector<Pending> toAdd;
  std::vector<HttpClient::Id> toCancel;
  bool stop = false;

  std::map<CURL*, std::unique_ptr<Transfer>> running;  // worker thread only
  std::thread worker;

  Impl(MainLoop& l, HttpClientOptions o) : loop(l), options(o) {
    GlobalInitOnce();
    multi = curl_multi_init();
    // Started last, because Run uses the multi handle and the queues at once.
    worker = std::thread([this] { Run(); });
  }

  // The order matters: stop is set, the wakeup cuts the poll short, and the join makes sure that
  // nothing uses the multi handle when it is cleaned up. Answers already posted but not yet run
  // then see closed and are dropped without a callback.
  ~Impl() {
    {
      std::lock_guard lock(queueMutex);
      stop = true;
    }
    curl_multi_wakeup(multi);
    worker.join();
    {
      std::lock_guard lock(delivery->mutex);
      delivery->closed = true;
    }
    curl_multi_cleanup(multi);
  }

  std::unique_ptr<Transfer> Prepare(Pending& p) {
    auto t = std::make_unique<Transfer>();
    t->id = p.id;
    t->limit = options.maxAnswerBytes;
    t->callback = std::move(p.callback);
    t->easy = curl_easy_init();
    HttpRequest& r = p.request;
    t->isFile = r.url.rfind("file:", 0) == 0;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server must never redirect the game to a local file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Refuses an answer whose declared size is too large; the count in WriteBody covers answers
    // that declare none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxAnswerBytes));
    // Keeps curl from using signals for its timeouts, which doesn't suit a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Comes after the general options because it replaces some of them for a download: the write
    // function, the total timeout and the size limit.
    if (!r.saveTo.empty()) PrepareStream(*t, r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    std::string contentType = r.contentType;
    if (r.method == "POST") {
      std::string payload = r.body;
      if (!r.form.empty()) {
        payload = FormEncode(r.form);
        contentType = "application/x-www-form-urlencoded";
      }
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // Set before COPYPOSTFIELDS, which uses this size for its copy; the payload may hold zero
      // bytes, and the local string is gone when Prepare returns.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, payload.c_str());
    } else if (r.method != "GET") {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    if (!contentType.empty()) t->headers = curl_slist_append(t->headers, ("Content-Type: " + contentType).c_str());
    for (const auto& [name, value] : r.headers) t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    return t;
  }

  // A download into a file: resumed where an earlier part ends, limited by the request's
  // size, ended by a stall rather than by a total time.
  void PrepareStream(Transfer& t, HttpRequest& r) {
    CURL* e = t.easy;
    t.saveTo = r.saveTo;
    t.limit = r.maxBytes ? r.maxBytes : options.maxStreamBytes;
    std::error_code ec;
    if (t.saveTo.has_parent_path()) std::filesystem::create_directories(t.saveTo.parent_path(), ec);
    // A local copy is quick: always whole. A part over the limit is no part of this answer.
    const auto size = std::filesystem::file_size(t.saveTo, ec);
    // A missing file sets ec and starts at 0. With a limit of 1000, a 400-byte part resumes at
    // 400, while one of 1000 bytes starts over.
    t.offset = (!ec && !t.isFile && size < t.limit) ? size : 0;
    // The first mode keeps the bytes already there, the second empties or creates the file.
    t.file = std::fopen(t.saveTo.c_str(), t.offset > 0 ? "r+b" : "wb");
    if (!t.file) {
      t.openError = "cannot write " + t.saveTo.string() + ": " + std::strerror(errno);
      return;
    }
    if (t.offset > 0) {
      std::fseek(t.file, static_cast<long>(t.offset), SEEK_SET);
      curl_easy_setopt(e, CURLOPT_RANGE, (std::to_string(t.offset) + "-").c_str());
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    const long stallMs = r.stallTimeoutMs > 0 ? r.stallTimeoutMs : options.stallTimeoutMs;
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl takes whole seconds here, so the time is rounded up: 2500 ms becomes 3 seconds. It ends
    // the transfer when the speed stays below 1 byte per second for that long.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (stallMs + 999) / 1000));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit - t.offset));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteFile);
    if (r.progress) {
      t.progress = std::move(r.progress);
      // This outer function runs on the worker, which is joined before Impl goes, so it may use
      // this. The inner one runs later on the loop and holds the shared Delivery instead.
      t.postProgress = [this, id = t.id, fn = t.progress](std::uint64_t done, std::uint64_t total) {
        loop.Post([d = delivery, id, fn, done, total] {
          {
            std::lock_guard lock(d->mutex);
            if (d->closed || d->cancelled.count(id) || !d->inFlight.count(id)) return;
          }
          // Called after the lock is released, since the callback may call Send or Cancel, which
          // take the same mutex.
          fn(done, total);
        });
      };
      curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Progress);
      curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
      curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    }
  }

  void FinishStream(Transfer& t, CURLcode code, HttpResponse& response) {
    // Closing writes out what is still buffered, so a full disk may show up only here; a failed
    // close counts as a write error even when curl reports success.
    const bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    std::error_code ec;
    const bool tooLarge = t.overflow || code == CURLE_FILESIZE_EXCEEDED;
    const bool keepPart = !t.isFile && !tooLarge && !t.fileError && closed;
    if (code == CURLE_OK && closed) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      response.status = (t.isFile && status == 0) ? 200 : status;
      if (response.status >= 400) {
        // An error page is no part of the file.
        std::filesystem::remove(t.saveTo, ec);
        return;
      }
      response.saved = true;
      response.savedBytes = std::filesystem::file_size(t.saveTo, ec);
      // Calls the poster directly, past the 100 ms spacing, so a final report with both numbers
      // equal is posted ahead of the answer.
      if (t.postProgress) t.postProgress(response.savedBytes, response.savedBytes);
      return;
    }
    // Tested first, because an overflow makes curl report a plain write error.
    if (tooLarge) {
      response.error = "answer larger than " + std::to_string(t.limit) + " bytes";
    } else if (t.fileError || !closed) {
      response.error = "cannot write " + t.saveTo.string() + ": " + std::strerror(errno);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      response.error = "no data for too long (stalled transfer)";
    } else {
      response.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    }
    // A part cut off by the network is kept for the next attempt to resume.
    if (!keepPart) std::filesystem::remove(t.saveTo, ec);
  }

  // Turns a transfer's end into one posted answer. For a file that couldn't be opened, the stored
  // message is used and the curl code is ignored.
  void Finish(Transfer& t, CURLcode code) {
    HttpResponse response;
    if (!t.saveTo.empty()) {
      if (!t.openError.empty()) {
        response.error = t.openError;
      } else {
        FinishStream(t, code, response);
      }
      Post(t.id, std::move(t.callback), std::move(response));
      return;
    }
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      // A file URL has no HTTP status, so a successful read is reported as 200.
      response.status = (t.isFile && status == 0) ? 200 : status;
      response.body = std::move(t.body);
    } else if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
      response.error = "answer larger than " + std::to_string(options.maxAnswerBytes) + " bytes";
    } else {
      response.error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    }
    Post(t.id, std::move(t.callback), std::move(response));
  }

  void Post(HttpClient::Id id, HttpClient::Callback callback, HttpResponse response) {
    loop.Post([d = delivery, id, cb = std::move(callback), r = std::move(response)] {
      {
        std::lock_guard lock(d->mutex);
        if (d->closed) return;
        d->inFlight.erase(id);
        // erase returns 1 for a cancelled id, so the mark is cleared and the answer dropped in one
        // step.
        if (d->cancelled.erase(id)) return;
      }
      if (cb) cb(r);
    });
  }

  // The worker's loop: take the queued work, start and cancel transfers, let curl move data, post
  // what has ended, then wait. On stop it leaves at once, and transfers still running or queued
  // get no answer.
  void Run() {
    for (;;) {
      std::vector<Pending> adds;
      std::vector<HttpClient::Id> cancels;
      {
        std::lock_guard lock(queueMutex);
        if (stop) break;
        // Swapping keeps the lock short. New requests are handled before cancels, so a request
        // sent and cancelled within the same round is found in running and ended.
        adds.swap(toAdd);
        cancels.swap(toCancel);
      }
      for (Pending& p : adds) {
        std::unique_ptr<Transfer> t = Prepare(p);
        if (!t->openError.empty()) {
          Finish(*t, CURLE_WRITE_ERROR);
          continue;
        }
        CURL* e = t->easy;
        curl_multi_add_handle(multi, e);
        running.emplace(e, std::move(t));
      }
      for (HttpClient::Id id : cancels) {
        // When no transfer matches, its answer has already been posted, and the mark in cancelled
        // makes the loop drop it.
        for (auto it = running.begin(); it != running.end(); ++it) {
          if (it->second->id != id) continue;
          curl_multi_remove_handle(multi, it->first);
          // Destroys the Transfer, which closes a download's file but leaves it on disk, so a
          // later request can resume it.
          running.erase(it);
          // Ended before an answer was posted: nothing will come to clear its marks.
          std::lock_guard lock(delivery->mutex);
          delivery->inFlight.erase(id);
          delivery->cancelled.erase(id);
          break;
        }
      }
      int active = 0;
      curl_multi_perform(multi, &active);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The handle and result are copied out first, because the message is no longer valid once
        // the handle is removed.
        CURL* e = msg->easy_handle;
        const CURLcode code = msg->data.result;
        curl_multi_remove_handle(multi, e);
        auto it = running.find(e);
        if (it == running.end()) continue;
        Finish(*it->second, code);
        running.erase(it);
      }
      // Waits up to a second for network activity, or less when curl needs attention sooner or
      // Send, Cancel or the destructor wakes it.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [e, t] : running) curl_multi_remove_handle(multi, e);
    running.clear();
  }
};

CurlHttpClient::CurlHttpClient(MainLoop& loop, HttpClientOptions options)
    : impl_(std::make_unique<Impl>(loop, options)) {}

// Defined here, where Impl is complete, as the unique_ptr needs to destroy it.
CurlHttpClient::~CurlHttpClient() = default;

HttpClient::Id CurlHttpClient::Send(HttpRequest request, Callback callback) {
  const Id id = impl_->nextId++;
  {
    std::lock_guard lock(impl_->delivery->mutex);
    // Registered before the request is queued: otherwise a quick failure could be answered first,
    // and the id would then be added with nothing left to remove it.
    impl_->delivery->inFlight.insert(id);
  }
  {
    std::lock_guard lock(impl_->queueMutex);
    impl_->toAdd.push_back({id, std::move(request), std::move(callback)});
  }
  curl_multi_wakeup(impl_->multi);
  return id;
}

std::size_t CurlHttpClient::InFlight() const {
  std::lock_guard lock(impl_->delivery->mutex);
  // Also counts requests still waiting in the queue and finished ones whose answer the loop hasn't
  // run yet.
  return impl_->delivery->inFlight.size();
}

void CurlHttpClient::Cancel(Id id) {
  {
    std::lock_guard lock(impl_->delivery->mutex);
    // Only requests still owed an answer are remembered, so the set cannot grow forever.
    if (!impl_->delivery->inFlight.count(id)) return;
    // Marked before the worker is told, so that its cleanup can't run first and leave the mark
    // behind.
    impl_->delivery->cancelled.insert(id);
  }
  {
    std::lock_guard lock(impl_->queueMutex);
    impl_->toCancel.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

std::unique_ptr<HttpClient> MakeCurlHttpClient(MainLoop& loop) {
  return std::make_unique<CurlHttpClient>(loop);
}

std::unique_ptr<HttpClient> MakeNetworkHttpClient(MainLoop& loop) { return MakeCurlHttpClient(loop); }

}  // namespace engine
