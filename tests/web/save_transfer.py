"""A save moved desktop -> browser -> desktop plays on at the same stage.

The desktop game plays a few minutes and exports its save; the page takes
the file through its Import button's file input, restarts on it, reads it
in and reaches the same stage; the page's export goes back into a new
desktop save folder, which again opens at that stage. A file the game
refuses is answered on the page and restarts nothing.
"""
import json
import os
import re
import subprocess


def _desktop(run, *args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("DEEPSHOT_DATA_DIR", None)
    p = subprocess.run([run.native, *args], capture_output=True, text=True, env=env, timeout=600)
    return p.returncode, p.stdout + p.stderr


def _stage(text):
    m = re.search(r"summary: stage=(\d+)", text)
    assert m, "no summary line in:\n" + text[-2000:]
    return m.group(1)


def test_save_moves_between_desktop_and_browser(run):
    """Desktop -> browser -> desktop: the same stage at each end; a refused file changes nothing."""
    assert run.native, "needs --native (the desktop build) to make and read the save"
    first = os.path.join(run.tmp, "desktop-first")
    code, out = _desktop(run, "--no-render", "--fixed-dt", "--seed", "4", "--autoplay", "--seconds", "240",
                         "--data-dir", first)
    assert code == 0, out[-2000:]
    stage = _stage(out)
    assert int(stage) > 1, f"the desktop bot stayed on stage 1: {out[-500:]}"
    moved = os.path.join(run.tmp, "from-desktop.json")
    code, out = _desktop(run, "--data-dir", first, "--export-save", moved)
    assert code == 0, out

    b = run.browser(run.profile("save-transfer"))
    try:
        page = b.new_page(960, 540)
        check = ("--fixed-dt", "--seconds", "3")
        page.navigate(run.game_url(*check))
        run.wait_line(page, "init StartLayer finish", 120)
        page.wait_for("window.deepshotSaves && Module._deepshot_check_save && true", 30, "the save actions")

        # A foreign file: a reason on the page, no restart.
        page.evaluate("window.deepshotSaves.importText('{\"name\": \"settings\"}').then(ok => window.refused = !ok)")
        page.wait_for("window.refused === true", 10, "the refusal")
        shown = page.evaluate("document.getElementById('save-status').textContent")
        assert "not a save export" in shown, f"the page says: {shown!r}"

        # The desktop's file through the Import button's file input; the page restarts on it.
        page.evaluate("document.getElementById('saves-toggle').click(); window.beforeImport = true")
        doc = page.send("DOM.getDocument", {"depth": 0})
        node = page.send("DOM.querySelector", {"nodeId": doc["root"]["nodeId"], "selector": "#save-import-file"})
        page.send("DOM.setFileInputFiles", {"files": [moved], "nodeId": node["nodeId"]})
        page.wait_for("window.deepshotSaves && window.beforeImport !== true", 60, "the page restarted on the file")
        web = run.wait_exit(page, 120)
        lines = run.log_lines(page)
        assert any("save: imported" in l for l in lines), "no import line:\n    " + "\n    ".join(lines[:40])
        assert web["stage"] == stage, f"the browser plays stage {web['stage']}, the desktop was at {stage}"

        # And back: the page's export into a new desktop save folder.
        text = page.evaluate("window.deepshotSaves.exportText()")
        exported = json.loads(text)
        assert exported["format"] == "deepshot-save" and exported["keys"]["StageId"]["value"] == int(stage), text[:300]
    finally:
        b.stop()
    back_file = os.path.join(run.tmp, "from-browser.json")
    with open(back_file, "w") as f:
        f.write(text)
    back = os.path.join(run.tmp, "desktop-back")
    code, out = _desktop(run, "--data-dir", back, "--import-save", back_file)
    assert code == 0, out
    code, out = _desktop(run, "--no-render", "--fixed-dt", "--seconds", "2", "--data-dir", back)
    assert code == 0, out[-2000:]
    assert _stage(out) == stage, f"back on the desktop: stage {_stage(out)}, was {stage}"
    run.figures["save_transfer_stage"] = int(stage)
