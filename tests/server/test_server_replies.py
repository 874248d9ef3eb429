"""The test server's answers to administration and information requests."""

from palvor_test_server.proto import from_dict


def test_administration_requests_are_answered_from_the_script(start_server, connect):
    channels = [
        {"channel_id": 0, "name": "Root"},
        {"channel_id": 1, "parent": 0, "name": "Lobby", "acl": {"acls": [{"group": "admin", "grant": 1}]}},
    ]
    server = start_server(channels=channels, ban_list=[{"address": "00" * 16, "mask": 128, "name": "troll"}],
                          registered=[{"name": "Eda", "user_id": 5, "password": "pw"}])
    client = connect(server)
    client.login("Deniz")
    client.read_until("ServerConfig")

    client.send("BanList", query=True)
    bans = dict(client.read_until("BanList"))["BanList"]
    assert [b.name for b in bans.bans] == ["troll"]

    client.send("ACL", channel_id=1, query=True)
    acl = dict(client.read_until("ACL"))["ACL"]
    assert acl.channel_id == 1 and [a.group for a in acl.acls] == ["admin"]

    client.send("QueryUsers", ids=[5, 6], names=["eda"])
    reply = dict(client.read_until("QueryUsers"))["QueryUsers"]
    assert list(reply.ids) == [5, 5] and list(reply.names) == ["Eda", "eda"]

    client.send("UserStats", session=1)
    assert dict(client.read_until("UserStats"))["UserStats"].session == 1

    client.send("TextMessage", channel_id=[0], message="Open the pod bay doors, HAL.")
    denial = dict(client.read_until("PermissionDenied"))["PermissionDenied"]
    assert denial.type == 5


def test_a_sent_access_list_replaces_the_channels_own_entries_and_groups(start_server, connect):
    channels = [
        {"channel_id": 0, "name": "Root"},
        {"channel_id": 1, "parent": 0, "name": "Lobby", "acl": {
            "acls": [{"group": "admin", "grant": 1}, {"inherited": False, "group": "all", "deny": 8}],
            "groups": [{"name": "admin", "inherited_members": [5]}, {"name": "old", "inherited": False}]}},
    ]
    server = start_server(channels=channels)
    client = connect(server)
    client.login("Deniz")
    client.read_until("ServerConfig")
    client.send_message(from_dict(client.schema.control.ACL, {
        "channel_id": 1, "inherit_acls": False, "acls": [{"group": "in", "grant": 4}],
        "groups": [{"name": "admin", "remove": [5]}, {"name": "mods", "add": [7]}]}))
    client.send("ACL", channel_id=1, query=True)
    acl = dict(client.read_until("ACL"))["ACL"]
    assert not acl.inherit_acls
    assert [(a.group, a.inherited) for a in acl.acls] == [("admin", True), ("in", False)]
    groups = {g.name: g for g in acl.groups}
    assert sorted(groups) == ["admin", "mods"]
    assert groups["admin"].inherited and list(groups["admin"].remove) == [5]
    assert list(groups["admin"].inherited_members) == [5]
    assert not groups["mods"].inherited and list(groups["mods"].add) == [7]
