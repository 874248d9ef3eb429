"""A private X display with a window manager and a tray, for tests that run the program on it."""

import os
import shutil
import subprocess
import time
from pathlib import Path

SCREEN = "1280x1024x24"
TOOLS = ("Xvfb", "openbox", "trayer", "import", "xdotool", "xwininfo", "xprop")


def open_desktop(root: Path, extra_tools=()) -> "Desktop":
    """A desktop for one test; the test is skipped when a tool it needs is not installed."""
    import pytest
    missing = [tool for tool in TOOLS + tuple(extra_tools) if shutil.which(tool) is None]
    if missing:
        pytest.skip("the desktop tools are not installed (scripts/setup): " + ", ".join(missing))
    return Desktop(root)


def keys(desktop: "Desktop", *names, pause=0.3):
    """Presses keys one after the other on the focused window, at a person's pace."""
    for name in names:
        desktop.tool("xdotool", "key", "--clearmodifiers", name)
        time.sleep(pause)


def type_text(desktop: "Desktop", text: str):
    desktop.tool("xdotool", "type", "--delay", "40", text)
    time.sleep(0.3)


class Desktop:
    """Xvfb with a fixed 1280×1024 screen, openbox as window manager and trayer as system tray."""

    def __init__(self, root: Path):
        self.processes = []
        self.log = open(root / "desktop.log", "w")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                pass_fds=(write_fd,), stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write_fd)
        self.processes.append(xvfb)
        with os.fdopen(read_fd) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        # ImageMagick's screenshots spread over every core and spin while they wait for each other:
        # on a loaded machine one capture then takes seconds. One thread is plenty for a screen.
        self.env = {"DISPLAY": self.display, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "HOME": str(root), "MAGICK_THREAD_LIMIT": "1", "OMP_NUM_THREADS": "1"}
        self.window_manager = self.start_window_manager()
        try:
            self.start_tray()
            self.wait_for_window_manager()
        except BaseException:
            self.close()
            raise

    TRAY = ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
            "--heighttype", "pixel", "--height", "28", "--transparent", "false", "--tint", "0x303030"]

    def start_tray(self, attempts=3, timeout=40.0):
        """Starts trayer and waits for its panel, which exists once trayer owns the tray (it is mapped
        only while it holds icons). A trayer that quits before that (seen on a loaded machine) is
        started again; the error names what each try printed."""
        for attempt in range(1, attempts + 1):
            tray = subprocess.Popen(self.TRAY, env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
            self.processes.append(tray)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and tray.poll() is None:
                if self.windows_named("panel", visible=False):
                    return
                time.sleep(0.1)
            if tray.poll() is None:
                break
            self.log.write(f"trayer quit with exit code {tray.returncode} (try {attempt} of {attempts})\n")
            self.log.flush()
        self.log.flush()
        printed = Path(self.log.name).read_text(errors="replace")[-2000:]
        raise AssertionError(f"the tray's panel did not appear on {self.display}; the desktop printed:\n{printed}")

    def start_window_manager(self):
        window_manager = subprocess.Popen(["openbox"], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.processes.append(window_manager)
        return window_manager

    def wait_for_window_manager(self, attempts=3, timeout=30.0):
        """Returns once openbox manages the screen: it then lists _NET_ACTIVE_WINDOW among the hints it
        supports, which window activation needs (on a loaded machine it may start after the tray). An
        openbox that quits or does not get there in time (seen once on a loaded machine) is started
        again; the error names what the desktop printed."""
        for attempt in range(1, attempts + 1):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline and self.window_manager.poll() is None:
                if "_NET_ACTIVE_WINDOW" in self.tool("xprop", "-root", "_NET_SUPPORTED", check=False):
                    return
                time.sleep(0.1)
            if self.window_manager.poll() is None:
                self.window_manager.kill()
                self.window_manager.wait()
                self.log.write(f"openbox did not manage the screen in {timeout:.0f} s (try {attempt} of {attempts})\n")
            else:
                self.log.write(f"openbox quit with exit code {self.window_manager.returncode} "
                               f"(try {attempt} of {attempts})\n")
            self.log.flush()
            if attempt < attempts:
                self.window_manager = self.start_window_manager()
        printed = Path(self.log.name).read_text(errors="replace")[-2000:]
        raise RuntimeError(f"openbox did not start managing {self.display}; the desktop printed:\n{printed}")

    def tool(self, *args, check=True) -> str:
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise AssertionError(f"{args} failed: {result.stderr}")
        return result.stdout

    def windows_named(self, pattern: str, visible=True) -> list:
        result = subprocess.run(["xdotool", "search", *(["--onlyvisible"] if visible else []), "--name", pattern],
                                env=self.env, capture_output=True, text=True, timeout=20)
        return result.stdout.split()

    def wait_for_window(self, pattern: str, timeout=40.0, visible=True) -> str:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.windows_named(pattern, visible)
            if found:
                return found[0]
            time.sleep(0.1)
        names = subprocess.run(["xdotool", "search", "--name", "."], env=self.env, capture_output=True, text=True,
                               timeout=20).stdout.split()
        titles = []
        for window in names:
            info = self.tool("xwininfo", "-id", window, check=False)
            state = [line.strip() for line in info.splitlines() if "Map State" in line or "geometry" in line]
            titles.append((self.tool("xdotool", "getwindowname", window, check=False).strip(), state))
        raise AssertionError(f"no window named {pattern!r} appeared; windows: {titles}")

    def main_window(self, pid: int) -> str:
        """A program's main window: the largest of its visible windows (a tooltip or menu may be open too)."""
        windows = self.tool("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()
        assert windows, f"process {pid} has no visible window"

        def area(window):
            geometry = self.geometry(window)
            return geometry.get("WIDTH", 0) * geometry.get("HEIGHT", 0)
        return max(windows, key=area)

    def dismiss(self, pattern: str, pid: int, timeout=40.0):
        """Waits for the process's window and closes it with Escape, as a user does with a dialog in
        the way. Only that process's windows count: one of a program that just quit may still be listed."""
        def named():
            result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", pattern],
                                    env=self.env, capture_output=True, text=True, timeout=20)
            return result.stdout.split()
        deadline = time.monotonic() + timeout
        while not named() and time.monotonic() < deadline:
            time.sleep(0.1)
        while named() and time.monotonic() < deadline:
            for window in named():
                self.tool("xdotool", "windowactivate", "--sync", window, check=False)
                self.tool("xdotool", "key", "Escape", check=False)
            time.sleep(0.3)
        assert not named(), f"{pattern!r} did not close"

    def geometry(self, window: str) -> dict:
        fields = {}
        for line in self.tool("xdotool", "getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            fields[key] = int(value) if value.lstrip("-").isdigit() else value
        return fields

    def tray_icons(self) -> int:
        """How many icons trayer holds: the mapped child windows of its panel that are icon-sized."""
        tree = self.tool("xwininfo", "-root", "-tree")
        count = 0
        for line in tree.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0].startswith("0x") and "has no name" in line:
                size = [p for p in parts if "x" in p and "+" in p]
                if size:
                    width, _, rest = size[0].partition("x")
                    height = rest.split("+")[0]
                    if width.isdigit() and height.isdigit() and 14 <= int(width) <= 32 and 14 <= int(height) <= 32:
                        count += 1
        return count

    def screenshot(self, path: Path) -> Path:
        self.tool("import", "-window", "root", str(path))
        return path

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
        self.log.close()
