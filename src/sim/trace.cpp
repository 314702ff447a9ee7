#include "sim/trace.h"

#include "core/assets.h"
#include "core/game_state.h"
#include "platform/headless/headless.h"
#include "sim/json.h"

#include <cstddef>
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

// What each line leaves out, member by member. A new member of the game
// state must be added here (the test of this list sees to it), marked shown
// once appendState writes it, or given the reason it is left out.
//
// The list used to be a static_assert on the records' sizes, which let a new
// one-byte member through whenever it fell into padding (after
// Player::mirrored, say): the size did not change. Nor can any count of
// bytes, offsets or gaps tell a member from padding. What can is a
// structured binding: it must name every member of its record, no more and
// no fewer, or it does not compile. tests/sim/trace_members_test.cpp binds
// each record that way and holds this list to what it binds, member by
// member, in place and size; it also changes each member in turn and checks
// that a line changes exactly when the member is marked shown.
constexpr const char *kShown = nullptr;
constexpr const char *kSameEveryRound =
    "set to the same value by every round start";

// A member's name, place and size, its name written once.
#define MEMBER(R, m) #m, offsetof(R, m), sizeof(R::m)

constexpr StateMember kInputMembers[] = {
    {MEMBER(TickInput, keySnapshot), "the script says which keys are down", {}},
    {MEMBER(TickInput, keyHoldCounters), "counted from the script's keys", {}},
};

// A fish's slot is listed while it lives (alive 1), with every member.
constexpr StateMember kFishMembers[] = {
    {MEMBER(Fish, x), kShown, {}},        {MEMBER(Fish, y), kShown, {}},
    {MEMBER(Fish, radius), kShown, {}},   {MEMBER(Fish, kind), kShown, {}},
    {MEMBER(Fish, sprite), kShown, {}},   {MEMBER(Fish, alive), kShown, {}},
    {MEMBER(Fish, age), kShown, {}},      {MEMBER(Fish, frame), kShown, {}},
    {MEMBER(Fish, vx), kShown, {}},       {MEMBER(Fish, vy), kShown, {}},
    {MEMBER(Fish, mirrored), kShown, {}}, {MEMBER(Fish, fed), kShown, {}},
};

constexpr StateMember kPlayerMembers[] = {
    {MEMBER(Player, x), kShown, {}},
    {MEMBER(Player, y), kShown, {}},
    {MEMBER(Player, speed), kShown, {}},
    {MEMBER(Player, sprite), kShown, {}},
    {MEMBER(Player, frame), kShown, {}},
    {MEMBER(Player, mirrored), kShown, {}},
    {MEMBER(Player, walkCounter), kShown, {}},
};

constexpr StateMember kNetMembers[] = {
    {MEMBER(Net, state), kShown, {}},
    {MEMBER(Net, x), kShown, {}},
    {MEMBER(Net, y), kShown, {}},
    {MEMBER(Net, speed), kSameEveryRound, {}},
    {MEMBER(Net, reach), kSameEveryRound, {}},
    {MEMBER(Net, sprite), kShown, {}},
    {MEMBER(Net, haul), kShown, {}},
};

// A pellet's slot is listed while it falls (active 1), with its place.
constexpr StateMember kPelletMembers[] = {
    {MEMBER(FoodPellet, active), kShown, {}},
    {MEMBER(FoodPellet, x), kShown, {}},
    {MEMBER(FoodPellet, y), kShown, {}},
    {MEMBER(FoodPellet, vy), kSameEveryRound, {}},
    {MEMBER(FoodPellet, radius), kSameEveryRound, {}},
};

constexpr StateMember kGameStateMembers[] = {
    {MEMBER(GameState, scene), kShown, {}},
    {MEMBER(GameState, previousScene), "the scene the line before shows", {}},
    {MEMBER(GameState, input), "the keyboard record, which the script gives",
     kInputMembers},
    {MEMBER(GameState, menuSelection), kShown, {}},
    {MEMBER(GameState, hiScore), kShown, {}},
    {MEMBER(GameState, roundEndFoundNewBest),
     "the result screen's text shows it",
     {}},
    {MEMBER(GameState, verdictNewBest),
     "the result screen's text shows it",
     {}},
    {MEMBER(GameState, roundClock), kShown, {}},
    {MEMBER(GameState, readyPending), kShown, {}},
    {MEMBER(GameState, fishPool), kShown, kFishMembers},
    {MEMBER(GameState, player), kShown, kPlayerMembers},
    {MEMBER(GameState, score), kShown, {}},
    {MEMBER(GameState, net), kShown, kNetMembers},
    {MEMBER(GameState, foodRing), kShown, kPelletMembers},
    {MEMBER(GameState, nextFood), kShown, {}},
    {MEMBER(GameState, random),
     "thousands of bytes of generator; the run's seed and the places of the "
     "eggs it picks show it",
     {}},
    {MEMBER(GameState, seaOfTheDay),
     "set once at the start from the run's seed, which the trace's run names",
     {}},
};

#undef MEMBER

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

std::span<const StateMember> gameStateMembers() { return kGameStateMembers; }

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
  appendField(o, "scene", game.scene);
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
    const FoodPellet &p = game.foodRing[slot];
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
    const Fish &f = game.fishPool[slot];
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
