// Answers that wait for something slow (a commit) without holding up their event loop: one
// loop keeps reading and answering other connections meanwhile, each waiting answer goes out
// once resumed, and a server torn down with answers still waiting lives until they resume.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RawConnection.h"
#include "app/server/HttpServer.h"

namespace {

using namespace std::chrono_literals;

// Requests for /wait park their Resume here; any other path is answered at once.
struct Parking {
  std::mutex mutex;
  std::vector<std::function<void()>> waiting;

  std::size_t count() {
    std::lock_guard lock(mutex);
    return waiting.size();
  }
  // Resumes every parked answer from the calling thread.
  void ResumeAll() {
    std::vector<std::function<void()>> all;
    {
      std::lock_guard lock(mutex);
      all.swap(waiting);
    }
    for (const std::function<void()>& resume : all) resume();
  }
};

std::unique_ptr<server::HttpServer> OneLoopServer(Parking& parking, server::ConnectionLimits limits = {}) {
  limits.loops = 1;
  return std::make_unique<server::HttpServer>(
      limits,
      [&parking](const server::Request& req, server::Response& res) {
        if (req.path != "/wait") return res.SetContent("now", "text/plain");
        res.later = [&parking, &res](server::Resume resume) {
          std::lock_guard lock(parking.mutex);
          parking.waiting.push_back([&res, resume] {
            // The answer is filled in on the loop, after the resume.
            resume([&res] { res.SetContent("done", "text/plain"); });
          });
        };
      },
      [](const server::Exchange&) {});
}

bool WaitFor(const std::function<bool()>& what, std::chrono::milliseconds limit = 5s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!what()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

const std::string kWait = "GET /wait HTTP/1.1\r\nHost: x\r\n\r\n";
const std::string kNow = "GET /now HTTP/1.1\r\nHost: x\r\n\r\n";

TEST(DeferredAnswers, OneLoopServesOthersWhileAnswersWait) {
  Parking parking;
  std::unique_ptr<server::HttpServer> http = OneLoopServer(parking);
  std::string error;
  ASSERT_TRUE(http->Listen("127.0.0.1", 0, error)) << error;
  std::thread loop([&] { http->Run(); });
  constexpr int kWaiting = 8;
  std::vector<std::unique_ptr<testraw::Raw>> waiting;
  for (int i = 0; i < kWaiting; ++i) {
    waiting.push_back(std::make_unique<testraw::Raw>(http->port()));
    ASSERT_TRUE(waiting.back()->Send(kWait));
  }
  // A blocked loop would read only the first of them.
  EXPECT_TRUE(WaitFor([&] { return parking.count() == kWaiting; })) << parking.count() << " parked";
  testraw::Raw other(http->port());
  ASSERT_TRUE(other.Send(kNow));
  EXPECT_NE(other.ReadAnswer(2s).find("\r\n\r\nnow"), std::string::npos);
  // Nothing goes out before its resume.
  EXPECT_EQ(waiting[0]->ReadAnswer(100ms), "");
  std::thread resumer([&] { parking.ResumeAll(); });
  resumer.join();
  for (int i = 0; i < kWaiting; ++i) {
    const std::string answer = waiting[static_cast<std::size_t>(i)]->ReadAnswer(2s);
    EXPECT_NE(answer.find("200 OK"), std::string::npos) << i << ": " << answer;
    EXPECT_NE(answer.find("\r\n\r\ndone"), std::string::npos) << i << ": " << answer;
  }
  // The connection stays usable after a deferred answer.
  ASSERT_TRUE(waiting[0]->Send(kNow));
  EXPECT_NE(waiting[0]->ReadAnswer(2s).find("\r\n\r\nnow"), std::string::npos);
  http->Stop();
  loop.join();
}

// The request's deadline is for reading it: an answer that waits longer for its commit still
// goes out, and the connection stays.
TEST(DeferredAnswers, AnAnswerMayWaitPastTheRequestDeadline) {
  Parking parking;
  server::ConnectionLimits limits;
  limits.requestDeadline = 200ms;
  std::unique_ptr<server::HttpServer> http = OneLoopServer(parking, limits);
  std::string error;
  ASSERT_TRUE(http->Listen("127.0.0.1", 0, error)) << error;
  std::thread loop([&] { http->Run(); });
  testraw::Raw client(http->port());
  ASSERT_TRUE(client.Send(kWait));
  ASSERT_TRUE(WaitFor([&] { return parking.count() == 1; }));
  std::this_thread::sleep_for(600ms);
  parking.ResumeAll();
  EXPECT_NE(client.ReadAnswer(2s).find("\r\n\r\ndone"), std::string::npos);
  ASSERT_TRUE(client.Send(kNow));
  EXPECT_NE(client.ReadAnswer(2s).find("\r\n\r\nnow"), std::string::npos);
  http->Stop();
  loop.join();
}

TEST(DeferredAnswers, AServerTornDownWithAnswersWaitingLastsUntilTheyResume) {
  Parking parking;
  std::unique_ptr<server::HttpServer> http = OneLoopServer(parking);
  std::string error;
  ASSERT_TRUE(http->Listen("127.0.0.1", 0, error)) << error;
  std::thread loop([&] { http->Run(); });
  testraw::Raw client(http->port());
  ASSERT_TRUE(client.Send(kWait));
  ASSERT_TRUE(WaitFor([&] { return parking.count() == 1; }));
  http->Stop();
  loop.join();
  // The resume comes after the loop stopped, while the server is being destroyed: it must
  // still find the loop to post to.
  std::thread resumer([&] {
    std::this_thread::sleep_for(100ms);
    parking.ResumeAll();
  });
  const auto began = std::chrono::steady_clock::now();
  http.reset();
  EXPECT_GE(std::chrono::steady_clock::now() - began, 50ms);
  resumer.join();
}

}  // namespace
