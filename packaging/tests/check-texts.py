#!/usr/bin/env python3
"""Checks the texts that a software centre and a desktop's menu show, as
AppStream itself reads them (appstreamcli convert, which writes them out per
language), and as the desktop entry gives them.

    check-texts.py METAINFO DESKTOP_ENTRY HOMEPAGE

- the description in C is the English one alone and in French the French
  one alone: both exist, have the same paragraphs and lists, item for item,
  and share no text;
- the keywords are exactly these, in both files, in each language;
- the homepage and the screenshot are there when HOMEPAGE is not empty, and
  then under it; otherwise neither is.
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import yaml

KEYWORDS = {
    "C": ["puzzle", "cube", "3x3x3", "twisty puzzle"],
    "fr": ["casse-tête", "cube", "3x3x3", "cube hongrois"],
}

failures = []


def fail(message):
    failures.append(message)


def read_by_appstream(metainfo):
    with tempfile.TemporaryDirectory() as work:
        converted = os.path.join(work, "component.yml")
        subprocess.run(["appstreamcli", "convert", metainfo, converted], check=True, stdout=subprocess.DEVNULL)
        with open(converted, encoding="utf-8") as file:
            documents = [d for d in yaml.safe_load_all(file) if d and d.get("ID")]
    if len(documents) != 1:
        sys.exit(f"check-texts: expected one component in {metainfo}, found {len(documents)}")
    return documents[0]


def blocks(markup):
    """A description's paragraphs and lists: ("p", text) or ("ul", [items])."""
    root = ElementTree.fromstring(f"<description>{markup}</description>")
    result = []
    for block in root:
        if block.tag == "p":
            result.append(("p", " ".join("".join(block.itertext()).split())))
        else:
            result.append((block.tag, [" ".join("".join(item.itertext()).split()) for item in block]))
    return result


def texts(description):
    for kind, content in description:
        yield from ([content] if kind == "p" else content)


def check_description(component):
    descriptions = component.get("Description", {})
    if set(descriptions) != {"C", "fr"}:
        fail(f"the description's languages are {sorted(descriptions)}, not C and fr")
        return
    english = blocks(descriptions["C"])
    french = blocks(descriptions["fr"])
    shape = [(kind, 1 if kind == "p" else len(content)) for kind, content in english]
    french_shape = [(kind, 1 if kind == "p" else len(content)) for kind, content in french]
    if shape != french_shape:
        fail(f"the description in C has the blocks {shape}, in French {french_shape}")
    shared = set(texts(english)) & set(texts(french))
    if shared:
        fail(f"the description shows these texts in C and in French alike: {sorted(shared)}")


def check_keywords(component, desktop_entry):
    keywords = component.get("Keywords", {})
    entry = {}
    with open(desktop_entry, encoding="utf-8") as file:
        for line in file:
            key, _, value = line.rstrip("\n").partition("=")
            if key == "Keywords":
                entry["C"] = value
            elif key == "Keywords[fr]":
                entry["fr"] = value
    for language, wanted in KEYWORDS.items():
        if keywords.get(language) != wanted:
            fail(f"AppStream's keywords in {language} are {keywords.get(language)}, not {wanted}")
        if entry.get(language) != ";".join(wanted) + ";":
            fail(f"the desktop entry's keywords in {language} are {entry.get(language)!r}")
    extra = set(keywords) - set(KEYWORDS)
    if extra:
        fail(f"AppStream has keywords in other languages: {sorted(extra)}")


def check_homepage(component, homepage):
    urls = component.get("Url", {})
    screenshots = component.get("Screenshots", [])
    if not homepage:
        if urls or screenshots:
            fail(f"without a homepage the metadata still names {urls} and {len(screenshots)} screenshot(s)")
        return
    if urls.get("homepage") != homepage:
        fail(f"the homepage is {urls.get('homepage')}, not {homepage}")
    images = [s.get("source-image", {}).get("url", "") for s in screenshots]
    if not images or not all(image.startswith(homepage) for image in images):
        fail(f"the screenshots {images} are not under {homepage}")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check-texts.py METAINFO DESKTOP_ENTRY HOMEPAGE")
    metainfo, desktop_entry, homepage = sys.argv[1:]
    component = read_by_appstream(metainfo)
    check_description(component)
    check_keywords(component, desktop_entry)
    check_homepage(component, homepage)
    for message in failures:
        print(f"check-texts: {message}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
