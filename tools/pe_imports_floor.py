#!/usr/bin/env python3
"""Checks that shipped Windows files load on Windows 7 SP1, the product's floor.

  pe_imports_floor.py --objdump <objdump> --cxx <g++> [--nsi <quendo.nsi> --bindir <bin>]
                      [--stub <setup.exe>]... [<file.exe|file.dll>]...

Every file named, and every program and library the installer script packs
(its File lines, found in --bindir), must
- say 6.1 as its OS and subsystem versions in the PE header, so that an older
  Windows refuses it plainly instead of failing on a missing entry point;
- import only from DLLs that Windows 7 SP1 has, or from the files shipped
  beside it (whose export tables are then read);
- import from system DLLs only functions that the toolchain's own headers
  declare with _WIN32_WINNT=0x0601 (but for the few of Windows 8 they declare
  unguarded). A function of a later Windows must be reached through
  GetProcAddress with a fallback.
A --stub (the installer itself) is judged by its imports alone: its header
keeps the installer compiler's old versions, so that an older Windows starts
it and is told in words what Quendo needs.
Exit 0 when all pass, 1 otherwise; each fault is printed on a line of its own.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

FLOOR = 0x0601
FLOOR_IE = 0x0800  # Internet Explorer 8, which Windows 7 SP1 comes with
LATER = 0x0A00

# The system DLLs of Windows 7 SP1 that a Win32 program may import from.
# A DLL outside this list (api-ms-win-*, shcore.dll, bcryptprimitives.dll,
# the universal C run time...) came after Windows 7 and fails outright.
WINDOWS7_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dbghelp.dll",
    "dnsapi.dll", "dwmapi.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll",
    "mpr.dll", "msimg32.dll", "msvcrt.dll", "ncrypt.dll", "netapi32.dll", "normaliz.dll", "ntdll.dll",
    "ole32.dll", "oleaut32.dll", "propsys.dll", "psapi.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll",
    "shell32.dll", "shlwapi.dll", "urlmon.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "winhttp.dll", "wininet.dll", "winmm.dll", "wldap32.dll", "ws2_32.dll", "wsock32.dll", "wtsapi32.dll",
}

# Where the declarations of those DLLs' functions live. A function imported
# from a header not listed here shows up as "declared nowhere": add its header.
HEADERS = """
winsock2.h ws2tcpip.h windows.h winternl.h wincrypt.h bcrypt.h ncrypt.h wininet.h winhttp.h
iphlpapi.h dbghelp.h psapi.h tlhelp32.h shlobj.h shellapi.h shlwapi.h commctrl.h commdlg.h
objbase.h oleauto.h propsys.h propvarutil.h uxtheme.h dwmapi.h userenv.h wtsapi32.h winnetwk.h
lm.h mmsystem.h imm.h setupapi.h urlmon.h winldap.h windns.h security.h sspi.h versionhelpers.h
gdiplus.h
assert.h conio.h ctype.h direct.h errno.h fcntl.h fenv.h float.h io.h locale.h malloc.h math.h
mbstring.h process.h setjmp.h signal.h stdio.h stdlib.h string.h sys/stat.h sys/timeb.h
sys/utime.h time.h wchar.h wctype.h
""".split()

# msvcrt.dll entries that the toolchain's own start-up and run-time support
# call and that no installed header declares; Windows 7's msvcrt.dll has each
# of them.
CRT_INTERNALS = {"__p__commode", "__set_app_type", "__wgetmainargs", "__winitenv", "_amsg_exit", "_commode",
                 "_fmode", "_initterm", "_lock", "_unlock", "_wcmdln"}

# Functions of Windows 8 that the toolchain's headers declare for every
# version, without a _WIN32_WINNT guard: later all the same (the DLL
# directory calls reach Windows 7 only with an update SP1 does not have).
UNGUARDED_LATER = {
    "AddDllDirectory", "CopyFile2", "DeleteSynchronizationBarrier", "EnterSynchronizationBarrier",
    "GetOverlappedResultEx", "GetSystemTimePreciseAsFileTime", "InitializeSynchronizationBarrier",
    "RemoveDllDirectory", "SetDefaultDllDirectories", "WaitOnAddress", "WakeByAddressAll", "WakeByAddressSingle",
}

# A function declared (or called by an inline function), and data imported
# by name (`__declspec(dllimport) T name;`) or through its import pointer
# (`_imp__name` on i686, `__imp_name` on x86_64).
DECLARED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
DATA = re.compile(r"dllimport\)\)[^;(){}]*?\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;")
IMPORT_POINTER = re.compile(r"\b(?:_imp__|__imp_)(\w+)")


def declared_names(cxx: str, winnt: int, ie: int) -> set:
    """Every name the headers declare or call as a function at this version."""
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "headers.cpp")
        with open(source, "w") as f:
            f.write("#define SECURITY_WIN32\n" + "".join(f"#include <{h}>\n" for h in HEADERS))
        version = f"{winnt:#06x}"
        run = subprocess.run([cxx, "-E", "-P", "-x", "c++", "-std=gnu++17", f"-D_WIN32_WINNT={version}",
                              f"-DWINVER={version}", f"-D_WIN32_IE={ie:#06x}", source], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"the headers do not preprocess at _WIN32_WINNT {version}:\n{run.stderr}")
    return set(DECLARED.findall(run.stdout)) | set(DATA.findall(run.stdout)) | set(IMPORT_POINTER.findall(run.stdout))


class Image:
    """What objdump -p tells of one PE file."""

    def __init__(self, objdump: str, path: str):
        self.path = path
        self.fields = {}
        self.imports = {}  # dll (lower case) -> names; an ordinal import is "#<n>"
        self.exports = set()
        self.delay_imports = False
        out = subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout
        dll = None
        in_exports = False
        for line in out.splitlines():
            field = re.match(r"^(\w+)\s+([0-9a-fA-F]+)", line)
            if field and not line.startswith("\t"):
                self.fields[field.group(1)] = field.group(2)
            if re.match(r"^Entry d [0-9a-f]+ 0*[1-9a-f]", line):
                self.delay_imports = True
            named = re.match(r"^\tDLL Name: (\S+)", line)
            if named:
                dll = named.group(1).lower()
                self.imports.setdefault(dll, [])
                continue
            if not line.strip():
                dll = None
            entry = re.match(r"^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)", line)
            if dll and entry:
                hint, name = entry.groups()
                self.imports[dll].append(name if name != "<none>" else f"#{hint}")
            if line.startswith("[Ordinal/Name Pointer] Table"):
                in_exports = True
                continue
            export = re.match(r"^\t\[\s*\d+\] (\S+)", line)
            if in_exports and export:
                self.exports.add(export.group(1))
            elif in_exports and line.strip():
                in_exports = False

    def version(self, major: str, minor: str) -> str:
        return f"{int(self.fields.get(major, '0'))}.{int(self.fields.get(minor, '0'))}"


def payload(nsi: str, bindir: str) -> list:
    """The programs and libraries the installer script packs."""
    files = []
    with open(nsi, encoding="utf-8") as f:
        for line in f:
            packed = re.match(r'\s*File\s+"\$\{BINDIR\}\\([^"*]+\.(?:exe|dll))"', line, re.IGNORECASE)
            if packed:
                files.append(os.path.join(bindir, packed.group(1)))
    return files


def judge(image: Image, shipped: dict, floor: set, later: set, header: bool) -> list:
    name = os.path.basename(image.path)
    faults = []
    if header:
        for what, major, minor in (("OS", "MajorOSystemVersion", "MinorOSystemVersion"),
                                   ("subsystem", "MajorSubsystemVersion", "MinorSubsystemVersion")):
            said = image.version(major, minor)
            if said != "6.1":
                faults.append(f"{name}: the PE header says {what} version {said}, not 6.1")
    if image.delay_imports:
        faults.append(f"{name}: delay-loaded imports, which load on first call and are not judged here")
    for dll, functions in sorted(image.imports.items()):
        if dll in shipped:
            for function in functions:
                if function not in shipped[dll]:
                    faults.append(f"{name}: {dll}!{function} is not exported by the shipped {dll}")
            continue
        if dll not in WINDOWS7_DLLS:
            faults.append(f"{name}: imports {', '.join(functions)} from {dll}, which Windows 7 SP1 does not have")
            continue
        for function in functions:
            if function in floor or (dll == "msvcrt.dll" and function in CRT_INTERNALS):
                continue
            if function.startswith("#"):
                why = "imported by ordinal, which cannot be judged by name"
            elif function in later:
                why = "is of a later Windows than 7: reach it through GetProcAddress with a fallback"
            else:
                why = "declared nowhere in the toolchain's headers (add its header to HEADERS, or avoid it)"
            faults.append(f"{name}: {dll}!{function} {why}")
    return faults


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--nsi")
    parser.add_argument("--bindir")
    parser.add_argument("--stub", action="append", default=[])
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    files = list(args.files)
    if args.nsi:
        files += [f for f in payload(args.nsi, args.bindir) if f not in files]
    missing = [f for f in files + args.stub if not os.path.isfile(f)]
    if missing or not files:
        print("no such file: " + ", ".join(missing) if missing else "no files to check")
        return 1
    images = [Image(args.objdump, f) for f in files]
    stubs = [Image(args.objdump, f) for f in args.stub]
    shipped = {os.path.basename(i.path).lower(): i.exports for i in images}
    floor = declared_names(args.cxx, FLOOR, FLOOR_IE) - UNGUARDED_LATER
    later = (declared_names(args.cxx, LATER, LATER) - floor) | UNGUARDED_LATER

    faults = []
    for image in images + stubs:
        header = image in images
        found = judge(image, shipped, floor, later, header)
        faults += found
        count = sum(len(v) for v in image.imports.values())
        dlls = ", ".join(sorted(image.imports))
        versions = (f"OS {image.version('MajorOSystemVersion', 'MinorOSystemVersion')}, subsystem "
                    f"{image.version('MajorSubsystemVersion', 'MinorSubsystemVersion')}; " if header else "")
        print(f"{'FAIL' if found else 'ok'}: {os.path.basename(image.path)}: {versions}"
              f"{count} functions from {dlls}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} faults in {len(images) + len(stubs)} files (declared at _WIN32_WINNT {FLOOR:#06x}: "
          f"{len(floor)} names; only later: {len(later)})")
    return 1 if faults else 0


sys.exit(main())
