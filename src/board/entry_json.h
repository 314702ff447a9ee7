// An entry as the API shows it. Names go out as JSON strings only.
#pragma once

#include "board/store.h"

#include <nlohmann/json.hpp>

#include <string>

namespace board {

// The share link's fragment of a stored recording: "#watch=..." after the
// page's own address.
std::string watchFragmentOf(const Entry &entry);

// The entry's place on the board: id, day, rank, name, score, biggest
// haul, when it came and its watch link; with the recording when asked.
nlohmann::json entryJson(const Entry &entry, std::int64_t rank, std::int64_t of,
                         bool withRecording);

} // namespace board
