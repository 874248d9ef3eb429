<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>BanEditor</name>
    <message numerus="yes">
        <source>%n ban(s)</source>
        <translation>
            <numerusform>%n ban</numerusform>
            <numerusform>%n bans</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserEdit</name>
    <message numerus="yes">
        <source>%n registered user(s)</source>
        <translation>
            <numerusform>%n registered user</numerusform>
            <numerusform>%n registered users</numerusform>
        </translation>
    </message>
</context>
</TS>
