"""The test server's answers to administration and information requests."""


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
