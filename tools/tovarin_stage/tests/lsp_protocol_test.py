#!/usr/bin/env python3
"""tovarin-stage lsp driven by a plain JSON-RPC client: the words and places of its
diagnostics against check's, its quick fix, its answers, and the edges of the protocol
(malformed input, unknown methods, cancellation, shutdown and exit, a 5 MB document).

usage: lsp_protocol_test.py TOOL FIXTURES
"""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lsp_client  # noqa: E402

TOOL = FIXTURES = None
URI = "file:///stage/TEST.TVD"


def fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return f.read()


def apply_edit(text, edit):
    """A TextEdit applied to ASCII-only text (characters are bytes)."""
    lines = text.splitlines(keepends=True)
    def offset(p):
        return sum(len(l) for l in lines[:p["line"]]) + p["character"]
    r = edit["range"]
    return text[:offset(r["start"])] + edit["newText"] + text[offset(r["end"]):]


def check_warnings(path, env):
    """(line, column, text) of each warning `check` prints, as 0-based positions."""
    out = subprocess.run([TOOL, "check", path], capture_output=True, env=env, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"^.*?:(\d+):(\d+): (.*)$", line)
        if m and line.startswith(path):
            found.append((int(m.group(1)) - 1, int(m.group(2)) - 1, m.group(3)))
    return found


class Case(unittest.TestCase):
    def setUp(self):
        self.server = lsp_client.Server(TOOL, env=dict(os.environ, LC_ALL="C.UTF-8"))

    def tearDown(self):
        self.server.dispose()

    def diagnostics(self, text, version=1, uri=URI):
        self.server.open(uri, text, version)
        return self.server.diagnostics(uri, version)[1]["params"]["diagnostics"]


