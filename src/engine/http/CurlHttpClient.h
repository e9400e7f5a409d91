// The network HTTP client: libcurl driven by one worker thread, answers handed to the main
// loop. TLS is verified; the connect and total time-outs and the answer-size cap live here,
// not in the game's request runner. "file://" addresses go through the same client.
//
// An answer that arrived (any status) has an empty error; a failure (no connection, time-out,
// an answer over the size cap, a file that cannot be read) has status 0 and an error text.
// A file:// read that succeeded reports status 200. A request with saveTo streams its answer
// into that file (see HttpRequest).
#pragma once

#include <memory>

#include "engine/core/MainLoop.h"
#include "engine/http/HttpClient.h"

namespace engine {

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(MainLoop& loop, HttpClientOptions options = {});
  // Ends every transfer and joins the worker; answers not yet delivered are dropped.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  Id Send(HttpRequest request, Callback callback) override;
  void Cancel(Id id) override;
  std::size_t InFlight() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

std::unique_ptr<HttpClient> MakeCurlHttpClient(MainLoop& loop);

}  // namespace engine
