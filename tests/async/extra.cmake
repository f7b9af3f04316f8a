# The loopback HTTP server of the request tests speaks TLS through OpenSSL (Debian libssl-dev).
find_package(OpenSSL REQUIRED)
target_link_libraries(test_${name} PRIVATE OpenSSL::SSL OpenSSL::Crypto)
