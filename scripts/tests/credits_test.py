#!/usr/bin/env python3
"""The credits (app/Orvo/desktop/credits.json), which the app's About tab and
the package's copyright file show, name every library the diagram script is
built from at the version and licence its lock pins, and every model the
speech catalogue downloads; the copyright file made from them names each
with its licence and carries the text of every licence it names."""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DESKTOP = os.path.join(ROOT, "app", "Orvo", "desktop")


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


CREDITS = json.loads(read(os.path.join(DESKTOP, "credits.json")))


class Credits(unittest.TestCase):
    def test_every_library_of_the_lock_at_its_version_and_licence(self):
        lock = json.loads(read(os.path.join(ROOT, "npm", "package-lock.json")))
        expected = sorted(
            (key.rsplit("node_modules/", 1)[1], package["version"])
            for key, package in lock["packages"].items()
            if key and not package.get("dev")
            and not key.rsplit("node_modules/", 1)[1].startswith("@types/"))
        libraries = CREDITS["diagramScript"]["libraries"]
        self.assertEqual(sorted((c["name"], c["version"]) for c in libraries), expected,
                         "run scripts/refresh-credits")
        licences = {(key.rsplit("node_modules/", 1)[1], p["version"]): p.get("license")
                    for key, p in lock["packages"].items() if key}
        self.assertEqual(sorted(c["path"] for c in libraries),
                         sorted(key for key, p in lock["packages"].items()
                                if key and not p.get("dev") and "@types/" not in key))
        for library in libraries:
            with self.subTest(library=library["name"]):
                named = licences[(library["name"], library["version"])]
                if named:
                    self.assertEqual(library["licence"], named.strip("()"))
                self.assertTrue(library["copyright"])
        self.assertIn(CREDITS["diagramScript"]["package"], [c["name"] for c in libraries])

    def test_every_model_of_the_speech_catalogue(self):
        catalogue = read(os.path.join(ROOT, "app", "OrvoCapture", "SpeechModels.cpp"))
        ids = dict(re.findall(r'constexpr const char\* (\w+Id) = "([^"]+)";', catalogue))
        # The catalogue's entries, each the function that makes its model.
        entries = re.findall(r'\nconst Model& \w+\(\) \{\n(.*?)\n\}', catalogue, re.S)
        offered = {name for body in entries for name in re.findall(r'\b(\w+Id)\b', body)[:1]}
        # An entry converted from its publisher's files is downloaded from
        # that publisher; its own id only names its folder in the cache.
        converted = {re.findall(r'\b(\w+Id)\b', body)[0] for body in entries
                     if re.search(r'publisher\(|PublisherSource\{', body)}
        repositories = [repository for name, repository in ids.items()
                        if name in offered and name not in converted]
        repositories += re.findall(r'(?:publisher\(|PublisherSource\{)"([^"]+)"', catalogue)
        self.assertGreaterEqual(len(repositories), 5)
        self.assertTrue(converted, "the recognizer comes from its publisher")
        listed = {model["repository"] for model in CREDITS["models"]}
        self.assertLessEqual(set(repositories), listed)
        for model in CREDITS["models"]:
            with self.subTest(model=model["repository"]):
                # A licence is named only as its publisher states it; one
                # that asks for attribution comes with it.
                self.assertTrue(model["licence"] is None or model["licence"])
                if model["licence"] and model["licence"].startswith("CC-BY"):
                    self.assertTrue(model["attribution"])

    def test_the_copyright_file_names_each_with_its_licence_text(self):
        with tempfile.TemporaryDirectory() as folder:
            head = os.path.join(folder, "head")
            with open(head, "w", encoding="utf-8") as out:
                out.write(read(os.path.join(DESKTOP, "copyright.in"))
                          .replace("@ORVO_PACKAGE_MAINTAINER@", "Ana Silva <ana@example.org>")
                          .replace("@ORVO_HOMEPAGE_URL@", "https://orvo.app"))
            target = os.path.join(folder, "copyright")
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "copyright"), head,
                            os.path.join(DESKTOP, "credits.json"),
                            os.path.join(DESKTOP, "licences"), target], check=True)
            text = read(target)
        paragraphs = text.split("\n\n")
        self.assertTrue(paragraphs[0].startswith("Format: "))
        self.assertIn("\nComment:\n", paragraphs[0])
        unfolded = re.sub(r"\n +", " ", paragraphs[0])
        for model in CREDITS["models"]:
            self.assertIn(model["repository"], unfolded)
            if model["attribution"]:
                self.assertIn(model["attribution"], unfolded)
        for font in CREDITS["fonts"]:
            self.assertIn(f"{font['name']} {font['version']}", unfolded)
        files = {}
        for paragraph in paragraphs:
            fields = dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", paragraph, re.M))
            if "Files" in fields:
                files[fields["Files"]] = fields["License"]
        for library in CREDITS["diagramScript"]["libraries"]:
            key = f"npm/{library['path']}/*"
            self.assertEqual(files.get(key), library["licence"].replace(" OR ", " or "), key)
        defined = set(re.findall(r"^License: (\S+)\n ", text, re.M))
        named = {part for value in files.values() for part in value.split()
                 if part not in ("or", "and")}
        self.assertEqual(named, defined)


if __name__ == "__main__":
    unittest.main()
