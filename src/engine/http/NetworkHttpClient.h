// The HTTP client of the platform the engine was built for: libcurl on the desktop, the
// browser's Fetch API in a web build. Callers only see the HttpClient seam.
#pragma once

#include <memory>

#include "engine/core/MainLoop.h"
#include "engine/http/HttpClient.h"

namespace engine {

std::unique_ptr<HttpClient> MakeNetworkHttpClient(MainLoop& loop);

}  // namespace engine
