"""Checks the typing stub quorvel/__init__.pyi against the imported module.

Both sides must have the same public names, each of the same kind (function, class or
value), and the same parameters (names, kinds such as positional-only, and which are
optional) for every function and for the methods of the module's own types. A private name
(one underscore) may live in both or in neither, never in one only; a class the stub marks
@type_check_only (a name for a kind of capsule) lives in the stub alone. Run as a script, it prints
every mismatch and exits 1 if there is one; mismatches(stub_path, module) gives the list.
"""
import ast
import inspect
import os
import sys
import types

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STUB = os.path.join(ROOT, "quorvel", "__init__.pyi")

# Module attributes that every module has; __version__ is not among them.
MODULE_DUNDERS = {"__builtins__", "__cached__", "__doc__", "__file__", "__loader__",
                  "__name__", "__package__", "__path__", "__spec__"}

P = inspect.Parameter


def stub_parameters(args: ast.arguments):
    """(name, kind, optional) for each parameter of a stub function, in order."""
    positional = [(a, P.POSITIONAL_ONLY) for a in args.posonlyargs]
    positional += [(a, P.POSITIONAL_OR_KEYWORD) for a in args.args]
    first_default = len(positional) - len(args.defaults)
    params = [(a.arg, kind, i >= first_default) for i, (a, kind) in enumerate(positional)]
    if args.vararg:
        params.append((args.vararg.arg, P.VAR_POSITIONAL, False))
    for a, default in zip(args.kwonlyargs, args.kw_defaults):
        params.append((a.arg, P.KEYWORD_ONLY, default is not None))
    if args.kwarg:
        params.append((args.kwarg.arg, P.VAR_KEYWORD, False))
    return params


def runtime_parameters(obj):
    """(name, kind, optional) for each parameter of a runtime callable, or None when it
    shows no signature."""
    try:
        signature = inspect.signature(obj)
    except (ValueError, TypeError):
        return None
    return [(p.name, p.kind, p.default is not P.empty) for p in signature.parameters.values()]


def show(params):
    parts, slash = [], False
    for name, kind, optional in params:
        if slash and kind is not P.POSITIONAL_ONLY:
            parts.append("/")
            slash = False
        prefix = {P.VAR_POSITIONAL: "*", P.VAR_KEYWORD: "**"}.get(kind, "")
        parts.append(prefix + name + ("=..." if optional else ""))
        slash = kind is P.POSITIONAL_ONLY
    if slash:
        parts.append("/")
    return "(" + ", ".join(parts) + ")"


def without_self(params):
    return params[1:] if params and params[0][1] not in (P.VAR_POSITIONAL, P.VAR_KEYWORD) else params


def is_type_check_only(node):
    return any(isinstance(d, ast.Name) and d.id == "type_check_only" or
               isinstance(d, ast.Attribute) and d.attr == "type_check_only"
               for d in getattr(node, "decorator_list", ()))


