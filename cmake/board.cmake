# seahaul-board: the board of the day's sea, a server above the simulator's
# libraries. HTTP is Debian's cpp-httplib (compiled, with its own zlib,
# brotli and OpenSSL) for routing and answers, with Boost.Beast's parser
# (header-only) framing each request first; JSON nlohmann-json, storage
# SQLite and libpqxx.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost 1.74 REQUIRED)

# The board's connections: its sockets read under caps and deadlines, each
# request framed by Beast (header-only) before the router sees it.
add_library(seahaul_platform_net STATIC
  src/platform/net/byte_range.cpp
  src/platform/net/http_front.cpp
)
target_include_directories(seahaul_platform_net PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(seahaul_platform_net PRIVATE Boost::headers)

add_library(seahaul_board STATIC
  src/board/client_address.cpp
  src/board/deadlines.cpp
  src/board/entry_json.cpp
  src/board/entry_rules.cpp
  src/board/postgres_store.cpp
  src/board/rate_limit.cpp
  src/board/recording_hash.cpp
  src/board/round_check.cpp
  src/board/router.cpp
  src/board/server.cpp
  src/board/site.cpp
  src/board/sqlite_store.cpp
  src/board/store.cpp
  # A Linux server's own: the game never cuts a connection.
  src/platform/os/connection_cut.cpp
)
target_link_libraries(seahaul_board PUBLIC seahaul_shell seahaul_command_line
  seahaul_replay seahaul_replay_link seahaul_entry seahaul_platform_headless
  nlohmann_json::nlohmann_json PkgConfig::HTTPLIB PkgConfig::SQLITE
  PkgConfig::PQXX OpenSSL::Crypto seahaul_platform_net)

add_executable(seahaul-board src/board/main.cpp)
target_link_libraries(seahaul-board PRIVATE seahaul_board)
