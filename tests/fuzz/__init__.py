"""A seeded random-argument fuzzer for quorvel.

Every call is generated from a (seed, index) pair alone, as a line of Python evaluated in the
namespace of `fuzz.pool`, so any call can be replayed on its own and printed as a one-line
reproduction. Families of calls live in `fuzz.families`, one module per subsystem; the checks
applied to each call's outcome are in `fuzz.runner`, the worker processes and their driver in
`fuzz.worker` and `fuzz.__main__`.
"""
