#!/usr/bin/python3
"""Real drawings, drawn by orvanta-render and by an independent renderer.

Gathers DXF drawings from Debian packages (LibreCAD's symbol libraries and
hatch patterns, OpenSCAD's test drawings), renders each with orvanta-render
at the default settings, and renders the same world window with ezdxf's
drawing add-on on matplotlib. It prints how many drawings show something,
how many are blank and how many fail, and the ink precision (share of our
ink within 2 pixels of the reference's) and recall (share of the
reference's ink within 2 pixels of ours), with the worst ten drawings.

The packages' licences do not let their drawings live in this repository:
they are fetched with apt-get download into the cache folder.

Needs python3-ezdxf, python3-matplotlib and python3-numpy; they serve this
benchmark only.

Usage: real_drawings.py RENDER_TOOL [--cache DIR] [--out DIR] [--limit N]
"""
import argparse
import collections
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

PACKAGES = ["librecad-data", "openscad-testing-data"]
WIDTH, HEIGHT = 800, 566  # orvanta-render's default picture
REACH = 2  # pixels within which ink counts as matching
# Entity types the reader draws; anything else is a cause, not a fault.
DRAWN = {"LINE", "POINT", "CIRCLE", "ARC", "TEXT", "SOLID", "TRACE", "3DFACE", "POLYLINE", "INSERT", "ATTRIB",
         "LWPOLYLINE", "ELLIPSE", "SPLINE", "MTEXT", "HATCH", "DIMENSION", "LEADER"}


def fetch(cache: pathlib.Path) -> list:
    cache.mkdir(parents=True, exist_ok=True)
    root = cache / "root"
    if not root.exists():
        subprocess.run(["apt-get", "download"] + PACKAGES, cwd=cache, check=True, stdout=subprocess.DEVNULL)
        for deb in sorted(cache.glob("*.deb")):
            subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    files = sorted(p for p in root.rglob("*") if p.suffix.lower() == ".dxf" and p.is_file())
    return files


