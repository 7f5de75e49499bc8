#!/usr/bin/env python3
"""Runs Neovim headless as a real client of tovarin-stage lsp (lsp_nvim_init.lua) on a slip
whose quick fix gives the meant stage. Skips (77) when Neovim is not installed.

usage: lsp_nvim_test.py TOOL FIXTURES
"""
import os
import shutil
import subprocess
import sys
import tempfile

tool, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2]
nvim = shutil.which("nvim")
if not nvim:
    print("SKIP: nvim is not installed (scripts/deps.sh installs Debian's neovim)")
    sys.exit(77)

with open(os.path.join(fixtures, "ok_plain.TVD"), encoding="utf-8") as f:
    meant = f.read().replace("1,1,200,100", "1,1,200.5,100")
slip = meant.replace("200.5", "200,5")  # a decimal comma, at line 7, column 5

with tempfile.TemporaryDirectory() as folder:
    paths = {}
    for name, text in (("SLIP.TVD", slip), ("MEANT.TVD", meant)):
        paths[name] = os.path.join(folder, name)
        with open(paths[name], "w", encoding="utf-8") as f:
            f.write(text)
    env = dict(os.environ, TOVARIN_STAGE_TOOL=tool, LSP_SLIP=paths["SLIP.TVD"], LSP_MEANT=paths["MEANT.TVD"],
               LSP_AT="6:4", XDG_STATE_HOME=folder, XDG_DATA_HOME=folder, XDG_CACHE_HOME=folder)
    init = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsp_nvim_init.lua")
    run = subprocess.run([nvim, "--headless", "--clean", "-u", init], env=env, cwd=folder,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        print("FAIL: nvim exited with %d" % run.returncode)
        sys.exit(1)
    # The fix was made in the buffer only: the file on disk still holds the slip.
    with open(paths["SLIP.TVD"], encoding="utf-8") as f:
        if f.read() != slip:
            print("FAIL: the stage file was written")
            sys.exit(1)
print("ok")
