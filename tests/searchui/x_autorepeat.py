#!/usr/bin/env python3
"""Turns the X server's key auto-repeat on or off for $DISPLAY.

A loaded machine can stall xdotool between the press and the release of a
key for longer than the repeat delay; the server then repeats the key, and a
hot key toggles the box twice. libX11 through ctypes needs no X headers.
"""
import ctypes
import sys


def main() -> int:
    if len(sys.argv) != 2 or sys.argv[1] not in ("on", "off"):
        print("usage: x_autorepeat.py on|off", file=sys.stderr)
        return 2
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for name in ("XAutoRepeatOn", "XAutoRepeatOff", "XCloseDisplay"):
        getattr(x11, name).argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display", file=sys.stderr)
        return 1
    (x11.XAutoRepeatOn if sys.argv[1] == "on" else x11.XAutoRepeatOff)(display)
    x11.XCloseDisplay(display)  # flushes the request
    return 0


if __name__ == "__main__":
    sys.exit(main())
