#!/usr/bin/env python3
"""scripts/check-unity-batches on batches of two small sources, where the
second's code binds, in the batch, to what only the first brings in."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

# The script is loaded as a module: no compiled copy is left beside it.
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader(
    "check_unity_batches", os.path.join(HERE, "..", "scripts", "check-unity-batches"))
spec = importlib.util.spec_from_loader(loader.name, loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

# name: (files, the value `value()` of second.cpp gives alone and in the batch)
CASES = {
    "a better overload in the first's header": ({
        "first.h": "inline int f(int) { return 100; }\n",
        "first.cpp": '#include "first.h"\nint one() { return f(1); }\n',
        "second.h": "inline int f(long) { return 2; }\n",
        "second.cpp": '#include "second.h"\nint value() { return f(1); }\n',
    }, 2, 100),
    "a function-pointer variable of the first": ({
        "first.cpp": "int hundred(int) { return 100; }\n"
                     "namespace kr { namespace { int (*pick)(int) = &hundred; } }\n",
        "second.h": "inline int pick(long) { return 2; }\n",
        "second.cpp": '#include "second.h"\nnamespace kr { int value() { return pick(1); } }\n'
                      "int value() { return kr::value(); }\n",
    }, 2, 100),
    "a constant of the first in alignas": ({
        "first.cpp": "namespace kr { namespace { constexpr int kAlign = 64; } }\n",
        "second.h": "constexpr int kAlign = 2;\n",
        "second.cpp": '#include "second.h"\nnamespace kr { struct alignas(kAlign) Cell { char c; }; }\n'
                      "int value() { return int(alignof(kr::Cell)); }\n",
    }, 2, 64),
    "a free operator of the first": ({
        "point.h": "struct Point { int x; };\ninline int operator+(Point, long) { return 2; }\n",
        "first.cpp": '#include "point.h"\nnamespace { int operator+(Point, int) { return 100; } }\n'
                     "int one() { return Point{} + 1; }\n",
        "second.cpp": '#include "point.h"\nint value() { return Point{} + 1; }\n',
    }, 2, 100),
    "an enumerator the first's using enum brings": ({
        "shade.h": "enum class Shade { Red = 100 };\n",
        "first.cpp": '#include "shade.h"\nnamespace kr { using enum Shade; }\n',
        "second.h": "constexpr int Red = 2;\n",
        "second.cpp": '#include "second.h"\nnamespace kr { int red() { return int(Red); } }\n'
                      "int value() { return kr::red(); }\n",
    }, 2, 100),
    "nothing of the first": ({
        "first.h": "inline int f(int) { return 100; }\n",
        "first.cpp": '#include "first.h"\nint one() { return f(1); }\n',
        "second.cpp": '#include "first.h"\nint value() { return f(1); }\n',
    }, 100, 100),
}

FLAGS = ["-std=c++20"]


def run(folder, sources):
    """What value() gives when `sources` (the last defining it) make one
    program with a main that prints it."""
    main = os.path.join(folder, "main.cpp")
    with open(main, "w") as f:
        f.write("#include <cstdio>\nint value();\nint main() { std::printf(\"%d\", value()); }\n")
    program = os.path.join(folder, "program")
    subprocess.run(["clang++", *FLAGS, "-o", program, main, *sources], check=True)
    return int(subprocess.run([program], capture_output=True, text=True, check=True).stdout)


class CheckUnityBatchesTest(unittest.TestCase):
    def test_each_case(self):
        lib = check.load()
        for name, (files, alone, batched) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                for file, body in files.items():
                    with open(os.path.join(folder, file), "w") as f:
                        f.write(("#pragma once\n" if file.endswith(".h") else "") + body)
                first = os.path.join(folder, "first.cpp")
                second = os.path.join(folder, "second.cpp")
                unity = os.path.join(folder, "unity.cxx")
                with open(unity, "w") as f:
                    f.write(f'#include "{first}"\n#include "{second}"\n')
                # The example is what it says: the batch changes the result.
                self.assertEqual(run(folder, [first, second]), alone)
                self.assertEqual(run(folder, [unity]), batched)
                findings = check.check_batch(lib, unity, [first, second], FLAGS, folder)
                if alone == batched:
                    self.assertEqual(findings, [])
                else:
                    self.assertTrue(any("second.cpp:" in f for f in findings), findings)


if __name__ == "__main__":
    unittest.main()
