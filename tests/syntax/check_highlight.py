#!/usr/bin/env python3
"""Highlights stage files with an editor's own engine and checks the classes it gives.

    check_highlight.py ENGINE SYNTAX_DIR STAGES_DIR

ENGINE is kate (kate-syntax-highlighter), gtksource4 or gtksource5 (GtkSourceView through
python3-gi), vim or nvim (vim -es or nvim -es, synID at every character). SYNTAX_DIR holds the definitions as
the source tree has them; STAGES_DIR the shipped sample stages. Every engine is asked for a
class at each character of the sample beside this script and of every shipped stage, as one
of: text, quoted, number, end (a 4 closing a step list), error, or none. Exits 77 when the
engine is not installed.
"""
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "sample.TVD")

# (line, column, class) at chosen characters of sample.TVD, lines and columns counted from 1
# in characters. ENGINE_EXPECTED overrides an entry where an engine knows less.
EXPECTED = [
    (1, 1, "text"), (1, 5, "text"),            # the title
    (2, 1, "number"), (2, 2, "number"),
    (4, 1, "number"),                          # a fire interval of 4 in the head
    (5, 1, "number"),                          # +6
    (7, 1, "number"), (7, 2, "none"),          # a separator is plain
    (7, 5, "number"), (7, 8, "number"),        # 60.5, before and after the point
    (9, 3, "none"), (9, 4, "number"),          # blanks around a value are not part of it
    (9, 7, "none"), (9, 10, "number"),         # 1e2
    (10, 1, "end"),
    (11, 3, "error"),                          # x where hit points belong
    (12, 3, "error"),                          # a full-width digit in a step
    (13, 1, "end"),
    (14, 1, "quoted"), (14, 4, "quoted"), (14, 8, "quoted"),  # a comma inside quotes
    (15, 1, "number"),
    (16, 1, "quoted"), (16, 2, "quoted"), (16, 8, "quoted"),
    (16, 10, "error"),                         # text after the closing quote
    (17, 1, "number"),                         # .5
    (18, 1, "text"), (18, 4, "text"),          # a message that starts with digits
    (19, 1, "number"), (19, 2, "number"),      # -3
    (20, 1, "text"), (20, 3, "none"), (20, 5, "error"),  # an unquoted comma splits a message
    (21, 1, "error"),                          # a line of full-width digits
    (22, 1, "quoted"), (23, 1, "quoted"), (23, 6, "quoted"),  # quoted across a line end
]
# GtkSourceView cannot count lines: a 4 alone on a head line looks like the closing 4.
ENGINE_EXPECTED = {
    "gtksource4": {(4, 1): "end"},
    "gtksource5": {(4, 1): "end"},
}


def skip(why):
    print(f"skipped: {why}")
    sys.exit(77)


def decode_stage(data):
    """As the game reads a stage: UTF-8 when the whole file is, else code page 932."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932")


class KateHtml(html.parser.HTMLParser):
    """Reads kate-syntax-highlighter's HTML into lines of (character, colour)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.colours = [None]
        self.inside = False
        self.leading = False
        self.lines = [[]]

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.inside = True
            self.leading = True
        elif tag == "span" and self.inside:
            m = re.search(r"color:(#[0-9a-fA-F]{6})", dict(attrs).get("style", ""))
            self.colours.append(m.group(1).lower() if m else self.colours[-1])

    def handle_endtag(self, tag):
        if tag == "pre":
            self.inside = False
        elif tag == "span" and self.inside:
            self.colours.pop()

    def handle_data(self, data):
        if not self.inside:
            return
        # As in HTML, a line end right after <pre> is not part of the text.
        if self.leading and data.startswith("\n"):
            data = data[1:]
        self.leading = False
        for ch in data:
            if ch == "\n":
                self.lines.append([])
            else:
                self.lines[-1].append(self.colours[-1])


# The test theme and scheme give each class its own colour.
COLOUR_CLASSES = {"#000001": "text", "#000002": "quoted", "#000003": "number",
                  "#000004": "end", "#000005": "error"}


