// The files the game keeps for the player: the best score, the folder's
// lock and the settings. Nothing the player names as an output (a
// recording, a trace, frames) may be one of them, or a save's temporary of
// one, however it is spelled.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> gameOwnFiles();