class Diagnostics(Case):
    def test_warnings_say_what_check_says_where_check_says_it(self):
        for locale, ja in (("C.UTF-8", False), ("ja_JP.UTF-8", True)):
            for name in ("w_duration.TVD", "w_kind.TVD", "w_ammo.TVD", "w_outside.TVD", "w_noobjects.TVD"):
                with self.subTest(name=name, ja=ja):
                    server = lsp_client.Server(TOOL, env=dict(os.environ, LC_ALL=locale))
                    server.initialize()
                    uri = "file:///%s" % name
                    server.open(uri, fixture(name))
                    want = check_warnings(os.path.join(FIXTURES, name), dict(os.environ, LC_ALL=locale))
                    self.assertTrue(want, "check gives %s a warning" % name)
                    # What the short search adds may come in a later publication of the same version.
                    got = server.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                      and m["params"]["uri"] == uri and m["params"].get("version") == 1
                                      and len(m["params"]["diagnostics"]) == len(want))[1]["params"]["diagnostics"]
                    self.assertEqual(len(got), len(want))
                    for d, (line, column, said) in zip(got, want):
                        self.assertEqual(d["severity"], 2)
                        self.assertEqual(d["range"]["start"], {"line": line, "character": column})
                        self.assertTrue(said.endswith(d["message"]), (said, d["message"]))
                    self.assertEqual(server.close(), 0)
                    server.dispose()

    def test_the_client_locale_asks_for_japanese(self):
        self.server.initialize(locale="ja")
        [d] = self.diagnostics(fixture("w_duration.TVD"))
        self.assertIn("オブジェクト 1 の動き 2", d["message"])

    def test_a_slip_is_an_error_at_its_field_and_its_quick_fix_gives_the_meant_stage(self):
        meant = fixture("ok_plain.TVD").replace("1,1,200,100", "1,1,200.5,100")
        slip = meant.replace("200.5", "200,5")
        self.server.initialize()
        # The slip, where the fix edits, and where reading stopped, later on.
        d, failed = self.diagnostics(slip)
        self.assertEqual((d["severity"], failed["severity"]), (1, 1))
        self.assertEqual(d["range"], {"start": {"line": 6, "character": 4}, "end": {"line": 6, "character": 9}})
        self.assertIn("decimal comma", d["message"])
        self.assertIn("オブジェクトデータが異常です", failed["message"])
        self.assertGreater(failed["range"]["start"]["line"], 6)
        [action] = self.server.call("textDocument/codeAction", {
            "textDocument": {"uri": URI}, "range": d["range"], "context": {"diagnostics": [d]}})
        self.assertEqual(action["kind"], "quickfix")
        [edit] = action["edit"]["changes"][URI]
        fixed = apply_edit(slip, edit)
        self.assertEqual(fixed, meant)
        # The fixed text checks clean, and offers no fix.
        self.server.change(URI, fixed, 2)
        self.assertEqual(self.server.diagnostics(URI, 2)[1]["params"]["diagnostics"], [])
        self.assertEqual(self.server.call("textDocument/codeAction", {
            "textDocument": {"uri": URI}, "range": d["range"], "context": {"diagnostics": []}}), [])
        # A range away from the slip offers none either.
        self.server.change(URI, slip, 3)
        far = {"start": {"line": 12, "character": 0}, "end": {"line": 12, "character": 0}}
        self.assertEqual(self.server.call("textDocument/codeAction", {
            "textDocument": {"uri": URI}, "range": far, "context": {"diagnostics": []}}), [])

    def test_the_newest_text_wins(self):
        self.server.initialize()
        good = fixture("ok_plain.TVD")
        bad = good.replace("3,200,100,0,10", "3,200,100,0,x")
        self.server.open(URI, bad, 1)
        for version in range(2, 12):
            self.server.change(URI, bad if version < 11 else good, version)
        _, last = self.server.diagnostics(URI, 11)
        self.assertEqual(last["params"]["diagnostics"], [])
        self.server.call("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        versions = [m["params"]["version"] for _, m in self.server.pending
                    if m.get("method") == "textDocument/publishDiagnostics"]
        # Whatever was published for older texts came before the newest, never after it.
        self.assertEqual(versions, sorted(versions))
        self.assertTrue(all(v < 11 for v in versions))
        self.assertEqual(self.server.close(), 0)

    def test_a_change_of_a_range_is_applied_where_it_says(self):
        # Sent although the server asks for whole texts: a client may send ranges anyway.
        self.server.initialize()
        slip = fixture("ok_plain.TVD").replace("3,200,100,0,10", "3,200,100,0,x")
        self.assertEqual(len(self.diagnostics(slip)), 1)
        self.server.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2}, "contentChanges": [
            {"range": {"start": {"line": 7, "character": 12}, "end": {"line": 7, "character": 13}}, "text": "10"}]})
        self.assertEqual(self.server.diagnostics(URI, 2)[1]["params"]["diagnostics"], [])

    def test_positions_count_utf16_units_or_utf8_bytes_as_agreed(self):
        # The ammunition after a title holding a character outside the BMP: 6 UTF-16 units, 10 bytes in.
        text = '"面😀",x1\r\n3\r\n2\r\n6\r\n0\r\nA\r\n90\r\nB\r\n70\r\nC\r\n50\r\nD\r\n30\r\nE\r\n'
        for offer, encoding, character in ((None, "utf-16", 6), (["utf-8", "utf-16"], "utf-8", 10)):
            with self.subTest(encoding=encoding):
                server = lsp_client.Server(TOOL)
                caps = {"general": {"positionEncodings": offer}} if offer else {}
                result = server.initialize(capabilities=caps)
                self.assertEqual(result["capabilities"]["positionEncoding"], encoding)
                server.open(URI, text)
                [d] = server.diagnostics(URI, 1)[1]["params"]["diagnostics"]
                self.assertEqual(d["range"]["start"], {"line": 0, "character": character})
                self.assertEqual(d["range"]["end"], {"line": 0, "character": character + 2})
                hover = server.call("textDocument/hover", {"textDocument": {"uri": URI},
                                                           "position": {"line": 0, "character": 1}})
                self.assertIn("title", hover["contents"]["value"])
                self.assertEqual(server.close(), 0)
                server.dispose()