def kate_classes(syntax_dir, texts):
    tool = shutil.which("kate-syntax-highlighter")
    if not tool:
        skip("kate-syntax-highlighter is not installed (libkf5syntaxhighlighting-tools)")
    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, "org.kde.syntax-highlighting")
        os.makedirs(os.path.join(data, "syntax"))
        os.makedirs(os.path.join(data, "themes"))
        shutil.copy(os.path.join(syntax_dir, "tovarin-stage.xml"), os.path.join(data, "syntax"))
        shutil.copy(os.path.join(HERE, "kate-test.theme"), os.path.join(data, "themes"))
        env = dict(os.environ, XDG_DATA_DIRS=f"{scratch}:/usr/share", XDG_DATA_HOME=scratch,
                   QT_QPA_PLATFORM="offscreen")
        result = []
        for name, text in texts:
            # The definition is found by the file name alone, in an odd mix of cases.
            path = os.path.join(scratch, os.path.splitext(name)[0] + ".tVd")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            run = subprocess.run([tool, "-t", "Tovarin Test", path], env=env,
                                 capture_output=True, text=True, encoding="utf-8")
            # A definition that does not load or refers to what it lacks is reported on
            # standard error; the highlighter then falls back to no highlighting.
            if run.returncode != 0 or run.stderr.strip():
                raise SystemExit(f"kate-syntax-highlighter on {name}: {run.returncode}\n{run.stderr}")
            if "Definition (Tovarin Stage)" not in run.stdout:
                raise SystemExit(f"{name}: the file name did not pick the stage definition")
            parser = KateHtml()
            parser.feed(run.stdout)
            result.append([[COLOUR_CLASSES.get(c, "none") for c in line] for line in parser.lines])
        return result


GTK_SCRIPT = r"""
import sys, json
import gi
gi.require_version('GtkSource', sys.argv[1])
from gi.repository import GtkSource
syntax_dir, scheme_dir = sys.argv[2], sys.argv[3]
texts = json.load(sys.stdin)
mgr = GtkSource.LanguageManager()
mgr.set_search_path([syntax_dir] + mgr.get_search_path())
lang = mgr.get_language('tovarin-stage')
if lang is None:
    sys.exit('the language file did not load')
guessed = {}
for name in ('A.TVD', 'a.tvd', 'a.TvD'):
    found = mgr.guess_language(name, None)
    guessed[name] = found.get_id() if found else None
found = mgr.guess_language(None, 'application/x-tovarin-stage')
guessed['application/x-tovarin-stage'] = found.get_id() if found else None
schemes = GtkSource.StyleSchemeManager()
schemes.set_search_path([scheme_dir])
scheme = schemes.get_scheme('tovarin-test')
out = []
for text in texts:
    buf = GtkSource.Buffer(language=lang, style_scheme=scheme)
    buf.set_text(text)
    buf.ensure_highlight(buf.get_start_iter(), buf.get_end_iter())
    lines = []
    for n in range(buf.get_line_count()):
        it = buf.get_iter_at_line(n)
        if isinstance(it, tuple):
            it = it[1]
        colours = []
        while not it.ends_line():
            colour = None
            for tag in it.get_tags():
                if tag.props.foreground_set:
                    rgba = tag.props.foreground_rgba
                    colour = '#%02x%02x%02x' % (round(rgba.red * 255), round(rgba.green * 255),
                                                round(rgba.blue * 255))
            colours.append(colour)
            it.forward_char()
        lines.append(colours)
    out.append(lines)
json.dump({'guessed': guessed, 'highlights': out}, sys.stdout)
"""


def gtksource_classes(version, syntax_dir, texts):
    import json
    probe = subprocess.run([sys.executable, "-c",
                            f"import gi; gi.require_version('GtkSource', '{version}')"],
                           capture_output=True)
    if probe.returncode != 0:
        skip(f"GtkSourceView {version} for Python is not installed (python3-gi, gir1.2-gtksource-{version})")
    run = subprocess.run([sys.executable, "-c", GTK_SCRIPT, version, syntax_dir, HERE],
                         input=json.dumps([t for _, t in texts]), capture_output=True, text=True,
                         encoding="utf-8")
    # GtkSourceView names a bad regular expression or style reference in a warning.
    if run.returncode != 0 or run.stderr.strip():
        raise SystemExit(f"GtkSourceView {version}: {run.returncode}\n{run.stderr}")
    answer = json.loads(run.stdout)
    for name, lang in answer["guessed"].items():
        if lang != "tovarin-stage":
            raise SystemExit(f"GtkSourceView {version} takes {name} for {lang}, not tovarin-stage")
    return [[[COLOUR_CLASSES.get(c, "none") for c in line] for line in lines]
            for lines in answer["highlights"]]


VIM_GROUPS = {"tovarinText": "text", "tovarinQuoted": "quoted", "tovarinNumber": "number",
              "tovarinStepListEnd": "end", "tovarinError": "error", "tovarinAfterQuote": "error",
              "": "none"}

VIM_SCRIPT = r"""
let s:out = [&filetype . ' ' . &fileencoding . ' ' . &fileencodings]
for s:l in range(1, line('$'))
  let s:names = []
  let s:text = getline(s:l)
  for s:i in range(strchars(s:text))
    call add(s:names, synIDattr(synID(s:l, byteidx(s:text, s:i) + 1, 1), 'name'))
  endfor
  call add(s:out, join(s:names, ' '))
endfor
call writefile(s:out, $TOVARIN_SYN_OUT)
qa!
"""


