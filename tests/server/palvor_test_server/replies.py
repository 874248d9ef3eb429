"""Answers of the test server to the client's administration and information requests.

`AdminReplies` is mixed into the server class: each `_msg_<Name>` method answers one request the
way a server of the protocol does, with data from the script:
- "ban_list": the ban entries a BanList query returns ({"address" hex, "mask", ...}); a BanList
  without query replaces the whole list, as a server keeps it;
- "registered": the registered users, which a UserList request lists (with "last_seen" and
  "last_channel" when the entry has them) and a QueryUsers resolves; a UserList carrying users
  renames the accounts it names and removes those it sends without a name;
- an ACL query returns the channel's "acl" entry of the channel list (or an empty list); an ACL
  message that is no query replaces the channel's own entries and groups, as a server keeps them:
  the scripted entries and groups marked inherited (the message's default) stay, those of the
  channel itself are what the client sent;
- a UserStats request returns the statistics of that session;
- the text message "Open the pod bay doors, HAL." to a channel is answered with the H9K refusal.
"""

from . import proto

POD_BAY = "Open the pod bay doors, HAL."


class AdminReplies:
    def _msg_BanList(self, client, message):
        if not client.synced:
            return
        if message.query:
            self._send(client, self._parse("BanList", {"bans": list(self.config.ban_list)}))
        else:
            self.config.ban_list = [proto.to_dict(entry) for entry in message.bans]

    def _msg_UserList(self, client, message):
        if not client.synced:
            return
        if not message.users:
            fields = ("user_id", "name", "last_seen", "last_channel")
            users = [{key: u[key] for key in fields if key in u} for u in self.config.registered if "user_id" in u]
            self._send(client, self._parse("UserList", {"users": users}))
            return
        for change in message.users:
            for account in list(self.config.registered):
                if account.get("user_id") != change.user_id:
                    continue
                if change.HasField("name"):
                    account["name"] = change.name
                else:
                    self.config.registered.remove(account)

    def _msg_QueryUsers(self, client, message):
        if not client.synced:
            return
        by_id = {u["user_id"]: u["name"] for u in self.config.registered if "user_id" in u}
        by_name = {u["name"].lower(): u["user_id"] for u in self.config.registered if "user_id" in u}
        ids, names = [], []
        for user_id in message.ids:
            if user_id in by_id:
                ids.append(user_id)
                names.append(by_id[user_id])
        for name in message.names:
            if name.lower() in by_name:
                ids.append(by_name[name.lower()])
                names.append(name)
        self._send(client, self.schema.new("QueryUsers", ids=ids, names=names))

    def _msg_ACL(self, client, message):
        if not client.synced:
            return
        channel = self._channels.get(message.channel_id)
        if channel is None:
            self._send(client, self.schema.new("PermissionDenied", type=0, reason="No such channel"))
            return
        if not message.query:
            channel["acl"] = _stored_acl(channel.get("acl", {}), self._message_dict(message))
            return
        fields = {"channel_id": message.channel_id}
        fields.update(channel.get("acl", {}))
        self._send(client, self._parse("ACL", fields))

    def _msg_UserStats(self, client, message):
        if not client.synced:
            return
        session = message.session if message.HasField("session") else client.session
        self._send(client, self._parse("UserStats", {
            "session": session, "stats_only": message.stats_only, "tcp_packets": 1, "udp_packets": 0,
            "onlinesecs": 1, "idlesecs": 0}))

    def _msg_TextMessage(self, client, message):
        if client.synced and message.message == POD_BAY and message.channel_id:
            self._send(client, self.schema.new("PermissionDenied", type=5))


def _stored_acl(scripted, sent):
    """The channel's list after a client's update: inherited entries and groups kept, its own ones
    replaced by what was sent (which carries no inherited flags)."""
    inherited_entries = [e for e in scripted.get("acls", []) if e.get("inherited", True)]
    inherited_groups = {g["name"]: g for g in scripted.get("groups", []) if g.get("inherited", True)}
    own_entries = [dict(e, inherited=False) for e in sent.get("acls", [])]
    groups = []
    for group in sent.get("groups", []):
        stored = dict(group, inherited=group["name"] in inherited_groups)
        if stored["inherited"]:
            stored["inherited_members"] = list(inherited_groups.pop(group["name"]).get("inherited_members", []))
        groups.append(stored)
    groups += [{"name": name, "inherited": True, "inherited_members": list(g.get("inherited_members", []))}
               for name, g in inherited_groups.items()]
    return {"inherit_acls": sent.get("inherit_acls", True), "acls": inherited_entries + own_entries, "groups": groups}
