#include "platform/shared/sounds.h"

#include <algorithm>

namespace platform::detail {

Sounds::Sounds(SoundOutput *output) : output_(output) {
  // The game loads nine; no play grows anything.
  sounds_.reserve(64);
}

Handle Sounds::load(const char *path, int copies, Worker *worker) {
  std::vector<unsigned char> bytes;
  if (!readSoundFile(path, bytes))
    return kNoHandle;
  Sound sound;
  if (worker != nullptr) {
    // Only the decoding, most of the time a sound takes to load, waits: a
    // file whose headers do not read fails here, as it would decoded.
    if (!opensAsSound(bytes))
      return kNoHandle;
    sound.decoding = handOver<ChunkPtr>(
        *worker, [bytes = std::move(bytes)] { return decodeSound(bytes); },
        Worker::Turn::First);
  } else {
    sound.chunk = decodeSound(bytes);
    if (!sound.chunk)
      return kNoHandle;
    sound.length = presentationsOf(*sound.chunk);
  }
  sound.copies = std::clamp(copies, 1, kMostCopies);
  sound.firstVoice = voices_;
  if (output_ != nullptr && !output_->addVoices(voices_ + sound.copies))
    return kNoHandle;
  voices_ += sound.copies;
  sounds_.push_back(std::move(sound));
  return static_cast<Handle>(sounds_.size());
}

bool Sounds::isLoaded(Handle sound) const { return find(sound) != nullptr; }

Sounds::Sound *Sounds::find(Handle sound) {
  if (sound < 1 || static_cast<std::size_t>(sound) > sounds_.size())
    return nullptr;
  return &sounds_[static_cast<std::size_t>(sound) - 1];
}

const Sounds::Sound *Sounds::find(Handle sound) const {
  return const_cast<Sounds *>(this)->find(sound);
}

void Sounds::takeDecoded(Sound &s, bool wait) {
  if (!s.decoding || (!wait && !s.decoding->done()))
    return;
  s.chunk = std::move(s.decoding->get());
  s.decoding.reset();
  s.length = s.chunk ? presentationsOf(*s.chunk) : 0;
}

bool Sounds::copyPlaying(const Sound &s, const Copy &c) const {
  if (!c.on)
    return false;
  // Until its decoding is in, a sound counts as playing from its play call.
  if (s.decoding)
    return true;
  if (!s.chunk)
    return false;
  return c.looping || clock_ < c.startedAt + s.length;
}

int Sounds::play(Handle sound, PlayMode mode, int fromStart) {
  Sound *s = find(sound);
  if (s == nullptr)
    return -1;
  takeDecoded(*s, false);
  // A sound that turned out not to decode stays silent.
  if (!s->decoding && !s->chunk)
    return -1;
  // Without the from-the-start flag a sound that still plays is left alone.
  if (fromStart != 1 && isPlaying(sound) == 1)
    return 0;
  const int index = s->next;
  s->next = (s->next + 1) % s->copies;
  Copy &c = s->copy[static_cast<std::size_t>(index)];
  if (c.waiting)
    --waiting_;
  c.on = true;
  c.looping = mode == PlayMode::Loop;
  c.startedAt = clock_;
  c.waiting = s->decoding != nullptr;
  if (c.waiting)
    ++waiting_;
  if (output_ == nullptr)
    return 0;
  // The copy's earlier start is cut off now, even when this one waits.
  if (c.waiting)
    output_->stopVoice(s->firstVoice + index);
  else
    output_->startVoice(s->firstVoice + index, *s->chunk, 0, c.looping);
  return 0;
}

int Sounds::isPlaying(Handle sound) {
  Sound *s = find(sound);
  if (s == nullptr)
    return -1;
  for (int i = 0; i < s->copies; ++i)
    if (copyPlaying(*s, s->copy[static_cast<std::size_t>(i)]))
      return 1;
  return 0;
}

int Sounds::stop(Handle sound) {
  Sound *s = find(sound);
  if (s == nullptr)
    return -1;
  for (int i = 0; i < s->copies; ++i) {
    Copy &c = s->copy[static_cast<std::size_t>(i)];
    if (c.waiting)
      --waiting_;
    c = Copy{};
    if (output_ != nullptr)
      output_->stopVoice(s->firstVoice + i);
  }
  return 0;
}

void Sounds::presented(bool decodeWaiting) {
  ++clock_;
  if (waiting_ == 0)
    return;
  // SDL_mixer holds its lock while it decodes a file, and starting a sound
  // takes that lock: where the worker decodes, the sounds that wait start
  // only once it has decoded every sound, so that no picture waits for it.
  if (!decodeWaiting) {
    bool decoding = false;
    for (Sound &s : sounds_) {
      takeDecoded(s, false);
      decoding = decoding || s.decoding != nullptr;
    }
    if (decoding)
      return;
  }
  for (Sound &s : sounds_) {
    takeDecoded(s, decodeWaiting &&
                       std::any_of(s.copy.begin(), s.copy.end(),
                                   [](const Copy &c) { return c.waiting; }));
    if (!s.decoding)
      startWaiting(s);
  }
}

void Sounds::startWaiting(Sound &s) {
  for (int i = 0; i < s.copies; ++i) {
    Copy &c = s.copy[static_cast<std::size_t>(i)];
    if (!c.waiting)
      continue;
    c.waiting = false;
    --waiting_;
    if (output_ == nullptr || !s.chunk || !copyPlaying(s, c))
      continue;
    const long long from =
        placeAfter(*s.chunk, clock_ - c.startedAt, c.looping);
    if (from < static_cast<long long>(s.chunk->alen))
      output_->startVoice(s.firstVoice + i, *s.chunk, from, c.looping);
  }
}

} // namespace platform::detail
