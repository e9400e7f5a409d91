# The network tests run the clients against loopback peers: cpp-httplib test servers, and
# the reference services in-process.
find_package(OpenSSL REQUIRED)
target_link_libraries(test_${name} PRIVATE skyperch_server_lib PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
