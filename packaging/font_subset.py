#!/usr/bin/python3
"""The Japanese font that goes along with the game (the web page's data, the
Windows folder's fonts/), cut down to the characters the game can draw.

    font_subset.py SRC FONT OUT    writes OUT: FONT with only those glyphs
    font_subset.py --list SRC      prints the characters, one line

The characters come from the game's own sources, read anew at every build, so
a new line of text cannot go out without its glyphs:

- every text the game hands to platform::drawFormattedText and
  platform::drawTextInFont: string literals, named string constants of the
  same file, either side of a ?:, and the %s arguments of a format; a %d
  stands for digits and a minus sign;
- the characters the platform checks a face for before taking it
  (kJapaneseSamples in src/platform/shared/fonts.cpp): without them the font
  would be passed over;
- printable ASCII, for the window's own notices, which quote the system's
  error messages.

A text the reader cannot follow (a variable, a conversion it does not know)
stops the build with its place in the sources rather than shipping a font
that may lack its glyphs.
"""

import os
import re
import sys

DRAWING_CALLS = {'drawFormattedText': 3, 'drawTextInFont': 2}  # the text's argument
DIGITS = '-0123456789'
SAMPLES_FILE = os.path.join('platform', 'shared', 'fonts.cpp')
# The table of the game's texts in each language: a drawing call that takes
# `texts.NAME` can draw any of its strings.
TEXTS_FILE = os.path.join('shell', 'texts.cpp')
TABLE_TEXTS = []


class Unreadable(Exception):
    pass


def code_and_literals(text):
    """The source with comments blanked out, and a map from each string
    literal's start to its value and end (adjacent literals are joined by
    the caller)."""
    out = []
    literals = {}
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i):
            raise Unreadable('a raw string literal')
        elif c in '"\'':
            j = i + 1
            value = []
            while j < n and text[j] != c:
                if text[j] == '\\':
                    value.append(unescape(text[j:j + 2]))
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            if c == '"':
                literals[i] = (''.join(value), j + 1)
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out), literals


def unescape(pair):
    simple = {'\\n': '\n', '\\t': '\t', '\\"': '"', "\\'": "'", '\\\\': '\\', '\\0': '\0'}
    if pair not in simple:
        raise Unreadable('the escape %s' % pair)
    return simple[pair]


def call_arguments(code, open_at):
    """The top-level arguments of the call whose '(' is at open_at, as
    (start, text) pairs, and where the call ends."""
    depth = 0
    args = []
    start = open_at + 1
    i = open_at
    quote = None
    while i < len(code):
        c = code[i]
        if quote:
            if c == '\\':
                i += 1
            elif c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append((start, code[start:i]))
                return args, i
        elif c == ',' and depth == 1:
            args.append((start, code[start:i]))
            start = i + 1
        i += 1
    raise Unreadable('a call that does not end')


def string_constants(code, literals):
    """NAME -> value for `NAME = "..."` and `NAME[] = "..."` in the file."""
    found = {}
    for m in re.finditer(r'\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=\s*(?=")', code):
        found[m.group(1)] = joined_literal(code, m.end(), literals)[0]
    return found


def joined_literal(code, at, literals):
    """Adjacent string literals from at on: their joined value and the end."""
    value = ''
    i = at
    while True:
        while i < len(code) and code[i].isspace():
            i += 1
        if i not in literals:
            return value, i
        part, i = literals[i]
        value += part


def texts_of(expression, at, code, literals, constants):
    """Every string an argument expression can be."""
    stripped = expression.strip()
    lead = at + len(expression) - len(expression.lstrip())
    if stripped.startswith('"'):
        value, end = joined_literal(code, lead, literals)
        if end != lead + len(stripped):
            raise Unreadable('more than a string literal: %s' % stripped)
        return [value]
    if re.fullmatch(r'texts\.[A-Za-z_]\w*', stripped) and TABLE_TEXTS:
        return list(TABLE_TEXTS)
    if re.fullmatch(r'[A-Za-z_]\w*', stripped):
        if stripped not in constants:
            raise Unreadable('%s, which is no string constant of this file' % stripped)
        return [constants[stripped]]
    ternary = re.fullmatch(r'([^?]*)\?([^:]*):(.*)', stripped, re.S)
    if ternary:
        yes_at = lead + ternary.start(2)
        no_at = lead + ternary.start(3)
        return (texts_of(ternary.group(2), yes_at, code, literals, constants) +
                texts_of(ternary.group(3), no_at, code, literals, constants))
    raise Unreadable('the text %s' % stripped)