class Answers(Case):
    STAGE = ("Two\r\n40\r\n5\r\n3\r\n6\r\n2\r\n1,3,60,80\r\n1,2,-1,0,40\r\n2,0,60,3,120\r\n4\r\n"
             "2,5,200,100\r\n3,200,100,0,20\r\n4\r\nA\r\n90\r\nB\r\n70\r\nC\r\n50\r\nD\r\n30\r\nE\r\n")

    def setUp(self):
        super().setUp()
        self.server.initialize(capabilities={"textDocument": {"completion": {"completionItem": {"snippetSupport": True}}}})
        self.server.open(URI, self.STAGE)

    def ask(self, method, **params):
        return self.server.call(method, dict(params, textDocument={"uri": URI}))

    def test_hover_names_the_field_its_range_and_the_step_motion(self):
        for (line, character), words in (
            ((7, 2), ["paramX of step 1 of object 1", "added to x", "shift by (2, -1) for 40 ticks"]),
            ((7, 10), ["duration of step 1 of object 1", "from 1 to 32767"]),
            ((8, 7), ["paramAngle of step 2 of object 1", "degrees", "orbit 3 degrees"]),
            ((6, 2), ["hit points of object 1"]),
            ((9, 0), ["kind of step 3 of object 1", "repeat from step 1"]),
            ((1, 0), ["ammunition", "0 or more"]),
            ((17, 0), ["message 3", "below threshold 3"]),
        ):
            with self.subTest(line=line, character=character):
                hover = self.ask("textDocument/hover", position={"line": line, "character": character})
                for w in words:
                    self.assertIn(w, hover["contents"]["value"])
        # Between fields (the line end of an empty document part) there is nothing to say.
        self.assertIsNone(self.ask("textDocument/hover", position={"line": 40, "character": 0}))

    def test_inlay_hints_name_every_value_and_where_each_line_belongs(self):
        hints = self.ask("textDocument/inlayHint", range={"start": {"line": 0, "character": 0},
                                                           "end": {"line": 13, "character": 0}})
        labels = {(h["position"]["line"], h["position"]["character"]): h["label"] for h in hints
                  if h.get("paddingRight")}
        self.assertEqual(labels[(1, 0)], "ammo:")
        self.assertEqual(labels[(2, 0)], "slots:")
        self.assertEqual([labels[(7, c)] for c in (0, 2, 4, 7, 9)], ["kind:", "dx:", "dy:", "angle:", "ticks:"])
        self.assertEqual([labels[(8, c)] for c in (0, 2, 4, 7, 9)], ["kind:", "cx:", "cy:", "angle:", "ticks:"])
        after = {(h["position"]["line"], h["label"]) for h in hints if h.get("paddingLeft")}
        for want in ((7, "Shift"), (8, "Orbit"), (9, "end of the steps"), (7, "← object 1, step 1"),
                     (6, "← object 1"), (11, "← object 2, step 1"), (12, "← object 2, end of its steps")):
            self.assertIn(want, after)
        # Only the range asked for.
        some = self.ask("textDocument/inlayHint", range={"start": {"line": 11, "character": 0},
                                                          "end": {"line": 11, "character": 14}})
        self.assertTrue(some and all(h["position"]["line"] == 11 for h in some))

    def test_symbols_and_folding_follow_the_objects(self):
        symbols = self.ask("textDocument/documentSymbol")
        self.assertEqual([s["name"] for s in symbols], ["head", "object 1", "object 2", "rating table"])
        self.assertEqual([c["name"] for c in symbols[1]["children"]], ["step 1", "step 2", "end of the steps"])
        self.assertEqual(symbols[1]["range"]["start"]["line"], 6)
        self.assertEqual(symbols[1]["range"]["end"]["line"], 9)
        folds = self.ask("textDocument/foldingRange")
        self.assertEqual([(f["startLine"], f["endLine"]) for f in folds], [(6, 9), (10, 12)])

    def test_completion_offers_the_motion_kinds_only_where_a_step_starts(self):
        text = self.STAGE.replace("2,0,60,3,120\r\n", "\r\n")
        self.server.change(URI, text, 2)
        items = self.ask("textDocument/completion", position={"line": 8, "character": 0})
        self.assertEqual([i["label"] for i in items], ["1 Shift", "2 Orbit", "3 Place", "4 end of the steps"])
        self.assertEqual(items[0]["insertTextFormat"], 2)
        self.assertTrue(items[1]["textEdit"]["newText"].startswith("2,"))
        for line, character in ((7, 4), (1, 0), (0, 1)):
            with self.subTest(line=line):
                self.assertEqual(self.ask("textDocument/completion", position={"line": line, "character": character}), [])


