// What the game asked of the headless backend since its calls were last
// cleared, read the ways the tests ask about it.
#pragma once

#include "platform/headless/headless.h"

#include <string>
#include <vector>

namespace support {

// A base for fixtures, so their tests ask unqualified; every helper is
// static and reads the backend's one record.
struct RecordedCalls {
  using Call = platform::headless::Call;
  using CallKind = platform::headless::CallKind;

  // The calls of one kind, in call order.
  static std::vector<Call> calls(CallKind kind) {
    std::vector<Call> out;
    for (int i = 0; i < platform::headless::callCount(); ++i)
      if (platform::headless::call(i).kind == kind)
        out.push_back(platform::headless::call(i));
    return out;
  }

  static int playsOf(platform::Handle sound) {
    int n = 0;
    for (const Call &c : calls(CallKind::Play))
      n += c.handle == sound ? 1 : 0;
    return n;
  }

  // Centred drawings of pictures whose handle lies in [base, base + count).
  static std::vector<Call> drawsOf(platform::Handle base, int count = 1) {
    std::vector<Call> out;
    for (const Call &c : calls(CallKind::Centred))
      if (c.handle >= base && c.handle < base + count)
        out.push_back(c);
    return out;
  }

  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const Call &c : calls(CallKind::Text))
      out.emplace_back(c.text);
    return out;
  }

  // Index of the first recorded call matching pred, or -1.
  template <class Pred> static int firstCall(Pred pred) {
    for (int i = 0; i < platform::headless::callCount(); ++i)
      if (pred(platform::headless::call(i)))
        return i;
    return -1;
  }

  template <class Pred> static int lastCall(Pred pred) {
    for (int i = platform::headless::callCount() - 1; i >= 0; --i)
      if (pred(platform::headless::call(i)))
        return i;
    return -1;
  }
};

} // namespace support
