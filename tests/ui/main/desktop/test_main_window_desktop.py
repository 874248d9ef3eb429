"""The main window as a person sees it: on a 1280×1024 desktop with a window manager and a tray."""

import subprocess

import pytest


def run_window(home, start, desktop, ui, title="Drenot"):
    """Starts the program with these user-interface settings; its main window's id."""
    home.write_settings({"settings_version": 1, "ui": {"language": "en", **ui}})
    instance = start(QT_QPA_PLATFORM="xcb", DISPLAY=desktop.display, DRENOT_TEST_QUIT_QUESTION="close")
    window = desktop.wait_for_window(f"^{title}$")
    # Let the window manager place and paint it.
    subprocess.run(["sleep", "1"])
    return instance, window


def distinct_colours(path) -> int:
    out = subprocess.run(["convert", str(path), "-format", "%k", "info:"], capture_output=True, text=True,
                         timeout=30)
    return int(out.stdout.strip() or 0)


def test_first_start_is_a_centred_stacked_window_with_a_tray_icon(home, start, desktop, shots):
    icons_before = desktop.tray_icons()
    instance, window = run_window(home, start, desktop, {})
    shot = desktop.screenshot(shots / "first-start.png")
    print(f"screenshot: {shot}")
    geometry = desktop.geometry(window)
    assert (geometry["WIDTH"], geometry["HEIGHT"]) == (460, 700)
    # Centred on the screen's available area (the tray panel at the bottom takes some of it).
    assert abs(geometry["X"] + 230 - 640) <= 40
    assert abs(geometry["Y"] + 350 - 512) <= 60
    # The icon is embedded into the tray panel (as a few nested small windows).
    assert desktop.tray_icons() > icons_before
    assert distinct_colours(shot) > 8
    assert instance.quit() == 0


def test_minimal_view_without_frame(home, start, desktop, shots):
    instance, window = run_window(home, start, desktop, {"minimal_view": True, "hide_frame": True},
                                  title="Drenot - Minimal View")
    shot = desktop.screenshot(shots / "minimal-view.png")
    print(f"screenshot: {shot}")
    assert distinct_colours(shot) > 8
    assert instance.quit() == 0
    # Quitting stored the minimal view's geometry, not the normal one.
    settings = home.settings()
    assert settings["ui"].get("minimal_view_window_geometry")


@pytest.mark.parametrize("layout", ["Classic", "Stacked", "Hybrid", "Custom"])
def test_each_layout(home, start, desktop, shots, layout):
    instance, window = run_window(home, start, desktop, {"window_layout": layout,
                                                         "display_transmit_mode_combobox": True})
    subprocess.run(["xdotool", "windowsize", window, "900", "640"], env=desktop.env, check=True)
    subprocess.run(["sleep", "0.7"])
    shot = desktop.screenshot(shots / f"layout-{layout.lower()}.png")
    print(f"screenshot: {shot}")
    assert distinct_colours(shot) > 8
    assert instance.quit() == 0
    settings = home.settings()
    assert settings["ui"].get("window_geometry") and settings["ui"].get("window_state")
