"""Prints the directory that holds pygame's C headers (pygame/pygame.h).

Debian installs them beside the interpreter's own headers (python3.11m), pip under
<prefix>/include/site/python3.11; both are searched, the interpreter's first.
"""
import os
import sys
import sysconfig

version = f"python{sys.version_info.major}.{sys.version_info.minor}"
paths = sysconfig.get_paths()
candidates = [
    paths["include"],
    paths["include"] + "m",
    paths["platinclude"],
    os.path.join(sys.prefix, "include", "site", version),
    os.path.join(sys.base_prefix, "include", "site", version),
    os.path.join(sys.base_prefix, "include", version + "m"),
]
for directory in candidates:
    if os.path.isfile(os.path.join(directory, "pygame", "pygame.h")):
        print(directory)
        sys.exit(0)
sys.exit("pygame's C headers (pygame/pygame.h) were not found; install python3-pygame")
