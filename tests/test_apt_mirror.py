"""tools/apt-mirror.sh: the mirror that the chroot of the other Debian release is made from is
the one this machine's apt uses for its own release, read from either form of apt's sources."""
import os
import subprocess

import pytest

from conftest import ROOT

SCRIPT = os.path.join(ROOT, "tools", "apt-mirror.sh")

DEB822 = """\
Types: deb
# http://snapshot.example/archive/debian/20250520T000000Z
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
"""


@pytest.mark.parametrize("files, expected", [
    ({"sources.list.d/debian.sources": DEB822}, "http://mirror.example/debian"),
    ({"sources.list": "# deb http://old.example/debian bookworm main\n"
                      "deb http://security.example/debian-security bookworm-security main\n"
                      "deb [arch=amd64 signed-by=/k.gpg] http://mirror.example/debian bookworm main\n"},
     "http://mirror.example/debian"),
    # source packages only, and another release's stanza, are passed over
    ({"sources.list.d/debian.sources": "Types: deb-src\nURIs: http://src.example/debian\nSuites: bookworm\n\n"
                                       "Types: deb\nURIs: http://other.example/debian\nSuites: trixie\n\n"
                                       + DEB822}, "http://mirror.example/debian"),
    ({"sources.list.d/debian.sources": DEB822.replace("bookworm", "trixie")}, None),
    ({}, None),
])
def test_the_mirror_of_this_release(tmp_path, files, expected):
    for name, text in files.items():
        (tmp_path / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / name).write_text(text)
    result = subprocess.run([SCRIPT, "bookworm", str(tmp_path)], capture_output=True, text=True, timeout=30)
    if expected is None:
        assert (result.returncode, result.stdout) == (1, "")
    else:
        assert (result.returncode, result.stdout) == (0, expected + "\n")
