"""The channel menu's editor, used with the keyboard on a real screen against the scripted server:
a new group with members and an entry for it reach the server, which keeps them, and the editor
opened again shows and sends them back unchanged."""

import time


from conftest import link
from drenot_desktop import keys, type_text
from drenot_identity import identity_setting, make_identity
from test_global_shortcuts import wait_until

LOBBY_ACL = {
    "acls": [{"group": "admin", "grant": 1}],
    "groups": [{"name": "admin", "inherited_members": [5]}],
}


def activate(desktop, title):
    window = desktop.wait_for_window(title)
    desktop.tool("xdotool", "windowactivate", "--sync", window)
    time.sleep(0.3)
    return window


def sent_lists(server):
    return [r["message"] for r in server.records(name="ACL") if not r["message"].get("query")]


def open_editor(desktop, server, main_window, queries_before):
    """Edit... from the Lobby row's menu in the tree (the second row, below the menu and tool bars);
    waits until the editor asked the server and shows."""
    desktop.tool("xdotool", "windowactivate", "--sync", main_window)
    desktop.tool("xdotool", "mousemove", "--window", main_window, "100", "91", "click", "3")
    time.sleep(0.5)
    keys(desktop, "e")
    wait_until(lambda: len([r for r in server.records(name="ACL") if r["message"].get("query")]) > queries_before,
               what="the editor's request for the channel's list")
    return activate(desktop, "Edit ")


def test_the_editor_sends_a_group_and_an_entry_that_come_back(home, desktop, start_server, start_client, tmp_path):
    home.write_settings({"settings_version": 1, "ui": {"language": "en"},
                         "misc": {"audio_wizard_has_been_shown": True},
                         "certificate": identity_setting(make_identity())})
    channels = [
        {"channel_id": 0, "name": "Root", "acl": LOBBY_ACL},
        {"channel_id": 1, "parent": 0, "name": "Lobby", "acl": LOBBY_ACL},
    ]
    server = start_server(channels=channels, permissions=0x1F0FFF,
                          users=[{"session": 40, "name": "Bora", "channel_id": 1, "user_id": 5}],
                          registered=[{"name": "Zeynep", "user_id": 17, "password": "pw"}])
    client = start_client(link(server, path="/Lobby"), boxes="yes", DISPLAY=desktop.display, QT_QPA_PLATFORM="xcb",
                          DRENOT_TEST_DIALOGS="run")
    client.wait_for_log("Connected.")
    main_window = desktop.tool("xdotool", "search", "--onlyvisible", "--pid",
                               str(client.instance.process.pid)).split()[0]

    open_editor(desktop, server, main_window, 0)
    query = [r["message"] for r in server.records(name="ACL") if r["message"].get("query")][0]
    channel_id = query["channel_id"]
    # The Groups tab opens with the list box in the focus: a new group named there, then its members by name in the field
    # below the members' list (past Remove, Inherit, Inheritable and the list). Bora is connected;
    # the server is asked for Zeynep.
    keys(desktop, "alt+g")
    type_text(desktop, "Mods")
    keys(desktop, "Return", "Tab", "Tab", "Tab", "Tab", "Tab")
    type_text(desktop, "bora")
    keys(desktop, "Return")
    type_text(desktop, "Zeynep")
    keys(desktop, "Return")
    server.wait_for(lambda r: r.get("name") == "QueryUsers" and r["message"].get("names") == ["zeynep"])
    desktop.screenshot(tmp_path / "groups.png")
    # The ACL tab opens with the list in the focus: Add (past Inherit ACLs), then past Remove and
    # the two context boxes to the group field, and past the user field through the grid to Allow
    # Speak (the fourth row).
    keys(desktop, "alt+a", "Tab", "Tab", "space", "Tab", "Tab", "Tab", "Tab", "ctrl+a")
    type_text(desktop, "mods")
    keys(desktop, "Return", "Tab", *["Tab"] * 8, "space")
    desktop.screenshot(tmp_path / "acl.png")
    # Return in the name field on the Properties tab is OK.
    keys(desktop, "alt+p", "Return")

    wait_until(lambda: sent_lists(server), what="the new list at the server")
    expected = {
        "channel_id": channel_id,
        "inherit_acls": True,
        "groups": [{"name": "mods", "inherit": True, "inheritable": True, "add": [5, 17]}],
        "acls": [{"apply_here": True, "apply_subs": True, "group": "mods", "grant": 8, "deny": 0}],
    }
    assert sent_lists(server)[0] == expected
    assert not server.records(name="ChannelState")

    # Opened again, the editor holds what the server kept: OK sends the same list.
    open_editor(desktop, server, main_window, 1)
    desktop.screenshot(tmp_path / "reopened.png")
    keys(desktop, "alt+p", "Return")
    wait_until(lambda: len(sent_lists(server)) == 2, what="the list sent again")
    assert sent_lists(server)[1] == expected
    assert client.quit() == 0
