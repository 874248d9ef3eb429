<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>BanEditor</name>
    <message numerus="yes">
        <source>Ban List - %n Ban(s)</source>
        <translation>
            <numerusform>Ban List - %n Ban</numerusform>
            <numerusform>Ban List - %n Bans</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserEdit</name>
    <message numerus="yes">
        <source>Registered users: %n account(s)</source>
        <translation>
            <numerusform>Registered users: %n account</numerusform>
            <numerusform>Registered users: %n accounts</numerusform>
        </translation>
    </message>
</context>
</TS>
