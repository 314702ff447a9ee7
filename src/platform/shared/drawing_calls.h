// The game's picture and text calls are answered once, here, for both
// backends: each backend only says where they land, and may watch them. So
// the simulator's frames and the window's come from the same code.
#pragma once

#include "platform/api/platform.h"

namespace platform::detail {

class Stage;
class Worker;

// Each backend defines these four.
//
// The running library's stage, where pictures and fonts are loaded; null
// before its start and after its end.
Stage *stageForLoading();
// Where drawing lands (the same stage), or null to check each call and draw
// nothing (the simulator when no one looks at its pictures). Asked only
// while stageForLoading() is not null.
Stage *stageForDrawing();
// Decodes pictures and fonts after the first picture is shown; null to
// decode them at once.
Worker *decodingWorker();

enum class Drawn : std::uint8_t { At, Centred, Text, FontText };
// Every drawing call, valid or not, before it is checked.
void noteDrawn(Drawn kind, Handle handle, int x, int y, int mirrored,
               Colour colour, const char *text);

} // namespace platform::detail