def choose(files: list, limit: int) -> list:
    """Every drawing of the small sets, an even spread of the large library."""
    scad = [f for f in files if "openscad" in str(f)]
    patterns = [f for f in files if "/patterns/" in str(f)]
    library = [f for f in files if f not in scad and f not in patterns]
    rest = max(limit - len(scad) - 20, 1)
    step = max(len(library) // rest, 1)
    chosen = scad + patterns[:: max(len(patterns) // 20, 1)][:20] + library[::step][:rest]
    return chosen[:limit]


def ours(tool: str, drawing: pathlib.Path, png: pathlib.Path):
    """(window, loaded) from orvanta-render at its defaults."""
    run = subprocess.run([tool, "--print-window", str(drawing), str(png)], capture_output=True, text=True,
                         timeout=120, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if run.returncode != 0:
        return None, False
    for line in run.stdout.splitlines():
        if line.startswith("window "):
            return tuple(float(v) for v in line.split()[1:]), True
    return None, True


def reference(drawing: pathlib.Path, window, png: pathlib.Path) -> collections.Counter:
    import ezdxf
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    doc = ezdxf.readfile(str(drawing))
    msp = doc.modelspace()
    kinds = collections.Counter(e.dxftype() for e in msp)
    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ctx = RenderContext(doc)
    ctx.set_current_layout(msp)
    ctx.current_layout_properties.set_colors("#ffffff")
    Frontend(ctx, MatplotlibBackend(ax)).draw_layout(msp, finalize=False)
    foreground_on_white(ax)
    left, bottom, right, top = window
    ax.set_xlim(left, right)
    ax.set_ylim(bottom, top)
    ax.set_aspect("auto")
    fig.savefig(str(png), dpi=100, facecolor="#ffffff")
    plt.close(fig)
    return kinds


def foreground_on_white(ax) -> None:
    """The reference draws entities coloured by block at the top level in
    white whatever the background, which on white hides them; CAD programs
    draw them in the foreground colour, black here."""
    import matplotlib.colors as mc
    import numpy as np

    def whites(colours):
        c = np.array(mc.to_rgba_array(colours))
        if c.size:
            white = (c[:, :3] > 0.99).all(axis=1)
            c[white, :3] = 0.0
        return c

    for line in ax.lines:
        if mc.to_rgba(line.get_color())[:3] == (1.0, 1.0, 1.0):
            line.set_color("#000000")
    for collection in ax.collections:
        collection.set_edgecolor(whites(collection.get_edgecolor()))
        collection.set_facecolor(whites(collection.get_facecolor()))
    for patch in ax.patches:
        patch.set_edgecolor(whites(patch.get_edgecolor())[0])
        patch.set_facecolor(whites(patch.get_facecolor())[0])
    for text in ax.texts:
        if mc.to_rgba(text.get_color())[:3] == (1.0, 1.0, 1.0):
            text.set_color("#000000")


def ink(png: pathlib.Path):
    import matplotlib.image
    import numpy as np
    a = matplotlib.image.imread(str(png))[:, :, :3]
    if a.dtype != np.uint8:
        a = (a * 255).round()
    return (np.abs(a.astype(int) - 255).max(axis=2) > 24)


def within(mask):
    import numpy as np
    grown = mask.copy()
    h, w = mask.shape
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            src = mask[max(0, -dy):h - max(0, dy), max(0, -dx):w - max(0, dx)]
            grown[max(0, dy):h - max(0, -dy), max(0, dx):w - max(0, -dx)] |= src
    return grown


def share(a, b_grown) -> float:
    n = int(a.sum())
    return 1.0 if n == 0 else float((a & b_grown).sum()) / n


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/orvanta-real-drawings"))
    parser.add_argument("--out", default=None, help="keep the pictures here")
    parser.add_argument("--limit", type=int, default=100)
    args = parser.parse_args()
    try:
        import ezdxf  # noqa: F401
        import matplotlib  # noqa: F401
        import numpy  # noqa: F401
    except ImportError:
        print("needs python3-ezdxf python3-matplotlib python3-numpy (apt-get install)", file=sys.stderr)
        return 2
    drawings = choose(fetch(pathlib.Path(args.cache)), args.limit)
    out = pathlib.Path(args.out or tempfile.mkdtemp(prefix="real-drawings-"))
    out.mkdir(parents=True, exist_ok=True)
    shown = blank = failed = 0
    rows = []
    for i, drawing in enumerate(drawings):
        name = f"{i:03d}-{drawing.stem}"
        mine, theirs = out / f"{name}.png", out / f"{name}.ref.png"
        window, loaded = ours(args.tool, drawing, mine)
        if not loaded or window is None:
            failed += 1
            rows.append((0.0, 0.0, drawing, "failed to load"))
            continue
        a = ink(mine)
        if a.sum() == 0:
            blank += 1
        else:
            shown += 1
        try:
            kinds = reference(drawing, window, theirs)
        except Exception as e:  # the reference cannot read it: nothing to compare
            rows.append((None, None, drawing, f"reference failed: {e}"))
            continue
        b = ink(theirs)
        if b.sum() == 0 and a.sum() > 0:
            # The reference draws nothing of it (for instance entities on a
            # layer of colour 0): nothing to measure against.
            rows.append((None, None, drawing, "reference draws nothing"))
            continue
        precision, recall = share(a, within(b)), share(b, within(a))
        others = {k: v for k, v in kinds.items() if k not in DRAWN}
        cause = ", ".join(f"{k} x{v}" for k, v in sorted(others.items(), key=lambda kv: -kv[1])[:3])
        if not cause:
            cause = "texts" if kinds.get("TEXT") or kinds.get("ATTRIB") else "drawn types only"
        rows.append((precision, recall, drawing, cause))
    scored = [r for r in rows if r[0] is not None]
    print(f"drawings: {len(drawings)}  shown: {shown}  blank: {blank}  failed: {failed}")
    for label, k in (("precision", 0), ("recall", 1)):
        values = [r[k] for r in scored]
        if values:
            print(f"{label}: mean {statistics.mean(values):.3f}  median {statistics.median(values):.3f}")
    only = [r for r in scored if r[3] in ("texts", "drawn types only")]
    for label, k in (("precision (drawn types only)", 0), ("recall (drawn types only)", 1)):
        values = [r[k] for r in only]
        if values:
            print(f"{label}: mean {statistics.mean(values):.3f}  median {statistics.median(values):.3f}  of {len(values)}")
    print("worst ten (precision, recall, drawing, cause):")
    for precision, recall, drawing, cause in sorted(scored, key=lambda r: min(r[0], r[1]))[:10]:
        print(f"  {precision:.3f} {recall:.3f} {drawing.relative_to(pathlib.Path(args.cache) / 'root')}  {cause}")
    for r in rows:
        if r[0] is None:
            print(f"  not compared: {r[2].name}: {r[3]}")
    print(f"pictures in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