class Stub:
    """The top-level names of the stub: name -> (kind, node); the names that exist for type
    checking only apart."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
        self.names, self.type_check_only = {}, set()
        for node in tree.body:
            if is_type_check_only(node):
                self.type_check_only.add(node.name)
                continue
            if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)):
                self.names[node.name] = ("function", node)
            elif isinstance(node, ast.ClassDef):
                self.names[node.name] = ("class", node)
            elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
                self.names[node.target.id] = ("value", node)
            elif isinstance(node, ast.Assign):
                for target in node.targets:
                    if isinstance(target, ast.Name):
                        self.names[target.id] = ("value", node)


def runtime_kind(obj):
    if isinstance(obj, type):
        return "class"
    if callable(obj):
        return "function"
    return "value"


def is_private(name):
    return name.startswith("_") and not (name.startswith("__") and name.endswith("__"))


def compare_function(where, stub_params, runtime_obj, problems, methods=False):
    runtime = runtime_parameters(runtime_obj)
    if runtime is None:
        problems.append(f"{where}: the runtime shows no signature")
        return
    if methods:
        stub_params, runtime = without_self(stub_params), without_self(runtime)
    if stub_params != runtime:
        problems.append(f"{where}: stub {show(stub_params)} but runtime {show(runtime)}")


def compare_class(name, node, cls, problems):
    """The methods and fields the stub gives the class against the type's own attributes."""
    stub_methods, stub_fields = {}, set()
    for item in node.body:
        if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)):
            stub_methods[item.name] = item
        elif isinstance(item, ast.AnnAssign) and isinstance(item.target, ast.Name):
            stub_fields.add(item.target.id)
    own = vars(cls)
    # The constructor: the stub's __init__ (or __new__) against the class's own signature,
    # since the slot wrappers only show (*args, **kwargs).
    constructor = stub_methods.pop("__init__", None) or stub_methods.pop("__new__", None)
    stub_params = without_self(stub_parameters(constructor.args)) if constructor else []
    compare_function(f"{name}()", stub_params, cls, problems)
    for method, item in stub_methods.items():
        where = f"{name}.{method}"
        # The type's own attribute: every object has __eq__, __hash__ or __str__ from object,
        # so finding one by inheritance would confirm nothing the stub claims of the type.
        if method not in own:
            problems.append(f"{where}: in the stub, not defined by the type")
        elif callable(own[method]):
            compare_function(where, stub_parameters(item.args), own[method], problems, methods=True)
    for attr, value in own.items():
        if isinstance(value, (types.MemberDescriptorType, types.GetSetDescriptorType)):
            if attr not in stub_fields and attr != "__dict__" and attr != "__weakref__":
                problems.append(f"{name}.{attr}: a runtime field the stub does not declare")
        elif isinstance(value, (types.MethodDescriptorType, types.ClassMethodDescriptorType)):
            if attr not in stub_methods:
                problems.append(f"{name}.{attr}: a runtime method the stub does not declare")
    for attr in stub_fields:
        if not hasattr(cls, attr):
            problems.append(f"{name}.{attr}: a stub field the runtime does not have")


def mismatches(stub_path, module):
    """Every disagreement between the stub at `stub_path` and `module`, as lines of text."""
    parsed = Stub(stub_path)
    stub = parsed.names
    runtime = {n: getattr(module, n) for n in dir(module) if n not in MODULE_DUNDERS}
    problems = [f"{name}: marked type_check_only in the stub, but the module has it"
                for name in sorted(parsed.type_check_only & set(runtime))]
    for name in sorted(set(stub) | set(runtime)):
        if name not in runtime:
            problems.append(f"{name}: in the stub, not in the module")
            continue
        if name not in stub:
            problems.append(f"{name}: in the module, not in the stub")
            continue
        kind, node = stub[name]
        obj = runtime[name]
        if kind != runtime_kind(obj):
            problems.append(f"{name}: a {kind} in the stub, a {runtime_kind(obj)} in the module")
        elif kind == "function":
            if is_private(name) and runtime_parameters(obj) is None:
                continue  # a private hook without a signature: its presence is what counts
            compare_function(name, stub_parameters(node.args), obj, problems)
        elif kind == "class":
            compare_class(name, node, obj, problems)
    return problems


def main():
    sys.path[:0] = [os.path.join(ROOT, os.environ.get("QUORVEL_BUILD", "build")),
                    os.path.join(ROOT, "host")]
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
    import zel6  # noqa: F401  (the host modules first, as a runtime imports them)
    import zelapi  # noqa: F401
    import quorvel

    problems = mismatches(STUB, quorvel)
    for line in problems:
        print(f"{os.path.relpath(STUB, ROOT)}: {line}")
    if problems:
        print(f"{len(problems)} mismatch(es) between the stub and the module")
        return 1
    print("quorvel/__init__.pyi agrees with the module")
    return 0


if __name__ == "__main__":
    sys.exit(main())