class Protocol(Case):
    def test_the_command_line_takes_only_stdio(self):
        for args, status in ((["--stdio"], 0), (["--port", "9"], 2), (["FILE.TVD"], 2)):
            with self.subTest(args=args):
                run = subprocess.run([TOOL, "lsp", *args], input=b"", capture_output=True, timeout=60)
                # With no input the server ends as a client that went away (1), having said nothing.
                self.assertEqual(run.returncode, 1 if status == 0 else status)
                self.assertEqual(run.stdout, b"")
                if status == 2:
                    self.assertIn(b"takes no option", run.stderr)

    def test_malformed_and_unknown_input_gets_an_error_and_the_server_goes_on(self):
        self.server.initialize()
        for raw, code in (
            (b"Content-Length: 9\r\n\r\n{not json", -32700),
            (b"Content-Length: 2\r\n\r\n[]", -32600),
            (b"Content-Length: x\r\n\r\n", -32700),
            (b"Content-Length: 44\r\n\r\n" + b'{"jsonrpc":"2.0","id":7,"method":"no/such"}\n', -32601),
            (b"Content-Length: 60\r\n\r\n" + b'{"jsonrpc":"2.0","id":8,"method":"textDocument/hover","p":1}', -32602),
        ):
            with self.subTest(raw=raw):
                self.server.send_raw(raw)
                _, m = self.server.wait(lambda m: "error" in m)
                self.assertEqual(m["error"]["code"], code)
        # Unknown notifications and a cancellation of something answered long ago: nothing.
        self.server.notify("no/such/notification", {"x": 1})
        self.server.notify("$/cancelRequest", {"id": 1})
        id = self.server.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
        self.server.notify("$/cancelRequest", {"id": id})
        self.assertEqual(self.server.response(id)["error"]["code"], -32602)  # no such document
        self.server.open(URI, fixture("ok_plain.TVD"))
        self.assertEqual(self.server.diagnostics(URI, 1)[1]["params"]["diagnostics"], [])
        self.assertEqual(self.server.close(), 0)

    def test_requests_wait_for_initialize_and_end_with_shutdown(self):
        r = self.server.response(self.server.request("textDocument/documentSymbol", {}))
        self.assertEqual(r["error"]["code"], -32002)
        self.server.initialize()
        self.assertIsNone(self.server.call("shutdown"))
        r = self.server.response(self.server.request("textDocument/documentSymbol", {}))
        self.assertEqual(r["error"]["code"], -32600)
        self.server.notify("exit")
        self.assertEqual(self.server.proc.wait(timeout=lsp_client.DEADLINE), 0)

    def test_exit_without_shutdown_and_a_closed_input_end_with_1(self):
        self.server.initialize()
        self.server.notify("exit")
        self.assertEqual(self.server.proc.wait(timeout=lsp_client.DEADLINE), 1)
        other = lsp_client.Server(TOOL)
        other.initialize()
        other.open(URI, fixture("ok_plain.TVD"))
        other.proc.stdin.close()
        self.assertEqual(other.proc.wait(timeout=lsp_client.DEADLINE), 1)
        other.dispose()

    def test_a_5_mb_document_is_answered(self):
        self.server.initialize()
        plain = fixture("ok_plain.TVD")
        filler = "1,2,0,0,40\n" * (5 * 1024 * 1024 // 11)
        for name, text, severity, hinted in (
            # A stage followed by megabytes the loader never reads.
            ("tail", plain + filler, None, True),
            # A stage whose steps run past what the loader reads of a file.
            ("steps", plain.replace("3,200,100,0,10\n", filler), 1, True),
            # One title of 5 MB: no field is read.
            ("title", "T" * (5 * 1024 * 1024) + plain[5:], 1, False),
        ):
            with self.subTest(name=name):
                uri = "file:///%s.TVD" % name
                self.server.open(uri, text)
                got = self.server.diagnostics(uri, 1)[1]["params"]["diagnostics"]
                self.assertEqual([d["severity"] for d in got], [severity] if severity else [])
                hints = self.server.call("textDocument/inlayHint", {
                    "textDocument": {"uri": uri},
                    "range": {"start": {"line": 0, "character": 0}, "end": {"line": 3, "character": 0}}})
                self.assertEqual(bool(hints), hinted)
                self.server.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
                _, closed = self.server.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                             and m["params"]["uri"] == uri and "version" not in m["params"])
                self.assertEqual(closed["params"]["diagnostics"], [])
        # A message larger than any document is read past and refused; the next one is answered.
        big = b"Content-Length: %d\r\n\r\n" % (65 * 1024 * 1024)
        self.server.send_raw(big + b" " * (65 * 1024 * 1024))
        _, m = self.server.wait(lambda m: "error" in m)
        self.assertEqual(m["error"]["code"], -32600)
        self.assertEqual(self.server.close(), 0)


if __name__ == "__main__":
    TOOL, FIXTURES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