CONVERSION = re.compile(r'%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?(.)')


def format_characters(fmt, args, code, literals, constants):
    """What a printf format with these arguments can print."""
    chars = set()
    rest = list(args)
    plain = CONVERSION.sub('', fmt.replace('%%', ''))
    chars.update(plain)
    if '%%' in fmt:
        chars.add('%')
    for m in CONVERSION.finditer(fmt.replace('%%', '')):
        kind = m.group(1)
        if not rest:
            raise Unreadable('a format with more conversions than arguments: %r' % fmt)
        at, arg = rest.pop(0)
        if kind in 'diu':
            chars.update(DIGITS)
        elif kind == 's':
            for text in texts_of(arg, at, code, literals, constants):
                chars.update(text)
        else:
            raise Unreadable('the conversion %%%s in %r' % (kind, fmt))
    return chars


def table_texts(src):
    """Every string of the texts table, if there is one."""
    path = os.path.join(src, TEXTS_FILE)
    if not os.path.exists(path):
        return []
    with open(path, encoding='utf-8') as f:
        _, literals = code_and_literals(f.read())
    return [value for value, _ in literals.values()]


def drawn_characters(src):
    """Every character the game's drawing calls under src can draw."""
    TABLE_TEXTS[:] = table_texts(src)
    chars = set()
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            if not any(call in text for call in DRAWING_CALLS):
                continue
            try:
                code, literals = code_and_literals(text)
            except Unreadable as e:
                raise Unreadable('%s: %s' % (path, e)) from None
            constants = None
            pattern = r'\bplatform::(%s)\s*\(' % '|'.join(DRAWING_CALLS)
            for m in re.finditer(pattern, code):
                line = code.count('\n', 0, m.start()) + 1
                try:
                    if constants is None:
                        constants = string_constants(code, literals)
                    args, _ = call_arguments(code, m.end() - 1)
                    index = DRAWING_CALLS[m.group(1)]
                    if len(args) <= index:
                        raise Unreadable('too few arguments')
                    at, expression = args[index]
                    for text in texts_of(expression, at, code, literals, constants):
                        if m.group(1) == 'drawFormattedText':
                            chars |= format_characters(text, args[index + 1:], code,
                                                       literals, constants)
                        else:
                            chars.update(text)
                except Unreadable as e:
                    raise Unreadable('%s:%d: %s: %s' % (path, line, m.group(1), e)) from None
    return chars


def sample_characters(src):
    """The characters a face is checked for before the game takes it."""
    path = os.path.join(src, SAMPLES_FILE)
    with open(path, encoding='utf-8') as f:
        code, _ = code_and_literals(f.read())
    m = re.search(r'kJapaneseSamples\[\]\s*=\s*\{([^}]*)\}', code)
    if not m:
        raise Unreadable('%s: no kJapaneseSamples' % path)
    return {chr(int(v, 0)) for v in re.findall(r'0[xX][0-9a-fA-F]+|\d+', m.group(1))}


def characters(src):
    """All the characters the bundled font must have."""
    chars = drawn_characters(src) | sample_characters(src)
    chars.update(chr(c) for c in range(0x20, 0x7f))
    chars.discard('\n')
    return ''.join(sorted(chars))


def subset(src, font, out):
    from fontTools import subset as ft_subset
    # Hinting, names (the licence) and the missing-glyph box stay as they
    # are: the glyphs kept draw exactly as in the whole font.
    options = ft_subset.Options()
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    options.layout_features = ['*']
    options.drop_tables += ['FFTM']  # the font editor's timestamps
    loaded = ft_subset.load_font(font, options)
    cutter = ft_subset.Subsetter(options)
    cutter.populate(text=characters(src))
    cutter.subset(loaded)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + '.part'
    ft_subset.save_font(loaded, partial, options)
    os.replace(partial, out)


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == '--list':
            print(characters(argv[2]))
            return 0
        if len(argv) == 4:
            subset(argv[1], argv[2], argv[3])
            return 0
    except Unreadable as e:
        print('font_subset: cannot tell what the game draws: %s' % e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
