#include "sim/trace.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "sim/json.h"

#include <cstring>

namespace sim {

namespace headless = platform::headless;
using headless::Call;
using headless::CallKind;

const std::string *EntryNames::find(platform::Handle handle) {
  if (const auto known = known_.find(handle); known != known_.end())
    return &known->second;
  // Only names are remembered: a handle that names nothing now is asked
  // again next time, which costs little since invalid handles fail fast.
  char name[64];
  const bool found = kind_ == Kind::Picture
                         ? headless::isLoadedPicture(handle) &&
                               pictureEntryName(handle, name, sizeof name)
                         : headless::isLoadedSound(handle) &&
                               soundEntryName(handle, name, sizeof name);
  if (!found)
    return nullptr;
  return &known_.emplace(handle, name).first->second;
}

namespace {

// Every line shows the game state but these members, which the trace leaves
// out on purpose: previousScene, the input record (the script says what it
// holds), roundEndFoundNewBest and verdictNewBest (the result screen's text
// shows them), the net's speed and reach (the same every round), and the
// pellets that are not active. A new member changes a size below and stops
// the build here: write it out, or add it to this list.
static_assert(sizeof(GameState) == 15572 && sizeof(Fish) == 44 &&
                  sizeof(Player) == 28 && sizeof(Net) == 28 &&
                  sizeof(FoodPellet) == 20 && sizeof(TickInput) == 1280,
              "game state changed: update the trace and the list above");

void appendField(std::string &out, const char *name, std::int64_t value) {
  out += '"';
  out += name;
  out += "\":";
  appendInteger(out, value);
  out += ',';
}

void appendColour(std::string &out, platform::Colour colour) {
  out += '[';
  appendInteger(out, (colour >> 16) & 0xff);
  out += ',';
  appendInteger(out, (colour >> 8) & 0xff);
  out += ',';
  appendInteger(out, colour & 0xff);
  out += ']';
}

std::string_view textOf(const Call &c) {
  return {c.text, strnlen(c.text, sizeof c.text)};
}

// Drops the comma after the last element of an array or object.
void closeWith(std::string &out, char bracket) {
  if (out.back() == ',')
    out.back() = bracket;
  else
    out += bracket;
}

} // namespace

void TraceWriter::learnCatalogue() {
  // The menu's Exit ends the library inside a tick, and from then on nothing
  // counts as loaded; names learnt now keep that tick's line like the others.
  visitCatalogue(
      [](platform::Handle handle, void *context) {
        auto *writer = static_cast<TraceWriter *>(context);
        writer->pictures_.find(handle);
        writer->sounds_.find(handle);
      },
      this);
}

void TraceWriter::appendPicture(platform::Handle handle) {
  if (const std::string *name = pictures_.find(handle))
    appendString(line_, *name);
  else
    line_ += "null";
}

void TraceWriter::appendSound(platform::Handle handle) {
  if (const std::string *name = sounds_.find(handle))
    appendString(line_, *name);
  else
    line_ += "null";
}

void TraceWriter::appendState(std::uint64_t tick) {
  std::string &o = line_;
  o += "{\"tick\":";
  appendInteger(o, static_cast<std::int64_t>(tick));
  o += ',';
  appendField(o, "scene", game.Scene);
  appendField(o, "presents", headless::presentCount());
  appendField(o, "menuSelection", game.menuSelection);
  appendField(o, "roundClock", game.roundClock);
  appendField(o, "readyPending", game.readyPending);
  appendField(o, "score", game.score);
  appendField(o, "hiScore", game.hiScore);

  o += "\"player\":{";
  appendField(o, "x", game.player.x);
  appendField(o, "y", game.player.y);
  appendField(o, "speed", game.player.speed);
  appendField(o, "frame", game.player.frame);
  appendField(o, "mirrored", game.player.mirrored);
  appendField(o, "walkCounter", game.player.walkCounter);
  o += "\"sprite\":";
  appendPicture(game.player.sprite);
  o += "},";

  o += "\"net\":{";
  appendField(o, "state", game.net.state);
  appendField(o, "x", game.net.x);
  appendField(o, "y", game.net.y);
  appendField(o, "haul", game.net.haul);
  o += "\"sprite\":";
  appendPicture(game.net.sprite);
  o += "},";

  appendField(o, "nextFood", game.nextFood);

  o += "\"pellets\":[";
  for (int slot = 0; slot < kFoodSlots; ++slot) {
    const FoodPellet &p = game.FoodRing[slot];
    if (p.active != 1)
      continue;
    o += '[';
    appendInteger(o, slot);
    o += ',';
    appendInteger(o, p.x);
    o += ',';
    appendInteger(o, p.y);
    o += "],";
  }
  closeWith(o, ']');
  o += ',';

  o += "\"fish\":[";
  for (int slot = 0; slot < kFishSlots; ++slot) {
    const Fish &f = game.FishPool[slot];
    if (f.alive != 1)
      continue;
    o += '[';
    for (const std::int64_t v :
         {std::int64_t{slot}, std::int64_t{f.kind}, std::int64_t{f.x},
          std::int64_t{f.y}, std::int64_t{f.radius}, std::int64_t{f.age},
          std::int64_t{f.frame}}) {
      appendInteger(o, v);
      o += ',';
    }
    appendFloat(o, f.vx);
    o += ',';
    appendFloat(o, f.vy);
    o += ',';
    appendInteger(o, f.mirrored);
    o += ',';
    appendInteger(o, f.fed);
    o += ',';
    appendPicture(f.sprite);
    o += "],";
  }
  closeWith(o, ']');
  o += ',';
}

void TraceWriter::appendCalls() {
  std::string &o = line_;
  const int count = headless::callCount();
  for (const CallKind wanted : {CallKind::Play, CallKind::Stop}) {
    o += wanted == CallKind::Play ? "\"sounds\":[" : "\"stopped\":[";
    for (int i = 0; i < count; ++i) {
      const Call &c = headless::call(i);
      if (c.kind != wanted)
        continue;
      appendSound(c.handle);
      o += ',';
    }
    closeWith(o, ']');
    o += ',';
  }
  if (withDraws_) {
    o += "\"draws\":[";
    for (int i = 0; i < count; ++i) {
      const Call &c = headless::call(i);
      switch (c.kind) {
      case CallKind::At:
      case CallKind::Centred:
        o += c.kind == CallKind::At ? "[\"at\"," : "[\"centred\",";
        appendPicture(c.handle);
        o += ',';
        appendInteger(o, c.x);
        o += ',';
        appendInteger(o, c.y);
        if (c.kind == CallKind::Centred) {
          o += ',';
          appendInteger(o, c.mirrored);
        }
        o += "],";
        break;
      case CallKind::Text:
      case CallKind::FontText:
        o += c.kind == CallKind::Text ? "[\"text\"," : "[\"fonttext\",";
        appendInteger(o, c.x);
        o += ',';
        appendInteger(o, c.y);
        o += ',';
        appendColour(o, c.colour);
        o += ',';
        appendString(o, textOf(c));
        o += "],";
        break;
      case CallKind::Play:
      case CallKind::Stop:
        break;
      }
    }
    closeWith(o, ']');
    o += ',';
  }
  closeWith(o, '}');
  o += '\n';
}

bool TraceWriter::writeTick(std::uint64_t tick, std::FILE *out) {
  line_.clear();
  appendState(tick);
  appendCalls();
  return std::fwrite(line_.data(), 1, line_.size(), out) == line_.size();
}

} // namespace sim
