#!/usr/bin/env python3
"""Validates the AppStream metadata of an unpacked tree strictly, as
appstreamcli validate-tree reads it with the desktop entry it launches.

    validate-metainfo.py TREE HOMEPAGE

The validator's verdict decides, with one exception: a package built
without a homepage (HOMEPAGE empty) names none on purpose, and AppStream 1.0
and later warn of that (url-homepage-missing) where 0.16 does not. A tree
that fails only for that warning passes.
"""

import subprocess
import sys

import yaml

WITHOUT_HOMEPAGE = "url-homepage-missing"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: validate-metainfo.py TREE HOMEPAGE")
    tree, homepage = sys.argv[1:]
    command = ["appstreamcli", "validate-tree", "--no-net", "--strict", "--format=yaml", tree]
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    try:
        reports = [r for r in yaml.safe_load_all(run.stdout) if r]
    except yaml.YAMLError as error:
        sys.exit(f"validate-metainfo: cannot read the validator's report ({error}):\n{run.stdout}{run.stderr}")
    if not reports:
        sys.exit(f"validate-metainfo: the validator reported nothing (status {run.returncode}):\n{run.stderr}")
    failures = []
    passed = all(str(report.get("Passed")).lower() in ("yes", "true") for report in reports)
    for report in reports:
        for issue in report.get("Issues") or []:
            if issue.get("severity") == "pedantic":
                continue
            if issue.get("tag") == WITHOUT_HOMEPAGE and not homepage:
                continue
            where = f"{report.get('File', '?')}:{issue.get('line', '~')}"
            failures.append(f"{issue.get('severity')}: {where}: {issue.get('tag')} {issue.get('hint', '')}".rstrip())
    if failures and not passed:
        print(f"appstreamcli {reports[0].get('Validator', '')} finds:", file=sys.stderr)
        for failure in failures:
            print(f"  {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"the metadata passes appstreamcli {reports[0].get('Validator', '')}")


if __name__ == "__main__":
    main()
