"""A family that crashes its worker on purpose, for the fuzzer's own tests; registered only
when QUORVEL_FUZZ_SELFTEST is set."""
import os

from fuzz.families import Call, family


@family("selftest", when=os.environ.get("QUORVEL_FUZZ_SELFTEST") == "1")
def selftest(gen):
    if gen.chance(0.2):
        return Call("__import__('ctypes').string_at(0)")  # a read of address 0
    return Call("quorvel.ZelVar(1) + 1")
