#include "platform/shared/fonts.h"

#include <cstring>

#include <utility>

#if defined(SEAHAUL_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#elif !defined(__EMSCRIPTEN__)
#include "platform/os/system_folders.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SEAHAUL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SEAHAUL_LEAK_CHECKED 1
#endif
#endif

#if defined(SEAHAUL_LEAK_CHECKED)
// fontconfig drops a few hundred bytes of its parsed configuration files on
// the floor at its first use. That is its own, once per process, and not
// ours to fix; without this every sanitised program that shows text fails.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
#endif

namespace platform {

Colour colourFromRgb(int red, int green, int blue) {
  const auto channel = [](int v) {
    return static_cast<Colour>(v < 0 ? 0 : (v > 255 ? 255 : v));
  };
  return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

} // namespace platform

namespace platform::detail {

namespace {

constexpr int kDefaultSize = 16;
// A face with these can show the game's kana and kanji lines.
constexpr std::uint32_t kJapaneseSamples[] = {0x3042 /* あ */, 0x30CF /* ハ */,
                                              0x5F97 /* 得 */};

bool glyphsCoverJapanese(TTF_Font *font) {
  for (std::uint32_t c : kJapaneseSamples)
    if (TTF_GlyphIsProvided32(font, c) == 0)
      return false;
  return true;
}

#if !defined(SEAHAUL_FONTCONFIG) && !defined(__EMSCRIPTEN__)

// Without fontconfig (Windows): the usual Japanese faces of the system, then
// the font shipped in a "fonts" folder beside the program. The face name is
// not matched; the glyph check after opening decides. Paths stay UTF-8
// strings (as SDL takes them): a player's folder name may be anything.
std::vector<FontFile> candidateFiles(const char *) {
  static constexpr const char *kFiles[] = {"meiryo.ttc", "YuGothM.ttc",
                                           "msgothic.ttc", "default.ttf"};
  std::vector<std::string> folders = systemFontFolders();
  if (char *base = SDL_GetBasePath()) {
    folders.push_back(std::string(base) + "fonts" + kPathSeparator);
    SDL_free(base);
  }
  std::vector<FontFile> files;
  for (const std::string &folder : folders)
    for (const char *file : kFiles)
      files.push_back(FontFile{folder + file, 0});
  return files;
}

#elif defined(__EMSCRIPTEN__)

// A browser has no fontconfig and lets a page open no installed font: the
// Japanese font comes packed with the game's data.
std::vector<FontFile> candidateFiles(const char *) {
  return {FontFile{"fonts/default.ttf", 0}};
}

#else

struct PatternDeleter {
  void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// Characters that fontconfig's pattern syntax would read as separators.
std::string escapedFace(const char *face) {
  std::string out;
  for (const char *c = face; *c != '\0'; ++c) {
    if (std::strchr("\\-:,", *c) != nullptr)
      out += '\\';
    out += *c;
  }
  return out;
}

bool charsetCoversJapanese(const FcCharSet *charset) {
  for (std::uint32_t c : kJapaneseSamples)
    if (FcCharSetHasChar(charset, c) == FcFalse)
      return false;
  return true;
}

// fontconfig's best match for the face among the faces that can show
// Japanese: asking for the language makes it prefer a face that has the
// glyphs over one whose name merely comes closer (a plain match of a face
// that is not installed lands on a Latin-only default).
std::vector<FontFile> candidateFiles(const char *face) {
  if (FcInit() == FcFalse)
    return {};
  const std::string query = escapedFace(face) + ":lang=ja";
  PatternPtr pattern(
      FcNameParse(reinterpret_cast<const FcChar8 *>(query.c_str())));
  if (!pattern)
    return {};
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match)
    return {};
  FcCharSet *charset = nullptr;
  FcChar8 *file = nullptr;
  if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) !=
          FcResultMatch ||
      !charsetCoversJapanese(charset) ||
      FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
    return {};
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return {FontFile{reinterpret_cast<const char *>(file), index}};
}

#endif

// The first candidate that opens and really has the glyphs.
std::optional<std::pair<FontFile, TtfPtr>>
openFirstJapanese(std::vector<FontFile> candidates, int size) {
  for (FontFile &file : candidates) {
    TtfPtr font(TTF_OpenFontIndex(file.path.c_str(), size, file.index));
    if (font && glyphsCoverJapanese(font.get()))
      return std::make_pair(std::move(file), std::move(font));
  }
  return std::nullopt;
}

std::optional<std::pair<FontFile, TtfPtr>> openFirstJapanese(const char *face,
                                                             int size) {
  if (face == nullptr || size <= 0)
    return std::nullopt;
  return openFirstJapanese(candidateFiles(face), size);
}

TtfPtr openJapaneseFont(const char *face, int size) {
  auto found = openFirstJapanese(face, size);
  return found ? std::move(found->second) : nullptr;
}

} // namespace

std::optional<FontFile> findJapaneseFont(const char *face) {
  auto found = openFirstJapanese(face, kDefaultSize);
  if (!found)
    return std::nullopt;
  return std::move(found->first);
}

Fonts::Fonts(Canvas &canvas) : canvas_(canvas) { fonts_.reserve(16); }

Fonts::~Fonts() = default;

Handle Fonts::create(const char *face, int size, int type, int italic) {
  Font font;
  font.ttf = openJapaneseFont(face, size);
  if (!font.ttf)
    return kNoHandle;
  if (italic != 0)
    TTF_SetFontStyle(font.ttf.get(), TTF_STYLE_ITALIC);
  font.antialiased = type == 2;
  fonts_.push_back(std::move(font));
  return static_cast<Handle>(fonts_.size());
}

Handle Fonts::createLater(const char *face, int size, int type, int italic,
                          Worker &worker) {
  if (face == nullptr || size <= 0)
    return kNoHandle;
  Font font;
  font.search =
      handOver<std::vector<FontFile>>(worker, [face = std::string(face)] {
        return candidateFiles(face.c_str());
      });
  font.size = size;
  font.italic = italic != 0;
  font.antialiased = type == 2;
  fonts_.push_back(std::move(font));
  return static_cast<Handle>(fonts_.size());
}

void Fonts::findDefaultLater(Worker &worker) {
  if (defaultTried_ || default_.search)
    return;
  default_.search = handOver<std::vector<FontFile>>(
      worker, [] { return candidateFiles("sans-serif"); });
  default_.size = kDefaultSize;
}

void Fonts::open(Font &font) {
  if (!font.search)
    return;
  auto found = openFirstJapanese(std::move(font.search->get()), font.size);
  font.search.reset();
  if (!found)
    return;
  font.ttf = std::move(found->second);
  if (font.italic)
    TTF_SetFontStyle(font.ttf.get(), TTF_STYLE_ITALIC);
}

const Fonts::Font *Fonts::opened(Handle key) {
  if (key < 1 || static_cast<std::size_t>(key) > fonts_.size())
    return nullptr;
  Font &font = fonts_[static_cast<std::size_t>(key) - 1];
  open(font);
  return font.ttf ? &font : nullptr;
}

const Fonts::Font *Fonts::find(Handle key) const {
  if (key == kDefaultKey)
    return default_.ttf ? &default_ : nullptr;
  if (key < 1 || static_cast<std::size_t>(key) > fonts_.size())
    return nullptr;
  return &fonts_[static_cast<std::size_t>(key) - 1];
}

bool Fonts::isFont(Handle font) const {
  return font != kDefaultKey && find(font) != nullptr;
}

int Fonts::draw(int x, int y, const char *text, Colour colour, Handle font) {
  const Font *f = opened(font);
  if (f == nullptr)
    return -1;
  return drawWith(*f, font, x, y, text, colour);
}

const Fonts::Font *Fonts::openedDefault() {
  if (!defaultTried_) {
    defaultTried_ = true;
    if (default_.search)
      open(default_);
    else
      default_.ttf = openJapaneseFont("sans-serif", kDefaultSize);
    default_.antialiased = false;
  }
  return default_.ttf ? &default_ : nullptr;
}

int Fonts::drawDefault(int x, int y, const char *text, Colour colour) {
  const Font *font = openedDefault();
  if (font == nullptr)
    return 0;
  return drawWith(*font, kDefaultKey, x, y, text, colour);
}

SdlPtr<SDL_Surface> Fonts::renderLine(const char *text) {
  const Font *font = openedDefault();
  if (font == nullptr)
    return nullptr;
  return SdlPtr<SDL_Surface>(TTF_RenderUTF8_Shaded(
      font->ttf.get(), text, SDL_Color{255, 255, 255, 255},
      SDL_Color{0, 0, 0, 255}));
}

int Fonts::drawWith(const Font &font, Handle key, int x, int y,
                    const char *text, Colour colour) {
  if (text == nullptr || text[0] == '\0')
    return 0;
  ++clock_;
  const bool cacheable = std::strlen(text) < kCachedTextBytes;
  if (cacheable)
    for (CachedText &entry : cache_)
      if (entry.used && entry.font == key && entry.colour == colour &&
          std::strcmp(entry.text, text) == 0) {
        entry.lastUse = clock_;
        if (entry.texture)
          canvas_.drawTexture(entry.texture.get(), x, y, entry.width,
                              entry.height);
        return 0;
      }

  const SDL_Color ink{static_cast<Uint8>(colour >> 16),
                      static_cast<Uint8>(colour >> 8),
                      static_cast<Uint8>(colour), SDL_ALPHA_OPAQUE};
  SdlPtr<SDL_Surface> rendered(
      font.antialiased ? TTF_RenderUTF8_Blended(font.ttf.get(), text, ink)
                       : TTF_RenderUTF8_Solid(font.ttf.get(), text, ink));
  if (!rendered)
    return -1;
  SdlPtr<SDL_Texture> texture(
      SDL_CreateTextureFromSurface(canvas_.renderer(), rendered.get()));
  if (!texture)
    return -1;
  canvas_.drawTexture(texture.get(), x, y, rendered->w, rendered->h);
  if (!cacheable)
    return 0;

  CachedText *slot = &cache_[0];
  for (CachedText &entry : cache_) {
    if (!entry.used) {
      slot = &entry;
      break;
    }
    if (entry.lastUse < slot->lastUse)
      slot = &entry;
  }
  slot->used = true;
  slot->font = key;
  slot->colour = colour;
  slot->lastUse = clock_;
  slot->width = rendered->w;
  slot->height = rendered->h;
  slot->texture = std::move(texture);
  std::strcpy(slot->text, text);
  return 0;
}

} // namespace platform::detail