def vim_classes(program, syntax_dir, paths):
    vim = shutil.which(program)
    if not vim:
        skip(f"{program} is not installed")
    vim_dir = os.path.join(syntax_dir, "vim")
    result = []
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "report.vim")
        with open(script, "w", encoding="utf-8") as f:
            f.write(VIM_SCRIPT)
        for name, path in paths:
            out = os.path.join(scratch, "out")
            env = dict(os.environ, TOVARIN_SYN_OUT=out, HOME=scratch)
            # As Debian's Vim finds an installed package's files: on the runtime path,
            # through filetype detection and syntax on.
            run = subprocess.run([vim, "-es", "-N", "-u", "NONE", "-i", "NONE",
                                  "--cmd", f"set rtp^={vim_dir} encoding=utf-8 fileencodings=ucs-bom,latin1",
                                  "--cmd", "filetype on", "--cmd", "syntax on",
                                  "-c", f"source {script}", path],
                                 env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                 timeout=120)
            if run.returncode != 0 or not os.path.exists(out):
                raise SystemExit(f"{program} on {name}: {run.returncode}\n{run.stdout}{run.stderr}")
            with open(out, encoding="utf-8") as f:
                head, *lines = f.read().split("\n")[:-1]
            filetype, fenc, fencs = head.split(" ")
            if filetype != "tovarin":
                raise SystemExit(f"{program} gives {name} the file type {filetype!r}")
            # The file is read as the game reads it, and the user's own list is kept.
            with open(path, "rb") as f:
                data = f.read()
            try:
                data.decode("utf-8")
                want = "utf-8"
            except UnicodeDecodeError:
                want = "cp932"
            if fenc != want or fencs != "ucs-bom,latin1":
                raise SystemExit(f"{program} reads {name} as {fenc!r} (not {want}), fileencodings now {fencs!r}")
            result.append([[VIM_GROUPS.get(g, "unknown " + g) for g in line.split(" ")] if line else []
                           for line in lines])
    return result


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    engine, syntax_dir, stages_dir = sys.argv[1:]
    stages = sorted(f for f in os.listdir(stages_dir) if f.upper().endswith(".TVD"))
    files = [("sample.TVD", SAMPLE)] + [(f, os.path.join(stages_dir, f)) for f in stages]

    if engine in ("vim", "nvim"):
        # Vim and Neovim read the files itself: the sample under names in other cases, to see them found.
        with tempfile.TemporaryDirectory() as scratch:
            named = []
            for i, (name, path) in enumerate(files):
                spelled = os.path.join(scratch, name[:-4] + [".tvd", ".TvD", ".TVD"][i % 3])
                shutil.copy(path, spelled)
                named.append((name, spelled))
            highlights = vim_classes("vim" if engine == "vim" else "nvim", syntax_dir, named)
    else:
        texts = []
        for name, path in files:
            with open(path, "rb") as f:
                texts.append((name, decode_stage(f.read())))
        if engine == "kate":
            highlights = kate_classes(syntax_dir, texts)
        elif engine in ("gtksource4", "gtksource5"):
            highlights = gtksource_classes(engine[-1], syntax_dir, texts)
        else:
            raise SystemExit(f"unknown engine {engine}")

    failures = []
    sample = highlights[0]
    overrides = ENGINE_EXPECTED.get(engine, {})
    for line, column, want in EXPECTED:
        want = overrides.get((line, column), want)
        row = sample[line - 1] if line <= len(sample) else []
        got = row[column - 1] if column <= len(row) else "missing"
        if got != want:
            failures.append(f"sample.TVD:{line}:{column}: {want} expected, {engine} gives {got}")
    # The shipped stages are sound: nothing in them shows as an error, every line holds a
    # number or text, and each 4 alone on a line below the head closes a list (whatever
    # their line ends: some are CR LF).
    for (name, path), lines in zip(files[1:], highlights[1:]):
        with open(path, "rb") as f:
            text_lines = decode_stage(f.read()).splitlines()
        for n, row in enumerate(lines, 1):
            if "error" in row:
                failures.append(f"{name}:{n}:{row.index('error') + 1}: shown as an error")
            if row and all(c == "none" for c in row):
                failures.append(f"{name}:{n}: not highlighted at all")
            if 6 < n <= len(text_lines) and text_lines[n - 1].strip() == "4" and "end" not in row:
                failures.append(f"{name}:{n}: the closing 4 is shown as {row}")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{engine}: {len(EXPECTED)} positions of the sample and {len(stages)} shipped stages as expected")


if __name__ == "__main__":
    main()
