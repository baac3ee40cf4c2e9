#!/usr/bin/env python3
"""Turns one language's help source (Markdown) into its PDF.

Usage: make-help.py --lang CODE --font FAMILY --css FILE [--css FILE...] SOURCE OUTPUT

The first level-one heading is the document's title, in the PDF's metadata
as well as on its first page. Every font the document uses is embedded (as a
subset), so the PDF reads the same on a machine without the font.

The languages differ in length by more than a page's worth, so one type size
leaves some of them with a last page that holds a few lines. The body size is
therefore chosen per document, from a short list around the preferred size,
so that no page is mostly empty.
"""
import argparse
import html
import os
import re
import subprocess
import sys
import unicodedata


def fail(message):
    print(f"make-help: {message}", file=sys.stderr)
    sys.exit(1)


BLOCK_START = re.compile(r"^\s*([-*+] |\d+\. |#|\||>)")


def wide(ch):
    return unicodedata.east_asian_width(ch) in ("W", "F")


def join_wide_lines(text):
    """Joins the lines of a paragraph without a blank where either side of the
    break is a Chinese or Japanese character: those scripts put no spaces
    between words, and a line break in the source would show as one."""
    out = []
    for line in text.split("\n"):
        if (out and out[-1].strip() and line.strip()
                and not BLOCK_START.match(line)
                and not out[-1].lstrip().startswith(("#", "|"))
                and (wide(out[-1].rstrip()[-1]) or wide(line.strip()[0]))):
            out[-1] = out[-1].rstrip() + line.strip()
        else:
            out.append(line)
    return "\n".join(out)


# Body sizes in points, the preferred one first; the rest stay within a point
# of it, so every language reads alike.
BODY_SIZES_PT = (10.5, 10.8, 10.2, 11.1, 9.9, 11.4, 9.6)
# The least share of its text area a page must fill. A page under half full
# is mostly empty; the margin above that keeps a small edit of the text from
# tipping a language over.
MIN_PAGE_FILL = 0.6


def page_fills(document, boxes):
    """How far down its text area each page's content reaches, 0 to 1. The
    page number in the margin is not content."""
    fills = []
    for page in document.pages:
        # WeasyPrint has no public view of a laid-out page's boxes.
        page_box = getattr(page, "_page_box", None)
        if page_box is None:
            fail("this WeasyPrint does not expose its page layout; "
                 "the help cannot be fitted to its pages")
        top = page_box.content_box_y()
        bottom = top
        stack = [b for b in page_box.children if not isinstance(b, boxes.MarginBox)]
        while stack:
            box = stack.pop()
            if isinstance(box, boxes.LineBox):
                bottom = max(bottom, box.position_y + box.margin_height())
            elif isinstance(box, boxes.ParentBox):
                stack.extend(box.children)
        fills.append((bottom - top) / page_box.height)
    return fills


def render_fitted(weasyprint, boxes, page, base, sheets):
    """Lays the document out at the first body size whose pages all fill
    MIN_PAGE_FILL; when none does, at the size whose emptiest page is
    fullest."""
    best = None
    for size in BODY_SIZES_PT:
        body = weasyprint.CSS(string=f"html {{ font-size: {size}pt; }}")
        document = weasyprint.HTML(string=page, base_url=base).render(
            stylesheets=sheets + [body])
        emptiest = min(page_fills(document, boxes))
        if emptiest >= MIN_PAGE_FILL:
            return document
        if best is None or emptiest > best[0]:
            best = (emptiest, document, size)
    print(f"make-help: no body size fills every page to {MIN_PAGE_FILL:.0%}; using {best[2]} pt, "
          f"whose emptiest page is {best[0]:.0%} full", file=sys.stderr)
    return best[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lang", required=True)
    parser.add_argument("--font", action="append", default=[],
                        help="font family that must be installed")
    parser.add_argument("--css", action="append", default=[])
    parser.add_argument("source")
    parser.add_argument("output")
    args = parser.parse_args()

    try:
        import markdown
        import weasyprint
        from weasyprint.formatting_structure import boxes
    except ImportError as e:
        fail(f"{e}: the help documents need python3-markdown and weasyprint "
             "(scripts/setup.sh installs them)")

    # Without the family, the renderer would quietly fall back to any font,
    # and a Japanese or Chinese page would come out in boxes.
    for family in args.font:
        found = subprocess.run(["fc-list", f":family={family}", "family"],
                               capture_output=True, text=True).stdout.strip()
        if not found:
            fail(f"font family '{family}' is not installed "
                 "(scripts/setup.sh installs the help fonts)")

    with open(args.source, encoding="utf-8") as f:
        text = f.read()
    heading = re.search(r"^# (.+)$", text, re.MULTILINE)
    if not heading:
        fail(f"{args.source} has no title (a first line '# ...')")
    title = heading.group(1).strip()

    body = markdown.markdown(join_wide_lines(text), extensions=["extra", "sane_lists"],
                             output_format="html5")
    page = (f'<!DOCTYPE html>\n<html lang="{args.lang.replace("_", "-")}">'
            f'<head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f'</head><body>{body}</body></html>')

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    base = os.path.dirname(os.path.abspath(args.source))
    sheets = [weasyprint.CSS(filename=c) for c in args.css]
    # Written beside the target first, so an interrupted build never leaves a
    # truncated PDF that looks up to date.
    partial = args.output + ".part"
    render_fitted(weasyprint, boxes, page, base, sheets).write_pdf(partial)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()
